// DUV.CFG compiler on any text: no crash, and what compiles survives its
// trip through the DUV.BCF image unchanged.
#include <cstddef>
#include <cstdint>

#include "duv/config/config.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ConfigCompile c = CompileConfigText(fuzz::AsText(data, size));
  if (!c.ok()) return 0;
  const std::string image = WriteBcf(c.settings);
  FUZZ_CHECK(image.size() == kBcfSize);
  Settings back{};
  FUZZ_CHECK(ReadBcf(image, back));
  FUZZ_CHECK(WriteBcf(back) == image);
  return 0;
}
