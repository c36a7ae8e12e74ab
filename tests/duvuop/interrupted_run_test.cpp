// Runs of the duvuop program that end before their time (SIGKILL at every
// step of the file layer, SIGTERM at random moments, a full file system):
// the run after them leaves the user's record, the time file and the queue
// exactly as one run that was never disturbed, and no journal or temporary.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/reward_queue.h"
#include "duvuop/cli.h"
#include "tests/duvuop/run_program.h"
#include "tests/duvuop/uop_files.h"
#include "tests/support/file_bytes.h"
#include "tests/support/kill_points.h"
#include "tests/support/small_tmpfs.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

const RewardRecord kAnn{"Ann", "N.ZIP", kRewardMessage, 0}, kBob{"Bob", "B.ZIP", kPunishKBytes, 7};
const std::vector<RewardRecord> kOne = {{"John Doe", "F0.ZIP", kRewardCredits, 1024}};
const std::vector<RewardRecord> kFive = {{"John Doe", "F0.ZIP", kRewardCredits, 5 * 1024},
                                         {"John Doe", "F1.ZIP", kPunishKBytes, 300},
                                         {"John Doe", "F2.ZIP", kRewardTime, 15},
                                         {"John Doe", "F3.ZIP", kRewardLevel, 20},
                                         {"John Doe", "F4.ZIP", kPunishCredits, 2 * 1024}};

// John's records with Ann's and Bob's between them.
std::vector<RewardRecord> QueueOf(const std::vector<RewardRecord>& johns) {
  std::vector<RewardRecord> q = {kAnn};
  for (const RewardRecord& r : johns) {
    q.push_back(r);
    q.push_back(kBob);
  }
  return q;
}

// A board in a directory: DUVPath in queue/, the user record in user/, the
// time file in time/ (each may be another file system), the log beside them.
class Board {
 public:
  struct Dirs {
    fs::path user, time, queue;  // empty: under the root
  };
  explicit Board(const fs::path& root, const Dirs& d = {})
      : root_(root),
        user_(d.user.empty() ? root / "user" : d.user),
        time_(d.time.empty() ? root / "time" : d.time),
        queue_(d.queue.empty() ? root / "queue" : d.queue) {
    fs::create_directories(root_ / "ext");
    for (const fs::path& p : {user_, time_, queue_}) fs::create_directories(p);
    WriteFile(root_ / "ext" / "DUVUOP.INI", "DUVPath=" + queue_.string() + "\r\n");
  }
  void Reset(const std::vector<RewardRecord>& queue) {
    WriteFile(user_ / "user.dat", UserRecordImage("John Doe", 5, 10, 1000));
    WriteFile(time_ / "time.txt", "30\n");
    WriteFile(queue_ / "DUV.UOP", QueueBytes(queue));
  }
  std::vector<std::string> Args() const {
    return {"--user-record", (user_ / "user.dat").string(), "--node", "1",
            "--dir",         (root_ / "ext").string(),      "--log",  (root_ / "board.log").string(),
            "--time-file",   (time_ / "time.txt").string()};
  }
  ProgramRun Logon() const { return RunDuvuopProgram(Args(), (root_ / "run").string()); }
  // What the sysop cares about after the runs.
  struct Outcome {
    std::string user, time;
    std::vector<RewardRecord> queue;
    bool operator==(const Outcome&) const = default;
  };
  Outcome Now() const {
    return {FileBytes(user_ / "user.dat"), FileBytes(time_ / "time.txt"),
            ParseRewardQueue(FileBytes(queue_ / "DUV.UOP")).records};
  }
  // Journal and temporaries of the node, and hidden temporaries of the files.
  std::vector<std::string> LeftOver() const {
    std::vector<std::string> left;
    for (const fs::path& d : {user_, time_, queue_})
      for (const auto& e : fs::directory_iterator(d)) {
        const std::string name = e.path().filename().string();
        if (name[0] == '.' || name == "DUVUOP.1" || name == "DUVTMP.1" || name == "DUVRET.1" ||
            name == "DUVJNL.1")
          left.push_back(name);
      }
    return left;
  }
  std::string Log() const { return FileBytes(root_ / "board.log"); }
  // A killed run's temporaries are taken for a live writer's until they are
  // older than the next run (its start, to the second): they are, by then,
  // on a board.
  void AgeFiles() const {
    for (const fs::path& d : {user_, time_, queue_})
      for (const auto& e : fs::directory_iterator(d))
        fs::last_write_time(e.path(), fs::file_time_type::clock::now() - std::chrono::hours(1));
  }

 private:
  fs::path root_, user_, time_, queue_;
};

// The outcome of one run that nothing disturbed.
Board::Outcome Undisturbed(const std::vector<RewardRecord>& queue) {
  TempDir dir{"duvuop-calm"};
  Board b(dir.path());
  b.Reset(queue);
  EXPECT_EQ(b.Logon().exitCode, 0);
  return b.Now();
}

TEST(InterruptedRun, KilledAtEveryFileStepTheNextRunEndsAsAnUndisturbedOne) {
  struct Case {
    const std::vector<RewardRecord>* johns;
    std::vector<std::string> extra;  // for the run that is killed
  };
  // The last one hangs up after two records and hands the rest back.
  const std::vector<Case> cases = {{&kOne, {}}, {&kFive, {}}, {&kFive, {"--carrier-lost-after", "2"}}};
  for (const Case& c : cases) {
    const std::vector<RewardRecord>* johns = c.johns;
    SCOPED_TRACE(std::to_string(johns->size()) + " records" + (c.extra.empty() ? "" : ", hanging up"));
    const std::vector<RewardRecord> queue = QueueOf(*johns);
    const Board::Outcome expected = Undisturbed(queue);
    std::vector<RewardRecord> others = queue;
    std::erase_if(others, [](const RewardRecord& r) { return r.UserName == "John Doe"; });
    ASSERT_EQ(expected.queue, others);
    TempDir dir{"duvuop-kill"};
    Board b(dir.path());
    b.Reset(queue);
    std::vector<std::string> args = b.Args();
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const int points = ForEachKillPoint(
        [&] {
          std::ostringstream out, err;
          if (uop::RunDuvuop(args, out, err) != 0) throw std::runtime_error(err.str());
        },
        [&](int n) {
          SCOPED_TRACE("killed at step " + std::to_string(n));
          b.AgeFiles();
          const ProgramRun run = b.Logon();
          EXPECT_EQ(run.exitCode, 0) << run.err;
          EXPECT_EQ(b.Now(), expected);
          EXPECT_EQ(b.LeftOver(), std::vector<std::string>{});
          b.Reset(queue);
        });
    // Each record has its steps: the user record, the log, the mark.
    EXPECT_GT(points, static_cast<int>(3 * johns->size()));
  }
}

TEST(InterruptedRun, StoppedBySigtermAtRandomMomentsTheNextRunEndsAsAnUndisturbedOne) {
  const std::vector<RewardRecord> queue = QueueOf(kFive);
  const Board::Outcome expected = Undisturbed(queue);
  TempDir dir{"duvuop-term"};
  Board b(dir.path());
  b.Reset(queue);
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_EQ(b.Logon().exitCode, 0);
  const auto runTime = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - t0);
  std::mt19937 rng(23);
  std::uniform_int_distribution<int64_t> moment(0, runTime.count());
  int stopped = 0;
  for (int i = 0; i < 40; ++i) {
    b.Reset(queue);
    const int64_t at = moment(rng);
    SCOPED_TRACE("SIGTERM after " + std::to_string(at) + " us");
    const pid_t pid = StartDuvuopProgram(b.Args(), (dir / "term").string());
    ASSERT_GT(pid, 0);
    usleep(static_cast<useconds_t>(at));
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Before the handler is in place the signal ends the program at once;
    // after it, the run stops between records and says so.
    EXPECT_TRUE(WIFEXITED(status) ? WEXITSTATUS(status) == 0 : WTERMSIG(status) == SIGTERM);
    stopped += b.Log().find("DUVUOP : Stopped") != std::string::npos;
    fs::remove(dir / "board.log");
    const ProgramRun run = b.Logon();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(b.Now(), expected);
    EXPECT_EQ(b.LeftOver(), std::vector<std::string>{});
  }
  RecordProperty("stopped_runs", stopped);
}

// A small tmpfs for the file under test, filled to the last block; unmounted
// however the test ends.
class FullDisk {
 public:
  explicit FullDisk(const fs::path& where) : where_(where), tmpfs_(where, "256k") {}
  bool Mounted() const { return tmpfs_.Mounted(); }
  // Everything but freeBlocks blocks of 4 KiB.
  void Fill(int freeBlocks) {
    const fs::path filler = where_ / "filler";
    {
      std::ofstream f(filler, std::ios::binary);
      const std::string block(4096, 'x');
      while (f.write(block.data(), block.size()) && f.flush()) {
      }
    }
    const auto size = fs::file_size(filler) / 4096 * 4096;
    fs::resize_file(filler, size - std::min<uintmax_t>(size, 4096u * static_cast<unsigned>(freeBlocks)));
  }
  void Free() { fs::remove(where_ / "filler"); }

 private:
  fs::path where_;
  SmallTmpfs tmpfs_;
};

TEST(InterruptedRun, AFullFileSystemLosesNoRecordAndTheNextRunAppliesEachOnce) {
  const std::vector<RewardRecord> queue = QueueOf(kFive);
  const Board::Outcome expected = Undisturbed(queue);
  struct Case {
    const char* what;
    std::string line;
    int appliedBefore;  // records applied before the failure
    int freeBlocks;
  };
  const std::vector<Case> cases = {
      {"user record", "DUVUOP : Cannot write the user record, left for the next logon", 0, 0},
      {"time file", "DUVUOP : Cannot write the time file, left for the next logon", 2, 0},
      {"journal", "DUVUOP : Cannot write DUVUOP.1, left for the next logon", 0, 1},
      {"queue", "DUVUOP : Cannot write DUV.UOP, left for the next logon", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir{"duvuop-full"};
    const fs::path small = dir / "small";
    FullDisk disk(small);
    if (!disk.Mounted()) GTEST_SKIP() << "needs root to mount a tmpfs";
    const std::string what = c.what;
    Board b(dir.path(), {what == "user record" ? small : fs::path(), what == "time file" ? small : fs::path(),
                         what == "journal" || what == "queue" ? small : fs::path()});
    b.Reset(queue);
    disk.Fill(c.freeBlocks);
    ProgramRun run = b.Logon();
    EXPECT_EQ(run.exitCode, 3) << run.err;
    const std::string log = b.Log();
    EXPECT_NE(log.find(c.line), std::string::npos) << log;
    int applied = 0;
    for (size_t at = log.find(" for F"); at != std::string::npos; at = log.find(" for F", at + 1)) ++applied;
    EXPECT_EQ(applied, c.appliedBefore) << log;
    disk.Free();
    run = b.Logon();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(b.Now(), expected);
    EXPECT_EQ(b.LeftOver(), std::vector<std::string>{});
  }
}

}  // namespace
