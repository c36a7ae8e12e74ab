// The DUV.CFG compiler on arbitrary text: no crash, and whatever it compiles
// survives the DUV.BCF cache unchanged (every field within its width).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "duv/config/config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ConfigCompile c = CompileConfigText(std::string_view(reinterpret_cast<const char*>(data), size));
  Settings back;
  if (!ReadBcf(WriteBcf(c.settings), back) || !(back == c.settings)) std::abort();
  return 0;
}
