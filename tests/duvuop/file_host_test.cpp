/*
 * Runs the real duvuop program as a child process on files in a temporary directory and checks its
 * exit code, its output and the files it leaves. The fixture writes the configuration, user
 * record, level table and one screen before each test. A test then fills the queue, calls Logon or
 * starts the program with its own arguments, and reads the results back. Since state lives in
 * files, a second Logon in the same test carries on from the first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/duvuop/run_program.h"
#include "tests/duvuop/uop_files.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

class FileHostRun : public ::testing::Test {
 protected:
  // John Doe starts at level 5 with 10 credits and 100 KBytes, the values the expected results
  // below are worked out from.
  void SetUp() override {
    fs::create_directories(dir / "ext");
    fs::create_directories(dir / "queue");
    fs::create_directories(dir / "screens");
    WriteFile(dir / "ext" / "DUVUOP.INI",
              "DUVPath=" + (dir / "queue").string() + "\r\nDUVTIMRE_min_x=4\r\nDUVTIMRE_min_y=5\r\n"
              "DUVTIMRE_min_col=30\r\n");
    WriteFile(dir / "user.dat", UserRecordImage("John Doe", 5, 10, 100));
    WriteFile(dir / "levels.dat", LevelEntry(5, "Guest") + LevelEntry(20, "Member"));
    WriteFile(dir / "screens" / "duvtimre.ans", "TIME SCREEN");
  }
  // Extra arguments go after the standard ones. The child's output lands in run.out and run.err,
  // which the next run overwrites.
  ProgramRun Logon(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--user-record", (dir / "user.dat").string(), "--levels",
                                     (dir / "levels.dat").string(), "--node", "2", "--dir",
                                     (dir / "ext").string(), "--screens", (dir / "screens").string(),
                                     "--log", (dir / "board.log").string(), "--time-file",
                                     (dir / "time.txt").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunDuvuopProgram(args, (dir / "run").string());
  }
  std::vector<RewardRecord> Queue() { return ParseRewardQueue(ReadFile(dir / "queue" / "DUV.UOP")).records; }
  TempDir dir{"duvuop-run"};
};

TEST_F(FileHostRun, ALogonAppliesTheUsersRecordsToTheFiles) {
  const RewardRecord ann{"Ann", "N.ZIP", kRewardMessage, 0};
  // Ann's record sits between John's, so the run has to take out records on both sides of it and
  // keep hers. The credit amount is given times 1024: 4 * 1024 takes off 4, leaving 10 - 4 = 6.
  WriteFile(dir / "queue" / "DUV.UOP", QueueBytes({{"John Doe", "A.ZIP", kRewardTime, 5}, ann,
                                                   {"John Doe", "B.ZIP", kRewardLevel, 20},
                                                   {"John Doe", "C.ZIP", kPunishCredits, 4 * 1024}}));
  const ProgramRun run = Logon();
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // ANSI cursor positions give the row first, so min_x=4 and min_y=5 become 5;4. Colour 30 is
  // decimal, 1E in hex: bright yellow (1;33) on blue (44). The file name has no keys in the INI
  // and comes out at 1;1 in black on black.
  EXPECT_NE(run.out.find("TIME SCREEN\x1b[1;1H\x1b[0;30;40mA.ZIP\x1b[5;4H\x1b[0;1;33;44m  5\t"),
            std::string::npos);
  EXPECT_NE(run.out.find("Membe"), std::string::npos);
  const std::string user = ReadFile(dir / "user.dat");
  EXPECT_EQ(UserLevel(user), 20);
  EXPECT_EQ(UserCredits(user), 6u);
  EXPECT_EQ(ReadFile(dir / "time.txt"), "5\n");
  const std::string log = ReadFile(dir / "board.log");
  EXPECT_NE(log.find("  DUVUOP : Reward time (5 minutes) for A.ZIP\r\n"), std::string::npos);
  EXPECT_NE(log.find("  DUVUOP : Punish credits (4) for C.ZIP\r\n"), std::string::npos);
  EXPECT_EQ(Queue(), std::vector<RewardRecord>{ann});
  EXPECT_EQ(fs::file_size(dir / "ext" / "DUVUOP.BCF"), 193u);
  // The suffix matches the --node 2 that Logon passes.
  EXPECT_FALSE(fs::exists(dir / "queue" / "DUVTMP.2"));
}

TEST_F(FileHostRun, HangingUpAfterARecordLeavesTheRestForTheNextLogon) {
  WriteFile(dir / "queue" / "DUV.UOP", QueueBytes({{"John Doe", "A.ZIP", kRewardTime, 5},
                                                   {"John Doe", "B.ZIP", kRewardTime, 7}}));
  // The carrier drops after one record, so A.ZIP's 5 minutes are applied and B.ZIP stays queued.
  // The exit code is still 0, as a hang-up is not an error.
  ProgramRun run = Logon({"--carrier-lost-after", "1"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadFile(dir / "time.txt"), "5\n");
  EXPECT_NE(ReadFile(dir / "board.log").find("DUVUOP : Carrier lost"), std::string::npos);
  EXPECT_EQ(Queue().size(), 1u);
  run = Logon();
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The time file adds up over runs: 5 from the first logon and 7 from the second.
  EXPECT_EQ(ReadFile(dir / "time.txt"), "12\n");
  EXPECT_TRUE(Queue().empty());
}

TEST_F(FileHostRun, ListShowsTheQueueAndAnIncompleteTail) {
  // Bob's record tests odd content: the escape byte in the file name must be listed as "?", so it
  // cannot act on the terminal, and action 12 is shown by number. The 4 bytes of "torn" are too
  // few for a record and are reported apart from the count of 2.
  WriteFile(dir / "queue" / "DUV.UOP",
            QueueBytes({{"Ann", "N.ZIP", kPunishKBytes, 300}, {"Bob", "\x1b[2J", 12, 1}}) + "torn");
  const ProgramRun run = RunDuvuopProgram({"--list", "--dir", (dir / "ext").string()}, (dir / "run").string());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("Ann                        N.ZIP         punish KBytes     300\n"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("Bob                        ?[2J          action 12         1\n"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("2 records in "), std::string::npos);
  EXPECT_NE(run.out.find("incomplete record of 4 bytes"), std::string::npos);
}

TEST_F(FileHostRun, BadCommandLinesAndConfigurationErrorsExitWithOne) {
  // In order: no arguments, an option without its value, a node that is not a number, an unknown
  // option, and a user record that does not exist.
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"--user-record"},
      {"--user-record", (dir / "user.dat").string(), "--node", "x"},
      {"--user-record", (dir / "user.dat").string(), "--bogus", "1"},
      {"--user-record", (dir / "missing.dat").string()},
  };
  for (const auto& args : bad) {
    const ProgramRun run = RunDuvuopProgram(args, (dir / "run").string());
    // back() on an empty vector is undefined, and the first case is empty.
    EXPECT_EQ(run.exitCode, 1) << (args.empty() ? "" : args.back());
    EXPECT_FALSE(run.err.empty());
  }
  fs::remove(dir / "ext" / "DUVUOP.INI");
  const ProgramRun run = Logon();
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(ReadFile(dir / "board.log").find("DUVUOP : DUVUOP.INI missing !"), std::string::npos);
}

}  // namespace
