// DUV.BCF reader on any bytes: an image it accepts gives settings whose own
// image reads back to the same settings; an image the validator takes for
// the compiler's own is one the writer gives back byte for byte where it
// carries meaning (its settings write the same image again).
#include <cstddef>
#include <cstdint>

#include "duv/config/config.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Settings s{};
  const bool valid = BcfIsCompilerOutput(fuzz::AsText(data, size));
  if (!ReadBcf(fuzz::AsText(data, size), s)) {
    FUZZ_CHECK(!valid);
    return 0;
  }
  const std::string image = WriteBcf(s);
  FUZZ_CHECK(image.size() == kBcfSize);
  Settings back{};
  FUZZ_CHECK(ReadBcf(image, back));
  FUZZ_CHECK(back == s);
  if (valid) FUZZ_CHECK(BcfIsCompilerOutput(image));
  return 0;
}
