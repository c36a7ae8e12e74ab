// LoadConfig: the start-up step that brings Settings up to date from the
// DUV.BCF cache (compiling DUV.CFG when the cache is stale), then fills the
// high-ASCII table and reads the ProBoard list colours.
#include <ctime>
#include <optional>

#include "common/textutil.h"
#include "duv/config/config.h"
#include "platform/clock.h"
#include "platform/dosfs.h"

// Decides whether the image in DUV.BCF can stand in for DUV.CFG, and recompiles and rewrites it
// when it cannot. LoadConfig works on a local record and moves it into the caller's Settings only
// after the cache or the compile has proved good. The ASCII table and the list colours come after
// that, since the table's path is taken from the loaded DUVPath. Expected problems come back as
// messages with a LoadFailure, while I/O faults travel as exceptions.
std::array<uint8_t, 9> ProListColors{};

// A compile time equal to the file time still counts as current; only an older one is stale.
bool CacheStale(const Settings& s, bool readOk, uint32_t cfgTime) {
  return !readOk || s.BcfVersion != kBcfVersion || s.BcfCompiledAt < static_cast<int32_t>(cfgTime);
}

namespace {

void FillHighAscii(Settings& s) {
  for (std::size_t i = 0; i + 1 < kHighAsciiEntries; ++i) s.HighAsciiTable[i] = ' ';
  const std::optional<std::vector<std::string>> lines = plat::ReadDosTextFile(s.DUVPath + "ASCII.DUV", 255);
  if (!lines) return;
  // Missing lines and lines shorter than two characters keep the space.
  for (std::size_t k = 0; k < kHighAsciiEntries && k < lines->size(); ++k)
    if ((*lines)[k].size() >= 2) s.HighAsciiTable[k] = (*lines)[k][1];
}

// DUV changes into TempPath to see whether it exists and creates it (with its
// parents) when it does not; the current directory is kept.
bool EnsureTempPath(const std::string& tempPath) {
  const std::string dir = WithoutSeparator(tempPath);
  // A successful ChangeDir moves the whole process, so the directory is noted first and restored
  // on both outcomes.
  const std::string keep = plat::GetCurrentDir();
  bool ok = !dir.empty() && plat::ChangeDir(dir);
  if (!ok) ok = !dir.empty() && MakeDirPath(dir);
  plat::ChangeDir(keep);
  return ok;
}

bool ReadProListColors(std::string_view systemDir) {
  plat::File f;
  if (!f.Open(std::string(systemDir) + "CONFIG.PRO", plat::File::Mode::Read)) return false;
  // The nine bytes from offset 1901 need a file of at least 1910 bytes.
  if (f.Size() < static_cast<int64_t>(kProListColorsOffset + ProListColors.size())) return false;
  // Read into a local array first, so a short read leaves ProListColors as it was.
  std::array<uint8_t, 9> bytes{};
  f.Seek(static_cast<int64_t>(kProListColorsOffset));
  if (f.Read(bytes.data(), bytes.size()) != bytes.size()) return false;
  ProListColors = bytes;
  return true;
}

}  // namespace

ConfigCompile CompileConfigFile(std::string_view directory) {
  const std::string path = std::string(directory) + "DUV.CFG";
  const std::optional<std::string> text = plat::ReadWholeFile(path);
  if (!text) throw plat::IoError("read", path, "can't open");
  ConfigCompile c = CompileConfigText(*text);
  // An empty TempPath is skipped because the compiler has already reported it.
  if (!c.settings.TempPath.empty() && !EnsureTempPath(c.settings.TempPath))
    c.messages.push_back("Error : can't create TempPath !");
  return c;
}

bool LoadConfig(Settings& s, std::string_view programDir, std::string_view systemDir,
                std::vector<std::string>& messages, LoadFailure* why) {
  const auto fail = [why](LoadFailure failure) {
    if (why) *why = failure;
    return false;
  };
  if (why) *why = LoadFailure::None;
  const std::string dir(programDir);
  const std::string cfgPath = dir + "DUV.CFG";
  const std::string bcfPath = dir + "DUV.BCF";

  // A file that exists but cannot be opened is treated like a missing one.
  const std::optional<uint32_t> cfgTime = plat::CanOpenForRead(cfgPath) ? plat::GetFileDosTime(cfgPath)
                                                                        : std::nullopt;
  if (!cfgTime) {
    messages.push_back("Error : DUV.CFG missing !");
    messages.push_back("");
    return fail(LoadFailure::NoCfg);
  }

  Settings cached{};
  bool readOk = false;
  if (const std::optional<std::string> image = plat::ReadWholeFile(bcfPath))
    readOk = BcfIsCompilerOutput(*image) && ReadBcf(*image, cached);

  if (CacheStale(cached, readOk, *cfgTime)) {
    messages.push_back("Compiling DUV.CFG...");
    ConfigCompile compiled = CompileConfigFile(dir);
    // Leaves before anything is written, so after a faulty DUV.CFG both the old DUV.BCF and the
    // caller's s are unchanged.
    if (!compiled.ok()) {
      messages.insert(messages.end(), compiled.messages.begin(), compiled.messages.end());
      messages.push_back("");
      return fail(LoadFailure::CfgErrors);
    }
    // Version and time must be set before WriteBcf, because CacheStale judges the image by them at
    // the next start.
    compiled.settings.BcfVersion = kBcfVersion;
    compiled.settings.BcfCompiledAt = static_cast<int32_t>(plat::DosTimeNow());
    plat::AtomicFile out;
    out.Begin(bcfPath);
    out.Write(WriteBcf(compiled.settings));
    out.Commit();
    cached = std::move(compiled.settings);
  }
  s = std::move(cached);

  // Runs after the cache was written, so the table never goes into DUV.BCF and ASCII.DUV is read
  // anew at each start.
  FillHighAscii(s);

  if (!ReadProListColors(systemDir)) {
    messages.push_back("Error : Can't read CONFIG.PRO !");
    return fail(LoadFailure::NoConfigPro);
  }
  return true;
}
