// DUV.INI reader and DUV.CFG writer on arbitrary bytes: no crash, no read out
// of bounds, and the written text is whole DOS lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "cfgmigr/cfg_writer.h"
#include "cfgmigr/old_ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<OldSettings> old = ParseOldIni(text);
  if (!old) return 0;
  const std::string cfg = NewCfgText(*old);
  if (cfg.size() < 2 || cfg.compare(cfg.size() - 2, 2, "\r\n") != 0) std::abort();
  ConversionWarnings(*old);
  return 0;
}
