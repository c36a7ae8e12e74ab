// The edit-area screen on a 5,000-entry area whose files all exist: opening it
// and leaving at once, paging from the first to the last entry with PgDn, and
// walking the same way line by line with Down (highlight-only redraws).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/settings.h"
#include "duv/areas/area_table.h"
#include "duv/editarea/edit_area.h"
#include "duv/filesbbs/entries.h"
#include "duv/state.h"
#include "platform/console.h"
#include "tests/support/scripted_backend.h"
#include "tests/support/temp_dir.h"
#include "tools/pbgen/pbgen.h"

namespace {

// Builds a one-area board on disk once, then replays scripted keys through EditArea and times each
// visit. TheBoard constructs the fixture on its first call, and the three benchmarks differ just
// in the key string they hand to RunArea. The fixture fills g_state and the area table, which the
// benchmarks then share until the static object is destroyed at exit.
struct Board {
  TempDir temp{"duv-ea"};
  std::filesystem::path dir = temp.path();
  Board() {
    std::filesystem::create_directories(dir / "AREA");
    std::ofstream list(dir / "FILES.BBS", std::ios::binary);
    for (int i = 0; i < kMaxEntries; ++i) {
      // Adding 100000 and dropping the first digit pads the number: 42 gives "100042", then
      // "F00042.ZIP", so each name has the same width.
      std::string name = "F" + std::to_string(100000 + i).substr(1) + ".ZIP";
      list << name << std::string(13 - name.size(), ' ') << "Utility number " << i
           << " for the sysop\r\n+with a second line\r\n";
      std::ofstream(dir / "AREA" / name) << "x";
    }
    pbgen::BoardDesc board;
    pbgen::AreaDesc area;
    area.name = "Benchmark area";
    area.listPath = (dir / "FILES.BBS").string();
    area.filePath = (dir / "AREA").string();
    board.areas[1] = area;
    // The unnamed stream is destroyed at the end of this statement, so the file is closed before
    // BuildAreaTable is called.
    std::ofstream(dir / "FILECFG.PRO", std::ios::binary) << pbgen::BuildFileCfg(board);
    g_state.systemDir = dir.string() + "/";
    g_state.startDir = dir.string();
    BuildAreaTable(FileCfgPath(), g_settings);
    plat::UseScriptedBackend();
    plat::EnterFullScreen();
  }
  ~Board() { ReleaseAreaTable(); }
};

Board& TheBoard() {
  static Board board;
  return board;
}

std::string Repeat(const std::string& key, int n) {
  std::string keys;
  for (int i = 0; i < n; ++i) keys += key + " ";
  return keys;
}

void RunArea(benchmark::State& state, const std::string& keys) {
  // Called for its side effect: the first call creates the files, and that must not fall inside
  // the timed loop.
  TheBoard();
  auto& sb = plat::UseScriptedBackend();
  plat::EnterFullScreen();
  for (auto _ : state) {
    // Repeat ends each key with a blank, so ESC stays a key of its own, as in "DOWN DOWN ESC".
    sb.Push(keys + "ESC");
    benchmark::DoNotOptimize(EditArea(0));
  }
}

void BM_OpenAndLeave(benchmark::State& state) { RunArea(state, ""); }

// 5,000 entries are 238 pages of 21 after the first.
void BM_PageToLastEntry(benchmark::State& state) { RunArea(state, Repeat("PGDN", 239)); }

void BM_LineDownToLastEntry(benchmark::State& state) { RunArea(state, Repeat("DOWN", kMaxEntries - 1)); }

BENCHMARK(BM_OpenAndLeave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageToLastEntry)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineDownToLastEntry)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
