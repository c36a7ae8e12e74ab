// pbgen DESCRIPTION OUTDIR: writes OUTDIR/FILECFG.PRO and OUTDIR/CONFIG.PRO,
// and the user records and LEVELS.DAT the description has.
#include <cstdio>
#include <string>

#include "platform/dosfs.h"
#include "tools/pbgen/pbgen.h"

// Returns no status, so main can learn of a failed write only through an exception.
static void WriteFile(const std::string& path, const std::string& bytes) {
  plat::AtomicFile f;
  f.Begin(path);
  f.Write(bytes);
  f.Commit();
}

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: pbgen DESCRIPTION OUTDIR\n");
    return 2;
  }
  try {
    auto text = plat::ReadWholeFile(argv[1]);
    if (!text) {
      std::fprintf(stderr, "pbgen: cannot read %s\n", argv[1]);
      return 1;
    }
    std::string error;
    // The whole description is parsed before the first write, so a syntax error leaves OUTDIR
    // untouched.
    auto board = pbgen::ParseBoard(*text, error);
    if (!board) {
      std::fprintf(stderr, "pbgen: %s: %s\n", argv[1], error.c_str());
      return 1;
    }
    std::string dir = argv[2];
    // An empty OUTDIR stays empty, because adding a slash would turn "CONFIG.PRO" into
    // "/CONFIG.PRO", at the root.
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
    WriteFile(dir + "FILECFG.PRO", pbgen::BuildFileCfg(*board));
    WriteFile(dir + "CONFIG.PRO", pbgen::BuildConfigPro(*board));
    // ParseBoard has rejected empty file names and any with a slash or backslash, so plain joining
    // is enough here.
    for (const auto& [n, user] : board->users) WriteFile(dir + user.file, pbgen::BuildUserRecord(user));
    if (!board->levels.empty()) WriteFile(dir + "LEVELS.DAT", pbgen::BuildLevels(*board));
  } catch (const plat::IoError& e) {
    std::fprintf(stderr, "pbgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
