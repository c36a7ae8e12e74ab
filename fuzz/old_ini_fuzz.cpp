// DUV.INI reader and DUV.CFG writer on any bytes: no crash, the written text
// is whole DOS lines, and DUV's compiler reads it without a complaint about
// a keyword.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "cfgmigr/cfg_writer.h"
#include "cfgmigr/old_ini.h"
#include "duv/config/config.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::optional<OldSettings> old = ParseOldIni(fuzz::AsText(data, size));
  if (!old) return 0;
  const std::string cfg = NewCfgText(*old);
  FUZZ_CHECK(cfg.size() >= 2 && cfg.compare(cfg.size() - 2, 2, "\r\n") == 0);
  ConversionWarnings(*old);
  // Values are the old file's, so they may break a line (a CR, a Ctrl-Z) but
  // never make the compiler meet a keyword the writer did not mean to write
  // when the values are plain text.
  bool plain = true;
  for (size_t i = 0; i < size; ++i)
    if (data[i] < 32 && data[i] != '\r' && data[i] != '\n') plain = false;
  if (plain) {
    for (const std::string& m : CompileConfigText(cfg).messages)
      FUZZ_CHECK(m.rfind("Unknown keyword", 0) != 0 && m.find("unknown keyword") == std::string::npos);
  }
  return 0;
}
