// A logon with a long queue for one user: every record applied with the user
// record on disk, against the floor of what any safe run must do per record
// (an atomic replace of the user record, an appended log line, an fsync),
// measured in the same run. The time per record must not grow with the queue.
//
// System calls per record: strace -c -f build/gcc/uop_queue_bench
//   --benchmark_filter='Duvuop/1000/' (and 'Floor/1000/'), divided by 1000.
// Both do three fsyncs per record, so on a disk shared with other work the
// times follow its load; TMPDIR on a tmpfs leaves the work that is the
// program's own.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/binfield.h"
#include "common/reward_queue.h"
#include "duvuop/cli.h"
#include "duvuop/host.h"
#include "platform/dosfs.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

std::string UserImage() {
  std::string u(1000, '\0');
  PutZString(u, uop::kUserRecord.nameOffset, uop::kUserRecord.nameField, "John Doe");
  return u;
}

std::string Queue(int64_t records) {
  std::string q;
  for (int64_t i = 0; i < records; ++i)
    q += EncodeRewardRecord({"John Doe", "F" + std::to_string(i) + ".ZIP", kRewardCredits, 1024});
  return q;
}

void SetCounters(benchmark::State& state) {
  state.counters["per_record"] = benchmark::Counter(
      static_cast<double>(state.range(0)),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Duvuop(benchmark::State& state) {
  TempDir dir("uop-bench");
  fs::create_directories(dir / "ext");
  fs::create_directories(dir / "queue");
  Write(dir / "ext" / "DUVUOP.INI", "DUVPath=" + (dir / "queue").string() + "\r\n");
  const std::string queue = Queue(state.range(0));
  const std::vector<std::string> args = {"--user-record", (dir / "user.dat").string(),
                                         "--dir",         (dir / "ext").string(),
                                         "--log",         (dir / "board.log").string()};
  for (auto _ : state) {
    state.PauseTiming();
    Write(dir / "user.dat", UserImage());
    Write(dir / "queue" / "DUV.UOP", queue);
    fs::remove(dir / "board.log");
    state.ResumeTiming();
    std::ostringstream out, err;
    if (uop::RunDuvuop(args, out, err) != 0) state.SkipWithError(err.str().c_str());
  }
  const std::string user = FileBytes(dir / "user.dat");
  if (GetU32(user, uop::kUserRecord.creditsOffset) != static_cast<uint32_t>(state.range(0)))
    state.SkipWithError("not every record was applied");
  SetCounters(state);
}

// The floor: per record the user record replaced atomically and a log line
// appended and synced, through the same file layer.
void BM_Floor(benchmark::State& state) {
  TempDir dir("uop-floor");
  const std::string userPath = (dir / "user.dat").string();
  const std::string logPath = (dir / "board.log").string();
  for (auto _ : state) {
    state.PauseTiming();
    Write(userPath, UserImage());
    fs::remove(logPath);
    state.ResumeTiming();
    std::string user = UserImage();
    for (int64_t i = 0; i < state.range(0); ++i) {
      PutU32(user, uop::kUserRecord.creditsOffset, static_cast<uint32_t>(i + 1));
      plat::AtomicFile f;
      f.Begin(userPath);
      f.Write(user);
      f.Commit();
      plat::File log;
      if (!log.Open(logPath, plat::File::Mode::OpenOrCreate)) state.SkipWithError("cannot open the log");
      log.Seek(log.Size());
      log.Write("03-01-2027 12:00:00  DUVUOP : Reward credits (1024) for F" + std::to_string(i) + ".ZIP\r\n");
      log.Sync();
      log.Close();
    }
  }
  SetCounters(state);
}
// Floor and run side by side, so that both see the same load on the disk.
BENCHMARK(BM_Floor)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Duvuop)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Floor)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Duvuop)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
