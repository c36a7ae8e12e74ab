// Picture headers: any bytes, read as JPEG, GIF and PNG, give a text that
// ends in one space, without reading outside the input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/image_info.h"

namespace {

class Bytes : public ByteSource {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  size_t ReadAt(uint64_t offset, uint8_t* buf, size_t n) override {
    if (offset >= size_) return 0;
    const size_t k = static_cast<size_t>(std::min<uint64_t>(n, size_ - offset));
    std::copy_n(data_ + offset, k, buf);
    return k;
  }

 private:
  const uint8_t* data_;
  size_t size_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes src(data, size);
  for (ImageKind kind : {ImageKind::Jpg, ImageKind::Gif, ImageKind::Png}) {
    const std::string text = ImageInfoFromSource(src, kind);
    if (text.empty() || text.back() != ' ' || text.size() > 40) std::abort();
  }
  return 0;
}
