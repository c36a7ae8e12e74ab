/*
 * Checks the short size-and-colours text made from the headers of JPEG, GIF and PNG images. Small
 * builders put together headers byte by byte, and a ByteSource hands them to the reader in place
 * of a file. A header that cannot be read gives a single space. One source produces a huge JPEG on
 * demand and counts the bytes requested, to show that the reader skips segments instead of reading
 * them, and a last group uses pictures on disk.
 */
#include "common/image_info.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Serves a byte vector as if it were a file, including the short reads at its end.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  size_t ReadAt(uint64_t offset, uint8_t* buf, size_t n) override {
    // Also guards the subtraction below, which would wrap round to a huge number for an offset
    // past the end.
    if (offset >= bytes_.size()) return 0;
    size_t k = std::min<uint64_t>(n, bytes_.size() - offset);
    std::copy_n(bytes_.begin() + static_cast<long>(offset), k, buf);
    return k;
  }

 private:
  std::vector<uint8_t> bytes_;
};

// Keeps the first n bytes. The minimum matters, since resize alone would pad a shorter vector with
// zeros.
std::vector<uint8_t> Head(std::vector<uint8_t> v, size_t n) {
  v.resize(std::min(n, v.size()));
  return v;
}

std::string Info(std::vector<uint8_t> bytes, ImageKind kind) {
  MemorySource src(std::move(bytes));
  return ImageInfoFromSource(src, kind);
}

// GIF stores its sizes low byte first. The low three bits of flags hold the bits per pixel minus
// one: 0x82 means 3 bits, or 8 colours, and 0xF7 means 8 bits, or 256.
std::vector<uint8_t> Gif(int width, int height, int flags) {
  return {'G',
          'I',
          'F',
          '8',
          '9',
          'a',
          uint8_t(width),
          uint8_t(width >> 8),
          uint8_t(height),
          uint8_t(height >> 8),
          uint8_t(flags),
          0,
          0};
}

// Appends the high byte first, as PNG needs: 70000 becomes 00 01 11 70.
void Be32(std::vector<uint8_t>& v, uint32_t n) {
  for (int s = 24; s >= 0; s -= 8) v.push_back(uint8_t(n >> s));
}

std::vector<uint8_t> Png(uint32_t width, uint32_t height, int depth, int type, bool chunkFirst = false) {
  std::vector<uint8_t> v{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (chunkFirst) {  // a chunk of 70,000 bytes before IHDR: its full length counts
    Be32(v, 70000);
    v.insert(v.end(), {'t', 'E', 'X', 't'});
    // Adds the chunk's data and its four checksum bytes. The length does not fit in 16 bits, so a
    // reader that kept only the low half would look for IHDR in the wrong place.
    v.resize(v.size() + 70000 + 4, 'x');
  }
  Be32(v, 13);
  v.insert(v.end(), {'I', 'H', 'D', 'R'});
  Be32(v, width);
  Be32(v, height);
  // After depth and colour type come three more header bytes and the checksum. The checksum is
  // left at zero, so these cases work only while the reader does not verify it.
  v.insert(v.end(), {uint8_t(depth), uint8_t(type), 0, 0, 0, 0, 0, 0, 0});
  return v;
}

// SOI, one APP0 segment, then a frame header with the given segment length.
std::vector<uint8_t> Jpg(int frameMarker, int segmentLength, int components) {
  // The length 6 counts its own two bytes and the four letters.
  std::vector<uint8_t> v{0xFF, 0xD8, 0xFF, 0xE0, 0, 6, 'J', 'F', 'I', 'F'};
  // The height comes before the width: 0x012C is 300 and 0x0280 is 640, shown as 640x300. The
  // segment length is written as given, whatever follows, so that cases can pass impossible ones.
  v.insert(v.end(), {0xFF, uint8_t(frameMarker), uint8_t(segmentLength >> 8), uint8_t(segmentLength), 8, 0x01,
                     0x2C, 0x02, 0x80, uint8_t(components)});
  return v;
}

// The truncated cases stop inside the size: 17 bytes of the JPEG end just before the width, and 20
// bytes of the PNG end just before the height.
TEST(ImageInfo, HandMadeHeaders) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    ImageKind kind;
    const char* text;
  } cases[] = {
      {"baseline colour", Jpg(0xC0, 17, 3), ImageKind::Jpg, "(640x300x16M) "},
      {"extended grey", Jpg(0xC1, 11, 1), ImageKind::Jpg, "(640x300xgrey) "},
      {"progressive", Jpg(0xC2, 17, 3), ImageKind::Jpg, "(640x300x16M) "},
      {"huffman table is no frame", Jpg(0xC4, 17, 3), ImageKind::Jpg, " "},
      {"frame length below its header", Jpg(0xC0, 7, 3), ImageKind::Jpg, " "},
      {"segment length below 2", Jpg(0xC0, 1, 3), ImageKind::Jpg, " "},
      {"truncated frame", Head(Jpg(0xC0, 17, 3), 17), ImageKind::Jpg, " "},
      {"no SOI", {0x00, 0xD8, 0xFF, 0xC0}, ImageKind::Jpg, " "},
      {"GIF 1 bit", Gif(320, 200, 0x80), ImageKind::Gif, "(320x200x2) "},
      {"GIF 3 bits", Gif(320, 200, 0x82), ImageKind::Gif, "(320x200x8) "},
      {"GIF 5 bits", Gif(1, 2, 0x84), ImageKind::Gif, "(1x2x32) "},
      {"GIF 6 bits", Gif(1, 2, 0x85), ImageKind::Gif, "(1x2x64) "},
      {"GIF 7 bits", Gif(1, 2, 0x86), ImageKind::Gif, "(1x2x128) "},
      {"GIF 8 bits", Gif(65535, 2, 0xF7), ImageKind::Gif, "(65535x2x256) "},
      {"GIF truncated", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, ImageKind::Gif, " "},
      {"not a GIF", {'P', 'K', 3, 4, 0, 0, 1, 0, 1, 0, 0}, ImageKind::Gif, " "},
      {"PNG palette 8", Png(25, 14, 8, 3), ImageKind::Png, "(25x14x256) "},
      {"PNG palette 1", Png(25, 14, 1, 3), ImageKind::Png, "(25x14x2) "},
      {"PNG palette 4", Png(25, 14, 4, 3), ImageKind::Png, "(25x14x16) "},
      {"PNG grey alpha", Png(9, 11, 8, 4), ImageKind::Png, "(9x11xgrey) "},
      {"PNG RGB 16", Png(70000, 3, 16, 2), ImageKind::Png, "(70000x3x16M) "},
      {"PNG RGB 4 is no known kind", Png(5, 5, 4, 2), ImageKind::Png, "(5x5x "},
      {"PNG large chunk first", Png(7, 8, 8, 6, true), ImageKind::Png, "(7x8x16M) "},
      {"PNG truncated IHDR", Head(Png(7, 8, 8, 6), 20), ImageKind::Png, " "},
      {"empty", {}, ImageKind::Png, " "},
  };
  for (const Case& c : cases) EXPECT_EQ(Info(c.bytes, c.kind), c.text) << c.what;
}

// A 50 MB JPEG made of large application segments before its frame,
// produced on demand; it counts what is read.
class HugeJpeg : public ByteSource {
 public:
  static constexpr uint64_t kSegment = 65535 + 2;  // marker + the largest length
  // Whole segments only: the division gives 799.
  static constexpr uint64_t kSegments = 50 * 1024 * 1024 / kSegment;
  uint64_t bytesRead = 0;
  // Always fills the whole request, so this source has no end. Zeros follow the frame.
  size_t ReadAt(uint64_t offset, uint8_t* buf, size_t n) override {
    for (size_t i = 0; i < n; ++i) buf[i] = At(offset + i);
    bytesRead += n;
    return n;
  }

 private:
  // Computes the byte at a position: two start bytes, then identical segments found by remainder,
  // then the frame header. No large buffer is needed.
  static uint8_t At(uint64_t pos) {
    if (pos < 2) return pos == 0 ? 0xFF : 0xD8;
    uint64_t p = pos - 2;
    if (p < kSegments * kSegment) {
      static constexpr uint8_t head[4] = {0xFF, 0xE1, 0xFF, 0xFF};
      uint64_t k = p % kSegment;
      return k < 4 ? head[k] : 0;
    }
    // Height 0x0400 is 1024 and width 0x0300 is 768.
    static constexpr uint8_t frame[] = {0xFF, 0xC0, 0, 17, 8, 0x04, 0x00, 0x03, 0x00, 3};
    p -= kSegments * kSegment;
    return p < sizeof frame ? frame[p] : 0;
  }
};

TEST(ImageInfo, LargeSegmentsAreSeekedOver) {
  HugeJpeg src;
  EXPECT_EQ(ImageInfoFromSource(src, ImageKind::Jpg), "(768x1024x16M) ");
  // Allows about eight bytes for each segment, 6,424 in all, against some 50 million in the image.
  EXPECT_LT(src.bytesRead, 8 * (HugeJpeg::kSegments + 4));
}

// A missing file and a JPEG read as PNG both give the single space: the content must match the
// requested kind.
TEST(ImageInfo, RealPictures) {
  const std::string dir = DUV_SOURCE_DIR "/tests/common/pictures/";
  struct Case {
    const char* file;
    ImageKind kind;
    const char* text;
  } cases[] = {
      {"colour.jpg", ImageKind::Jpg, "(33x17x16M) "},
      {"grey.jpg", ImageKind::Jpg, "(21x9xgrey) "},
      {"progressive.jpg", ImageKind::Jpg, "(40x30x16M) "},
      {"eight.gif", ImageKind::Gif, "(12x10x4) "},
      {"two.gif", ImageKind::Gif, "(12x10x2) "},
      {"palette.png", ImageKind::Png, "(25x14x256) "},
      {"grey.png", ImageKind::Png, "(9x11xgrey) "},
      {"rgba.png", ImageKind::Png, "(16x8x16M) "},
      {"missing.png", ImageKind::Png, " "},
      {"colour.jpg", ImageKind::Png, " "},
  };
  for (const Case& c : cases) EXPECT_EQ(ImageInfoText(dir + c.file, c.kind), c.text) << c.file;
}

// k has no value until a call succeeds, so it is read only after an assertion.
TEST(ImageInfo, KindByExtensionInAnyCase) {
  ImageKind k;
  ASSERT_TRUE(ImageKindOf("jpg", k));
  EXPECT_EQ(k, ImageKind::Jpg);
  ASSERT_TRUE(ImageKindOf("Png", k));
  EXPECT_EQ(k, ImageKind::Png);
  EXPECT_FALSE(ImageKindOf("JPE", k));
  EXPECT_FALSE(ImageKindOf("", k));
}

}  // namespace
