// Several processes append through DUV's writer while two nodes log their
// users on again and again: at the end every record has been applied exactly
// once or is still queued, in the order it was appended.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "common/reward_queue.h"
#include "platform/lockfile.h"
#include "tests/duvuop/run_program.h"
#include "tests/duvuop/uop_files.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr int kAppenders = 4;
constexpr int kRecordsEach = 40;
const std::vector<std::string> kUsers = {"User A", "User B", "User C"};  // C never logs on
constexpr int32_t kStartKBytes = 1000000;

int32_t Id(int appender, int seq) { return (appender + 1) * 1000 + seq; }

pid_t Spawn(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Amounts of the records applied, in the order the node's log shows them.
std::vector<int32_t> Applied(const std::string& log) {
  std::vector<int32_t> ids;
  static const std::regex line("DUVUOP : Reward KB \\((\\d+)\\) for ");
  for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
    ids.push_back(std::stoi((*it)[1].str()));
  return ids;
}

TEST(QueueStress, EveryRecordIsAppliedOnceOrStillQueuedInOrder) {
  TempDir dir{"duvuop-stress"};
  const std::string duvPath = (dir / "queue").string() + "/";
  fs::create_directories(dir / "queue");
  fs::create_directories(dir / "ext");
  WriteFile(dir / "ext" / "DUVUOP.INI", "DUVPath=" + (dir / "queue").string() + "\r\n");
  for (int node = 1; node <= 2; ++node)
    WriteFile(dir / ("user" + std::to_string(node)), UserRecordImage(kUsers[node - 1], 10, 0, kStartKBytes));
  // Compile the configuration once, so the nodes only read it.
  ASSERT_EQ(RunDuvuopProgram({"--list", "--dir", (dir / "ext").string()}, (dir / "list").string()).exitCode,
            0);

  std::vector<pid_t> appenders;
  for (int p = 0; p < kAppenders; ++p) {
    appenders.push_back(Spawn([&, p] {
      for (int seq = 0; seq < kRecordsEach; ++seq) {
        const RewardRecord r{kUsers[static_cast<size_t>(seq + p) % kUsers.size()],
                             "P" + std::to_string(p) + "S" + std::to_string(seq) + ".ZIP", kRewardKBytes,
                             Id(p, seq)};
        if (AppendRewardRecord(duvPath, r, plat::SleepMs).result != AppendResult::Written) return 1;
      }
      return 0;
    }));
  }
  const fs::path done = dir / "appenders-done";
  std::vector<pid_t> nodes;
  for (int node = 1; node <= 2; ++node) {
    nodes.push_back(Spawn([&, node] {
      const std::string n = std::to_string(node);
      // Log on until the appenders are done, then once more for the last ones.
      for (int run = 0; run < 2000; ++run) {
        const bool last = fs::exists(done);
        const ProgramRun r = RunDuvuopProgram(
            {"--user-record", (dir / ("user" + n)).string(), "--node", n, "--dir", (dir / "ext").string(),
             "--log", (dir / ("log" + n)).string()},
            (dir / ("node" + n)).string());
        if (r.exitCode != 0) return 1;
        if (last) return 0;
      }
      return 2;
    }));
  }
  for (pid_t pid : appenders) EXPECT_EQ(Wait(pid), 0);
  WriteFile(done, "");
  for (pid_t pid : nodes) EXPECT_EQ(Wait(pid), 0);

  const RewardQueue left = ParseRewardQueue(FileBytes(dir / "queue" / "DUV.UOP"));
  EXPECT_EQ(left.partialBytes, 0u);
  for (size_t u = 0; u < kUsers.size(); ++u) {
    SCOPED_TRACE(kUsers[u]);
    std::vector<int32_t> seen;
    if (u < 2) {
      seen = Applied(FileBytes(dir / ("log" + std::to_string(u + 1))));
      int64_t sum = 0;
      for (int32_t id : seen) sum += id;
      EXPECT_EQ(UserKBytes(FileBytes(dir / ("user" + std::to_string(u + 1)))), kStartKBytes - sum);
    }
    for (const RewardRecord& r : left.records)
      if (r.UserName == kUsers[u]) seen.push_back(r.Amount);
    // Applied first, then still queued: per appender that is the append order.
    std::vector<int32_t> expected;
    for (int p = 0; p < kAppenders; ++p) {
      std::vector<int32_t> mine, wanted;
      for (int32_t id : seen)
        if (id / 1000 == p + 1) mine.push_back(id);
      for (int seq = 0; seq < kRecordsEach; ++seq)
        if (static_cast<size_t>(seq + p) % kUsers.size() == u) wanted.push_back(Id(p, seq));
      EXPECT_EQ(mine, wanted) << "appender " << p;
      expected.insert(expected.end(), wanted.begin(), wanted.end());
    }
    EXPECT_EQ(seen.size(), expected.size());
  }
  EXPECT_FALSE(fs::exists(dir / "queue" / "DUVTMP.1"));
  EXPECT_FALSE(fs::exists(dir / "queue" / "DUVTMP.2"));
}

}  // namespace
