// Converting a large DUV.INI: one pass over the file, not a scan per key.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "cfgmigr/cfg_writer.h"
#include "cfgmigr/cfgmigr.h"
#include "cfgmigr/old_ini.h"
#include "tests/support/temp_dir.h"

namespace {

// A DUV.INI of 5,000 lines: every table full, the rest comments and keys the
// converter does not know, as an old file collects them over the years.
std::string BigIni() {
  std::string t = "DUVPath = C:\\DUV\\\r\nTempPath = C:\\DUV\\TEMP\\\r\nFilterPCB\r\nEAFilenameColor = 14\r\n";
  int lines = 4;
  const auto add = [&](const std::string& l) {
    t += l + "\r\n";
    ++lines;
  };
  for (int n = 1; n <= 20; ++n) {
    add("Arc" + std::to_string(n) + "Type = A" + std::to_string(n));
    add("Arc" + std::to_string(n) + "Extract = extract ~p\\~f.~e FILE_ID.DIZ");
  }
  for (int n = 1; n <= 30; ++n) add("Viewer" + std::to_string(n) + "Type = V" + std::to_string(n));
  for (int n = 1; n <= 10; ++n) add("CTRL-F" + std::to_string(n) + "_Cmd = run ~p\\~f.~e");
  for (int n = 0; n < 15; ++n) add("IgnoreFile" + std::to_string(n) + " = *.B" + std::to_string(n));
  for (int n = 1; n <= 15; ++n) {
    add("AllFiles" + std::to_string(n) + "_fn = ALL" + std::to_string(n) + ".TXT");
    add("NewFiles" + std::to_string(n) + "_fn = NEW" + std::to_string(n) + ".TXT");
  }
  while (lines < 5000) {
    add(lines % 3 ? "; an old comment line of the sysop's, " + std::to_string(lines)
                  : "OldKey" + std::to_string(lines) + " = some value");
  }
  return t;
}

void BM_ConvertText(benchmark::State& state) {
  const std::string ini = BigIni();
  for (auto _ : state) {
    const std::optional<OldSettings> old = ParseOldIni(ini);
    benchmark::DoNotOptimize(NewCfgText(*old));
  }
}
BENCHMARK(BM_ConvertText)->Unit(benchmark::kMillisecond);

// The whole run: read DUV.INI, answer the question, write DUV.CFG.
void BM_RunCfgmigr(benchmark::State& state) {
  TempDir dir("cfgmigr-bench");
  std::ofstream(dir / "DUV.INI", std::ios::binary) << BigIni();
  const std::string path = dir.path().string() + "/";
  for (auto _ : state) {
    std::istringstream in("y");
    std::ostringstream out;
    benchmark::DoNotOptimize(RunCfgmigr(path, in, out));
  }
}
BENCHMARK(BM_RunCfgmigr)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
