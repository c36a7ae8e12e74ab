#include "common/image_info.h"

#include <algorithm>

#include "common/textutil.h"
#include "platform/untrusted_file.h"

namespace {

// Real files hold a few segments before the size; a file made of thousands
// of tiny ones is not looked through to its end.
constexpr int kMaxSegments = 4096;

uint32_t Be16(const uint8_t* p) { return (uint32_t{p[0]} << 8) | p[1]; }
uint32_t Be32(const uint8_t* p) { return (Be16(p) << 16) | Be16(p + 2); }
uint32_t Le16(const uint8_t* p) { return uint32_t{p[0]} | (uint32_t{p[1]} << 8); }

std::string Dimensions(uint32_t width, uint32_t height) {
  return Concat({"(", std::to_string(width), "x", std::to_string(height), "x"});
}

// Start-of-frame markers carry the size: baseline, extended, progressive,
// lossless and their arithmetic-coded forms; C4 (Huffman tables), C8 and CC
// (arithmetic conditioning) are other segments.
bool IsFrameMarker(uint32_t marker) {
  return marker >= 0xFFC0 && marker <= 0xFFCF && marker != 0xFFC4 && marker != 0xFFC8 && marker != 0xFFCC;
}

std::string JpgInfo(ByteSource& src) {
  uint8_t soi[2];
  if (src.ReadAt(0, soi, 2) != 2 || soi[0] != 0xFF || soi[1] != 0xD8) return "";
  uint64_t pos = 2;
  for (int n = 0; n < kMaxSegments; ++n) {
    uint8_t seg[4];
    if (src.ReadAt(pos, seg, 4) != 4 || seg[0] != 0xFF) return "";
    const uint32_t marker = Be16(seg), length = Be16(seg + 2);
    // The image data (start of scan) or its end without a frame before it.
    if (marker == 0xFFDA || marker == 0xFFD9) return "";
    if (length < 2) return "";  // the length counts its own two bytes
    if (IsFrameMarker(marker)) {
      // Precision, height, width, component count: six bytes at least.
      uint8_t frame[6];
      if (length < 2 + sizeof frame || src.ReadAt(pos + 4, frame, sizeof frame) != sizeof frame) return "";
      return Dimensions(Be16(frame + 3), Be16(frame + 1)) + (frame[5] == 1 ? "grey)" : "16M)");
    }
    pos += 2 + length;
  }
  return "";
}

std::string GifInfo(ByteSource& src) {
  uint8_t h[11];
  if (src.ReadAt(0, h, sizeof h) != sizeof h || std::string_view(reinterpret_cast<char*>(h), 4) != "GIF8")
    return "";
  const int bits = (h[10] & 7) + 1;
  return Dimensions(Le16(h + 6), Le16(h + 8)) + std::to_string(1u << bits) + ")";
}

std::string PngInfo(ByteSource& src) {
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  uint8_t sig[8];
  if (src.ReadAt(0, sig, 8) != 8 || !std::equal(sig, sig + 8, kSignature)) return "";
  uint64_t pos = 8;
  for (int n = 0; n < kMaxSegments; ++n) {
    uint8_t chunk[8];
    if (src.ReadAt(pos, chunk, 8) != 8) return "";
    const uint32_t length = Be32(chunk);
    if (std::string_view(reinterpret_cast<char*>(chunk + 4), 4) == "IHDR") {
      uint8_t ihdr[10];
      if (src.ReadAt(pos + 8, ihdr, sizeof ihdr) != sizeof ihdr) return "";
      std::string text = Dimensions(Be32(ihdr), Be32(ihdr + 4));
      const int depth = ihdr[8], type = ihdr[9];
      if (type == 0 || type == 4) return text + "grey)";
      if ((type == 2 || type == 6) && (depth == 8 || depth == 16)) return text + "16M)";
      if (type == 3 && (depth == 1 || depth == 2 || depth == 4 || depth == 8))
        return text + std::to_string(1u << depth) + ")";
      return text;  // an unknown combination says no more
    }
    pos += uint64_t{8} + length + 4;  // header, data, checksum
  }
  return "";
}

class FileSource : public ByteSource {
 public:
  explicit FileSource(plat::RegularFileReader& f) : f_(f) {}
  size_t ReadAt(uint64_t offset, uint8_t* buf, size_t n) override { return f_.ReadAt(offset, buf, n); }

 private:
  plat::RegularFileReader& f_;
};

}  // namespace

bool ImageKindOf(std::string_view extension, ImageKind& kind) {
  const std::string ext = UpperCase(extension);
  if (ext == "JPG") kind = ImageKind::Jpg;
  else if (ext == "GIF") kind = ImageKind::Gif;
  else if (ext == "PNG") kind = ImageKind::Png;
  else return false;
  return true;
}

std::string ImageInfoFromSource(ByteSource& source, ImageKind kind) {
  switch (kind) {
    case ImageKind::Jpg: return JpgInfo(source) + " ";
    case ImageKind::Gif: return GifInfo(source) + " ";
    case ImageKind::Png: return PngInfo(source) + " ";
  }
  return " ";
}

std::string ImageInfoText(std::string_view fileName, ImageKind kind) {
  plat::RegularFileReader file;
  if (!file.Open(fileName)) return " ";
  FileSource source(file);
  return ImageInfoFromSource(source, kind);
}
