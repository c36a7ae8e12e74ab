// CTRL-G over 500 tagged ZIP files with the real unzip: the time per file,
// and how it splits between DUV itself (its own CPU time) and the archiver
// (the CPU time of the children: the shell and unzip). Also the cleaning of
// one FILE_ID.DIZ alone. The ratio is against `unzip -p x.zip FILE_ID.DIZ`
// over the same archives in a shell loop, measured in the same run.
//
// Each file costs a child. StartChild starts /bin/true 500 times with
// RunChild (/0) and, as the peer, with posix_spawn and POSIX_SPAWN_SETSIGDEF
// (/1), which queries every signal in the child; StartChildRatio
// times both in one run. Signal calls per child:
//   strace -f -c build/gcc/bench_desc_sources --benchmark_filter='StartChild/0'
// (and 'StartChild/1'): rt_sigaction divided by 500.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/desc_text.h"
#include "common/settings.h"
#include "duv/editarea/commands.h"
#include "duv/filesbbs/entries.h"
#include "duv/state.h"
#include "platform/console.h"
#include "platform/process.h"
#include "tests/support/scripted_backend.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Times a bulk GetDescription run over an area of 500 copies of one ZIP and, separately,
// DescriptionFromDiz on the same text held in memory. Area builds the disk tree and also sets the
// process-wide g_settings, g_state and current directory that the bulk run works with. Around each
// run the CPU time of the process and of its finished children is sampled, and the differences are
// summed and divided by the files handled to give the counters.
constexpr int kFiles = 500;

// Twelve tool lines, one line holding the text put in BADLINES.DUV, a blank line and the DOS
// end-of-file character. The bulk benchmark expects 12 lines after cleaning, so change both
// together.
std::string SampleDiz() {
  std::string diz;
  for (int i = 0; i < 12; ++i) diz += "Useful tool, line " + std::to_string(i) + " of its FILE_ID.DIZ\r\n";
  return diz + "- Visit our BBS -\r\n\r\n\x1A";
}

struct Area {
  TempDir temp{"duv-getdiz"};
  // Initialised from temp, so it must stay declared after it.
  fs::path dir = temp.path();
  EditAreaState s;
  bool ok = false;
  Area() {
    for (const char* d : {"AREA", "TEMP", "SRC"}) fs::create_directories(dir / d);
    std::ofstream(dir / "SRC" / "FILE_ID.DIZ", std::ios::binary) << SampleDiz();
    std::ofstream(dir / "BADLINES.DUV", std::ios::binary) << "Visit our BBS\r\n";
    const std::string zip = "cd '" + (dir / "SRC").string() + "' && zip -q ../one.zip FILE_ID.DIZ";
    // A nonzero status, as when zip is not found, leaves ok false: the loop below then makes no
    // entries and the benchmark is skipped.
    ok = std::system(zip.c_str()) == 0;
    Settings st;
    st.TempPath = (dir / "TEMP").string() + "/";
    st.DUVPath = dir.string() + "/";
    st.ArchiverCount = 1;
    // With -o unzip overwrites a file left from the previous archive instead of stopping to ask.
    st.archivers[0] = {"ZIP", "unzip -o -qq -j -C ~p\\~f.~e", "zip -q -j ~p\\~f.~e"};
    g_settings = st;
    fs::current_path(dir);
    g_state.startDir = dir.string();
    g_state.comspec.clear();
    s.areaPath = (dir / "AREA").string();
    s.layout = FilesBbsLayout::FE;
    for (int i = 0; i < kFiles && ok; ++i) {
      auto e = std::make_unique<FileEntry>();
      // Dropping the leading 1 leaves four digits with zeros in front: i = 7 gives 10007, then
      // F0007.
      e->name = "F" + std::to_string(10000 + i).substr(1);
      e->extension = "ZIP";
      e->flags = kEntryTagged | kEntryPresent;
      fs::copy_file(dir / "one.zip", dir / "AREA" / (e->name + ".ZIP"));
      s.list.entries.push_back(std::move(e));
    }
    // The tag flags were set directly above, so the count has to be brought in step by hand.
    s.list.taggedCount = kFiles;
    plat::UseScriptedBackend();
    plat::EnterFullScreen();
  }
  ~Area() {
    std::error_code ec;
    fs::current_path("/", ec);  // the directory goes with temp
  }
};

// User plus system time. RUSAGE_CHILDREN covers children that have ended and been waited for, so a
// sample must be taken after the command returns.
double CpuSeconds(int who) {
  rusage u{};
  getrusage(who, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void BM_GetDescriptionsOf500TaggedZips(benchmark::State& state) {
  static Area area;
  if (!area.ok) {
    state.SkipWithError("zip/unzip are not installed");
    return;
  }
  const BulkCommand get{" Getting descriptions...", " Getting description...", true, false, GetDescription};
  double self = 0, children = 0, wall = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const double self0 = CpuSeconds(RUSAGE_SELF), children0 = CpuSeconds(RUSAGE_CHILDREN);
    RunBulkCommand(area.s, get);
    self += CpuSeconds(RUSAGE_SELF) - self0;
    children += CpuSeconds(RUSAGE_CHILDREN) - children0;
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  // The floor in the same run: the same member of the same 500 archives
  // taken with unzip in a shell loop.
  const std::string loop = "cd '" + area.s.areaPath +
                           "' && for f in *.ZIP; do unzip -p \"$f\" FILE_ID.DIZ >/dev/null; done";
  const auto f0 = std::chrono::steady_clock::now();
  for (int i = 0; i < 3; ++i) (void)!std::system(loop.c_str());
  const double floor = std::chrono::duration<double>(std::chrono::steady_clock::now() - f0).count() / 3;
  if (area.s.list[kFiles - 1].lines.size() != 12) state.SkipWithError("descriptions were not read");
  const double files = static_cast<double>(state.iterations()) * kFiles;
  state.counters["duv_cpu_us_per_file"] = self / files * 1e6;
  state.counters["archiver_cpu_us_per_file"] = children / files * 1e6;
  state.counters["wall_us_per_file"] = wall / files * 1e6;
  state.counters["shell_loop_us_per_file"] = floor / kFiles * 1e6;
  state.counters["ratio"] = floor > 0 ? (wall / static_cast<double>(state.iterations())) / floor : 0;
}

void BM_CleanOneDiz(benchmark::State& state) {
  const std::string diz = SampleDiz();
  const std::vector<std::string> bad = ParseBadLines("Visit our BBS\r\n");
  Settings st;
  st.FilterPCB = st.FilterANSI = st.FilterPipe = true;
  for (auto _ : state) benchmark::DoNotOptimize(DescriptionFromDiz(diz, bad, false, st));
}

constexpr int kChildren = 500;

void StartTrueWithRunChild() { benchmark::DoNotOptimize(plat::RunChild("/bin/true", {})); }

void StartTrueWithPosixSpawn() {
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t def, none;
  sigemptyset(&def);
  for (int sig : {SIGINT, SIGQUIT, SIGPIPE}) sigaddset(&def, sig);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &def);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  char program[] = "/bin/true";
  char* argv[] = {program, nullptr};
  pid_t pid = -1;
  int status = 0;
  if (::posix_spawn(&pid, program, nullptr, &attr, argv, environ) == 0) ::waitpid(pid, &status, 0);
  posix_spawnattr_destroy(&attr);
}

void BM_StartChild(benchmark::State& state) {
  plat::UseScriptedBackend();
  const auto start = state.range(0) == 0 ? StartTrueWithRunChild : StartTrueWithPosixSpawn;
  for (auto _ : state) start();
  state.SetItemsProcessed(state.iterations());
}

double SecondsFor(void (*start)()) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kChildren; ++i) start();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_StartChildRatio(benchmark::State& state) {
  plat::UseScriptedBackend();
  double ours = 0, peer = 0;
  for (auto _ : state) {
    ours += SecondsFor(StartTrueWithRunChild);
    peer += SecondsFor(StartTrueWithPosixSpawn);
  }
  const double children = static_cast<double>(state.iterations()) * kChildren;
  state.counters["run_child_us"] = ours / children * 1e6;
  state.counters["posix_spawn_us"] = peer / children * 1e6;
  state.counters["ratio"] = peer > 0 ? ours / peer : 0;
}

BENCHMARK(BM_StartChild)->Arg(0)->Arg(1)->Iterations(kChildren)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StartChildRatio)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetDescriptionsOf500TaggedZips)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CleanOneDiz)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
