// DUVUOP.INI reader: any text, any key; a value found is one the text holds
// and never spans a line end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "duvuop/ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The first line names the key, the rest is the INI.
  const size_t nl = bytes.find('\n');
  const std::string_view key = bytes.substr(0, nl);
  const std::string_view ini = nl == std::string_view::npos ? std::string_view() : bytes.substr(nl + 1);
  if (const auto v = uop::LookupIniKey(ini, key)) {
    if (v->find('\n') != std::string::npos) std::abort();
    if (!v->empty() && ini.find(*v) == std::string_view::npos) std::abort();
    uop::LeadingNumber(*v);
  }
  uop::LeadingNumber(bytes);
  return 0;
}
