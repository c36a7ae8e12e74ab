// Include-file macros on any line and values: the expansion stays within 255
// characters, and text without a tilde comes through unchanged.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/settings.h"
#include "duv/lists/lists.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // 32 bytes of values first, the line after them.
  if (size < 32) return 0;
  IncludeValues v;
  std::memcpy(&v.a, data, 8);
  std::memcpy(&v.b, data + 8, 8);
  std::memcpy(&v.c, data + 16, 8);
  int16_t e;
  std::memcpy(&e, data + 24, 2);
  v.e = e;
  v.f = static_cast<double>(static_cast<int32_t>(data[26] | data[27] << 8 | data[28] << 16)) / 7.0;
  g_settings.CommaChar = static_cast<char>(data[29]);
  const std::string_view line = fuzz::AsText(data + 32, size - 32);
  v.d = std::string(line.substr(0, 255));
  const std::string out = ExpandIncludeLine(line, v, g_settings.CommaChar);
  FUZZ_CHECK(out.size() <= 255);
  if (line.find('~') == std::string_view::npos) FUZZ_CHECK(out == line.substr(0, 255));
  return 0;
}
