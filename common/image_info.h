// The short description of a picture: "(width x height x colours) ", read
// from the header of a JPEG, GIF or PNG file. Only the header is read, with
// seeks over what lies before it, so a large or broken file costs a few small
// reads; a file without the expected header gives a single space.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

enum class ImageKind { Jpg, Gif, Png };

// Where the header comes from: bytes at an offset (fewer at the end).
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual size_t ReadAt(uint64_t offset, uint8_t* buf, size_t n) = 0;
};

// "JPG", "GIF", "PNG" in any case; false for anything else.
bool ImageKindOf(std::string_view extension, ImageKind& kind);

// The text for the picture: "(640x480x16M) ", "(32x32x256) ", "(100x80xgrey) ";
// " " when nothing was recognised.
std::string ImageInfoFromSource(ByteSource& source, ImageKind kind);
// The same for a file (a DOS path); " " when it cannot be opened.
std::string ImageInfoText(std::string_view fileName, ImageKind kind);
