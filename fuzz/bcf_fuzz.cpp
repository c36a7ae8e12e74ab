// DUV.BCF reader on any bytes: an image it accepts gives settings whose own
// image reads back to the same settings.
#include <cstddef>
#include <cstdint>

#include "duv/config/config.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Settings s{};
  if (!ReadBcf(fuzz::AsText(data, size), s)) return 0;
  const std::string image = WriteBcf(s);
  FUZZ_CHECK(image.size() == kBcfSize);
  Settings back{};
  FUZZ_CHECK(ReadBcf(image, back));
  FUZZ_CHECK(back == s);
  return 0;
}
