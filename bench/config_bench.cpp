// Start-up cost of the configuration: a good cache is one block read, a stale
// one means a full compile of DUV.CFG.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "duv/config/config.h"
#include "platform/console.h"
#include "tests/support/scripted_backend.h"

namespace {

// Times three configuration steps separately: compiling the text file, decoding the binary image
// and encoding it. The compile works on a DUV.CFG in a directory from MakeDir, while the other two
// work on a string and a Settings object. Each benchmark prepares its own input before its loop.
std::string MakeDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "duvcfgbenchXXXXXX").string();
  if (!mkdtemp(tmpl.data())) return {};
  return tmpl + "/";
}

// A DUV.CFG of the size a busy board has: every table full.
std::string BigConfig(const std::string& dir) {
  std::string t = "TempPath=" + dir + "TMP/\r\nDUVPath=" + dir + "\r\n";
  for (int i = 0; i < 20; ++i)
    t += "Archiver\r\nType=A" + std::to_string(i) + "\r\nExtract=x ~p~f\r\nUpdate=u ~p~f\r\nEnd\r\n";
  for (int i = 0; i < 30; ++i) t += "Viewer\r\nType=V" + std::to_string(i) + "\r\nCmd=view ~p~f\r\nEnd\r\n";
  for (int i = 0; i < 100; ++i)
    t += "HurlWizard\r\nToPath=C:\\FILES\\" + std::to_string(i) +
         "\\\r\nWildCard=*.ZIP\r\nfnRange=AZ\r\nInDesc=game\r\nEnd\r\n";
  // The tags run from A to O, one letter for each of the 15 blocks.
  for (int i = 0; i < 15; ++i)
    t += "AllFiles\r\nTag=" + std::string(1, 'A' + i) + "\r\nfn=ALL.TXT\r\nNewDays=7\r\nEnd\r\n";
  // Adds 240 lines that repeat two plain keys and a comment, so the text is not all blocks.
  for (int i = 0; i < 80; ++i) t += "EAFrameColor=$1F\r\nBeepNormal=TRUE\r\n; comment\r\n";
  return t;
}

void BM_CompileConfig(benchmark::State& state) {
  plat::UseScriptedBackend();
  const std::string dir = MakeDir();
  std::ofstream(dir + "DUV.CFG", std::ios::binary) << BigConfig(dir);
  for (auto _ : state) benchmark::DoNotOptimize(CompileConfigFile(dir));
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_CompileConfig);

void BM_ReadBcf(benchmark::State& state) {
  // The image is made from default settings, so this does not measure the full tables of
  // BigConfig.
  const std::string image = WriteBcf(Settings{});
  Settings s;
  for (auto _ : state) benchmark::DoNotOptimize(ReadBcf(image, s));
}
BENCHMARK(BM_ReadBcf);

void BM_WriteBcf(benchmark::State& state) {
  Settings s;
  for (auto _ : state) benchmark::DoNotOptimize(WriteBcf(s));
}
BENCHMARK(BM_WriteBcf);

}  // namespace

BENCHMARK_MAIN();
