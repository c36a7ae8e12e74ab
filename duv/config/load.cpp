// LoadConfig: the start-up step that brings Settings up to date from the
// DUV.BCF cache (compiling DUV.CFG when the cache is stale), then fills the
// high-ASCII table and reads the ProBoard list colours.
#include <ctime>
#include <optional>

#include "duv/config/config.h"
#include "duv/ui/output.h"
#include "platform/console.h"
#include "platform/dosfs.h"
#include "platform/clock.h"

std::array<uint8_t, 9> ProListColors{};

void ConfigMessage(std::string_view text) {
  // Written through the screen model so that it joins the other console lines
  // in order; no colour codes are read, the text may echo the sysop's file.
  plat::Con().screen.attr = 0x07;
  WritePlainLn(text);
}

namespace {

LoadConfigResult Fail() { return {false, 1}; }

// True when the cache does not hold a usable compile of a text this old.
bool CacheStale(const Settings& s, bool readOk, uint32_t cfgTime) {
  return !readOk || s.BcfVersion != kBcfVersion ||
         s.BcfCompiledAt < static_cast<int32_t>(cfgTime);
}

void FillHighAscii(Settings& s) {
  for (std::size_t i = 0; i + 1 < kHighAsciiEntries; ++i) s.HighAsciiTable[i] = ' ';
  const std::optional<std::vector<std::string>> lines =
      plat::ReadDosTextFile(s.DUVPath + "ASCII.DUV", 255);
  if (!lines) return;
  // Missing lines and lines shorter than two characters keep the space.
  for (std::size_t k = 0; k < kHighAsciiEntries && k < lines->size(); ++k)
    if ((*lines)[k].size() >= 2) s.HighAsciiTable[k] = (*lines)[k][1];
}

bool ReadProListColors(std::string_view systemDir) {
  plat::File f;
  if (!f.Open(std::string(systemDir) + "CONFIG.PRO", plat::File::Mode::Read)) return false;
  if (f.Size() < static_cast<int64_t>(kProListColorsOffset + ProListColors.size())) return false;
  std::array<uint8_t, 9> bytes{};
  f.Seek(static_cast<int64_t>(kProListColorsOffset));
  if (f.Read(bytes.data(), bytes.size()) != bytes.size()) return false;
  ProListColors = bytes;
  return true;
}

}  // namespace

LoadConfigResult LoadConfig(Settings& s, std::string_view programDir, std::string_view systemDir) {
  const std::string dir(programDir);
  const std::string cfgPath = dir + "DUV.CFG";
  const std::string bcfPath = dir + "DUV.BCF";

  const std::optional<uint32_t> cfgTime =
      plat::CanOpenForRead(cfgPath) ? plat::GetFileDosTime(cfgPath) : std::nullopt;
  if (!cfgTime) {
    ConfigMessage("Error : DUV.CFG missing !");
    ConfigMessage("");
    return Fail();
  }

  Settings cached{};
  bool readOk = false;
  if (const std::optional<std::string> image = plat::ReadWholeFile(bcfPath))
    readOk = ReadBcf(*image, cached);

  if (CacheStale(cached, readOk, *cfgTime)) {
    ConfigMessage("Compiling DUV.CFG...");
    Settings compiled;
    if (!CompileConfig(compiled, dir)) {
      ConfigMessage("");
      return Fail();
    }
    compiled.BcfVersion = kBcfVersion;
    compiled.BcfCompiledAt = static_cast<int32_t>(plat::DosTimeNow());
    plat::AtomicFile out;
    out.Begin(bcfPath);
    out.Write(WriteBcf(compiled));
    out.Commit();
    cached = std::move(compiled);
  }
  s = std::move(cached);

  FillHighAscii(s);

  if (!ReadProListColors(systemDir)) {
    ConfigMessage("Error : Can't read CONFIG.PRO !");
    return Fail();
  }
  return {};
}
