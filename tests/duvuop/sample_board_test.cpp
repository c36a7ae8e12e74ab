// duvuop on a copy of the sample board, the round trip the README shows:
// rewards queued as DUV's U key queues them, listed, then applied to the
// uploader's user record with the board's level table and text screens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/reward_queue.h"
#include "tests/duvuop/run_program.h"
#include "tests/duvuop/uop_files.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

class SampleBoardUop : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path source(DUV_SAMPLE_BOARD);
    if (!fs::exists(source / "PB" / "MARY.DAT")) GTEST_SKIP() << "no sample board built";
    fs::copy(source, board, fs::copy_options::recursive);
    // The queue and DUVUOP.INI name C:\DUV\: drive C: is the board.
    setenv("DUV_DRIVE_C", board.c_str(), 1);
  }
  void TearDown() override { unsetenv("DUV_DRIVE_C"); }
  void Queue(const RewardRecord& r) {
    ASSERT_EQ(AppendRewardRecord("C:\\DUV\\", r, [](int) {}).result, AppendResult::Written);
  }
  ProgramRun Duvuop(const std::vector<std::string>& args) {
    return RunDuvuopProgram(args, (temp.path() / "run").string());
  }

  TempDir temp{"duvuop-sample"};
  fs::path board = temp.path() / "board";
};

TEST_F(SampleBoardUop, QueuedRewardsAreListedThenAppliedToTheUploader) {
  const fs::path pb = board / "PB";
  Queue({"Mary Uploader", "UNIVBE51.ZIP", kRewardKBytes, 100});
  Queue({"John Sysop", "DUVDOS10.ZIP", kRewardTime, 10});
  Queue({"Mary Uploader", "UNIVBE51.ZIP", kRewardLevel, 50});

  const ProgramRun list = Duvuop({"--list", "--dir", pb.string()});
  ASSERT_EQ(list.exitCode, 0) << list.err;
  EXPECT_NE(list.out.find("Mary Uploader              UNIVBE51.ZIP  reward KBytes     100\n"),
            std::string::npos)
      << list.out;
  EXPECT_NE(list.out.find("3 records in "), std::string::npos) << list.out;

  const std::string before = FileBytes(pb / "MARY.DAT");
  const ProgramRun logon = Duvuop({"--user-record", (pb / "MARY.DAT").string(), "--levels",
                                   (pb / "LEVELS.DAT").string(), "--dir", pb.string(), "--screens",
                                   (pb / "TEXT").string(), "--log", (pb / "DUVUOP.LOG").string()});
  ASSERT_EQ(logon.exitCode, 0) << logon.err;
  const std::string after = FileBytes(pb / "MARY.DAT");
  EXPECT_EQ(UserKBytes(after), UserKBytes(before) - 100);
  EXPECT_EQ(UserLevel(after), 50);
  // The board's screens, with the file name and the level's ID from its table
  // (cut to five characters, as the extension shows it).
  for (const char* text : {"Kilobytes for your upload", "A new level", "UNIVBE51.ZIP", "Trust"})
    EXPECT_NE(logon.out.find(text), std::string::npos) << text << "\n" << logon.out;
  const std::string log = FileBytes(pb / "DUVUOP.LOG");
  EXPECT_NE(log.find("DUVUOP : Reward KB (100) for UNIVBE51.ZIP"), std::string::npos) << log;
  EXPECT_NE(log.find("DUVUOP : Reward level (50) for UNIVBE51.ZIP"), std::string::npos) << log;
  // John's record waits for his logon.
  const std::vector<RewardRecord> left = ParseRewardQueue(FileBytes(board / "DUV" / "DUV.UOP")).records;
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].UserName, "John Sysop");
}

}  // namespace
