// DUVUOP.BCF reader: any bytes give a configuration with a bounded DUVPath
// that writes back to the same fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "duvuop/config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const uop::UopConfig c = uop::DecodeUopConfig(bytes);
  if (c.DUVPath.size() > uop::kUopDuvPathMax) std::abort();
  const std::string image = uop::EncodeUopConfig(c);
  if (image.size() != uop::kUopConfigSize || !(uop::DecodeUopConfig(image) == c)) std::abort();
  return 0;
}
