// Moving the sysop's files: hurling 1,000 tagged 1 MiB files to another file
// system (disk to tmpfs and back) against mv of the same files, the
// HurlWizard hurling 1,000 files into an area that already lists 5,000 (with
// backups on; 250 files too, to show the growth is linear), adopting 4,999
// files into an empty area, and killing 5,000 tagged entries. The fixed
// pauses run on the scripted console's clock and cost nothing here.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "common/settings.h"
#include "duv/areas/area_table.h"
#include "duv/editarea/commands.h"
#include "duv/filesbbs/entries.h"
#include "duv/filesbbs/reader.h"
#include "duv/state.h"
#include "platform/console.h"
#include "tests/support/scripted_backend.h"
#include "tools/pbgen/pbgen.h"

namespace fs = std::filesystem;

namespace {

// Builds throw-away boards of two areas and times the commands that move, adopt or kill files on
// them. Fill writes the files, Listing the FILES.BBS and Board the FILECFG.PRO and area table;
// Open then reads area 1 as the edit screen would hold it, so it has to come last. Answers to
// prompts are queued on the scripted console before a command runs. After each command the entry
// count is checked, so a run that left work undone is reported as an error and not as a fast time.
std::string Name(int i) { return "F" + std::to_string(100000 + i).substr(1) + ".ZIP"; }

// mkdtemp replaces the six X's inside the string itself, which is why the buffer is writable. An
// empty path means failure.
fs::path MakeTemp(const fs::path& under, const char* prefix) {
  std::string tmpl = (under / (std::string(prefix) + "XXXXXX")).string();
  if (!mkdtemp(tmpl.data())) return {};
  return tmpl;
}

// Existing files are truncated and written again, so a second call restores the directory's
// content.
void Fill(const fs::path& dir, int count, size_t bytes) {
  fs::create_directories(dir);
  const std::string data(bytes, 'x');
  for (int i = 0; i < count; ++i) std::ofstream(dir / Name(i), std::ios::binary) << data;
}

// A board: area 1 at src (being edited), area 2 at dst.
void Board(const fs::path& sys, const fs::path& src, const fs::path& dst) {
  pbgen::BoardDesc board;
  auto area = [](const char* name, const fs::path& dir) {
    pbgen::AreaDesc a;
    a.name = name;
    a.listPath = (dir / "FILES.BBS").string();
    a.filePath = dir.string();
    return a;
  };
  board.areas[1] = area("Source", src);
  board.areas[2] = area("Target", dst);
  std::ofstream(sys / "FILECFG.PRO", std::ios::binary) << pbgen::BuildFileCfg(board);
  g_state.systemDir = sys.string() + "/";
  g_state.startDir = sys.string();
  BuildAreaTable(FileCfgPath(), g_settings);
}

// A count of 0 still creates the file, which gives an area with an empty listing.
void Listing(const fs::path& dir, int count) {
  std::ofstream list(dir / "FILES.BBS", std::ios::binary);
  for (int i = 0; i < count; ++i) list << Name(i) << "  Entry number " << i << "\r\n";
}

EditAreaState Open(const fs::path& src) {
  EditAreaState s;
  s.area = *ReadFileCfgRecord(FileCfgPath(), 1);
  s.areaPath = src.string();
  LoadFilesBbs(s.list, s.area, s.layout, FilesBbsRulesOf(g_settings));
  return s;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// 1,000 files hurled from `from` to a directory on `to`, then moved back with
// mv; the ratio hurl / mv is the counter (across file systems mv is followed
// by sync, as hurl makes its copies durable before the sources go).
void HurlAcross(benchmark::State& state, const fs::path& fromRoot, const fs::path& toRoot,
                size_t bytes = 1 << 20, bool syncAfterMv = false) {
  const fs::path from = MakeTemp(fromRoot, "duv-hurl-from-"), to = MakeTemp(toRoot, "duv-hurl-to-");
  if (from.empty() || to.empty()) {
    state.SkipWithError("no temporary directory");
    return;
  }
  auto& sb = plat::UseScriptedBackend();
  plat::EnterFullScreen();
  g_settings = Settings{};
  Fill(from / "SRC", 1000, bytes);
  Listing(from / "SRC", 1000);
  Board(from, from / "SRC", to);
  double hurl = 0, mv = 0;
  const std::string src = (from / "SRC").string();
  auto run = [](const std::string& cmd) { (void)!std::system(cmd.c_str()); };
  for (auto _ : state) {
    // The files of the last round's hurl back in place (not timed), then mv
    // of the same files the same way, then back (not timed).
    run("cd '" + to.string() + "' && mv *.ZIP '" + src + "'/ 2>/dev/null; rm -f FILES.BBS FILES.BAK; sync");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto t0 = std::chrono::steady_clock::now();
    run("cd '" + src + "' && mv *.ZIP '" + to.string() + "'/" + (syncAfterMv ? " && sync" : ""));
    mv += Seconds(t0);
    run("cd '" + to.string() + "' && mv *.ZIP '" + src + "'/");
    EditAreaState s = Open(from / "SRC");
    TagAll(s);
    sb.Push("H P '" + to.string() + "' ENTER");
    // A sysop's directories were not changed in the last instant: past the
    // window in which the directory cache re-checks what it lists.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    t0 = std::chrono::steady_clock::now();
    HurlEntries(s);
    hurl += Seconds(t0);
    if (s.Count() != 0) state.SkipWithError("not every file was hurled");
  }
  // Sums over the rounds: one slow moment of a busy machine weighs less.
  const double rounds = static_cast<double>(state.iterations());
  state.counters["hurl_ms_per_file"] = hurl / rounds;  // 1,000 files: seconds / 1,000 = ms
  state.counters["mv_ms_per_file"] = mv / rounds;
  state.counters["ratio"] = mv > 0 ? hurl / mv : 0;
  ReleaseAreaTable();
  fs::remove_all(from);
  fs::remove_all(to);
}

// One file system: each file is one rename, as for mv.
void BM_HurlWithinOneFileSystem(benchmark::State& state) {
  HurlAcross(state, fs::temp_directory_path(), fs::temp_directory_path(), 100);
}

// Across file systems the peer is mv followed by sync: the hurl has its
// copies on the disk before a source goes.
void BM_HurlDiskToTmpfs(benchmark::State& state) {
  if (!fs::is_directory("/dev/shm")) return state.SkipWithError("no tmpfs at /dev/shm");
  HurlAcross(state, fs::temp_directory_path(), "/dev/shm", 1 << 20, true);
}

void BM_HurlTmpfsToDisk(benchmark::State& state) {
  if (!fs::is_directory("/dev/shm")) return state.SkipWithError("no tmpfs at /dev/shm");
  HurlAcross(state, "/dev/shm", fs::temp_directory_path(), 1 << 20, true);
}

// The HurlWizard, one rule, n tagged files into an area listing 5,000 entries.
void BM_WizardInto5000(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const fs::path root = MakeTemp(fs::temp_directory_path(), "duv-wiz-");
  auto& sb = plat::UseScriptedBackend();
  plat::EnterFullScreen();
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(root / "SRC");
    fs::remove_all(root / "DST");
    Fill(root / "SRC", n, 100);
    Listing(root / "SRC", n);
    fs::create_directories(root / "DST");
    {
      std::ofstream list(root / "DST" / "FILES.BBS", std::ios::binary);
      for (int i = 0; i < kMaxEntries; ++i)
        list << "OLD" << 10000 + i << ".ZIP"
             << "  An entry listed before, number " << i << "\r\n";
    }
    Board(root, root / "SRC", root / "DST");
    g_settings = Settings{};
    g_settings.BackupFILESBBS = true;
    g_settings.HurlWizardCount = 1;
    g_settings.hurlwizards[0].ToPath = (root / "DST").string();
    g_settings.hurlwizards[0].WildCard = "*.*";
    EditAreaState s = Open(root / "SRC");
    TagAll(s);
    std::string keys;
    for (int i = 0; i < n; ++i) keys += "ENTER ";
    sb.Push(keys);
    state.ResumeTiming();
    RunHurlWizard(s);
    if (s.Count() != 0) state.SkipWithError("not every file was hurled");
  }
  state.counters["per_file_us"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  ReleaseAreaTable();
  fs::remove_all(root);
}

void BM_Adopt4999(benchmark::State& state) {
  const fs::path root = MakeTemp(fs::temp_directory_path(), "duv-adopt-");
  Fill(root / "SRC", kMaxEntries - 1, 10);
  // An empty listing, so none of the files just made is listed yet.
  Listing(root / "SRC", 0);
  Board(root, root / "SRC", root / "SRC");
  g_settings = Settings{};
  g_settings.IgnoreFileCount = 1;
  g_settings.IgnoreFile[0] = "FILES.BBS";  // the listing itself lives in the directory
  plat::UseScriptedBackend();
  plat::EnterFullScreen();
  for (auto _ : state) {
    // The timer is not stopped here, so opening the area counts as part of each pass.
    EditAreaState s = Open(root / "SRC");
    AdoptFiles(s);
    if (s.Count() != kMaxEntries - 1) state.SkipWithError("not every file was adopted");
  }
  ReleaseAreaTable();
  fs::remove_all(root);
}

void BM_Kill5000(benchmark::State& state) {
  const fs::path root = MakeTemp(fs::temp_directory_path(), "duv-kill-");
  auto& sb = plat::UseScriptedBackend();
  plat::EnterFullScreen();
  g_settings = Settings{};
  for (auto _ : state) {
    state.PauseTiming();
    // Files and listing are written again for each pass, untimed, since the pass before ended with
    // no entries.
    Fill(root / "SRC", kMaxEntries, 10);
    Listing(root / "SRC", kMaxEntries);
    Board(root, root / "SRC", root / "SRC");
    EditAreaState s = Open(root / "SRC");
    TagAll(s);
    // The answer to the confirmation, queued before KillEntries asks.
    sb.Push("Y");
    state.ResumeTiming();
    KillEntries(s);
    if (s.Count() != 0) state.SkipWithError("not every entry was killed");
  }
  ReleaseAreaTable();
  fs::remove_all(root);
}

BENCHMARK(BM_HurlWithinOneFileSystem)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_HurlDiskToTmpfs)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HurlTmpfsToDisk)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WizardInto5000)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Adopt4999)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Kill5000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
