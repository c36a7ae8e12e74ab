/*
 * Runs the duvuop program against real files in a temporary directory and checks what it leaves
 * behind. The fixture lays out the configuration, user record, level table and screen; a test then
 * writes a reward queue, starts the program and reads back its exit code, output, log and files.
 * Two kinds of run are covered: a logon, which applies the queue to the user, and --list, which
 * prints it.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/duvuop/run_program.h"
#include "tests/duvuop/uop_files.h"
#include "tests/support/file_bytes.h"
#include "tests/support/program_output.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// The fixture object is made anew for each test, so changes to the user record, queue or time file
// carry over between runs inside one test but not from one test to the next.
class FileHostRun : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir / "ext");
    fs::create_directories(dir / "queue");
    fs::create_directories(dir / "screens");
    // Only the minutes field gets a position and colour here. The logon test depends on these
    // values: x 4 and y 5 become the cursor sequence 5;4, row first, and colour 30 is 0x1E, bright
    // yellow on blue, sent as 0;1;33;44.
    WriteFile(dir / "ext" / "DUVUOP.INI", "DUVPath=" + (dir / "queue").string() +
                                              "\r\nDUVTIMRE_min_x=4\r\nDUVTIMRE_min_y=5\r\n"
                                              "DUVTIMRE_min_col=30\r\n");
    // The name must match the queue records meant for this user. The level starts at 5 and the
    // credits at 10.
    WriteFile(dir / "user.dat", UserRecordImage("John Doe", 5, 10, 100));
    WriteFile(dir / "levels.dat", LevelEntry(5, "Guest") + LevelEntry(20, "Member"));
    WriteFile(dir / "screens" / "duvtimre.ans", "TIME SCREEN");
  }
  ProgramRun Logon(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--user-record", (dir / "user.dat").string(),
                                     "--levels",      (dir / "levels.dat").string(),
                                     "--node",        "2",
                                     "--dir",         (dir / "ext").string(),
                                     "--screens",     (dir / "screens").string(),
                                     "--log",         (dir / "board.log").string(),
                                     "--time-file",   (dir / "time.txt").string()};
    // Extra options go last so that a test can repeat one, such as --log, and have its value
    // replace the default above.
    args.insert(args.end(), extra.begin(), extra.end());
    return RunDuvuopProgram(args, (dir / "run").string());
  }
  std::vector<RewardRecord> Queue() { return ParseRewardQueue(FileBytes(dir / "queue" / "DUV.UOP")).records; }
  TempDir dir{"duvuop-run"};
};

TEST_F(FileHostRun, ALogonAppliesTheUsersRecordsToTheFiles) {
  // Belongs to another user and sits between John Doe's records, so the run has to take out
  // records on both sides of it and keep this one.
  const RewardRecord ann{"Ann", "N.ZIP", kRewardMessage, 0};
  // The credits amount is stored times 1024: 4 * 1024 is logged as 4 and brings the credits from
  // 10 down to 6.
  WriteFile(dir / "queue" / "DUV.UOP", QueueBytes({{"John Doe", "A.ZIP", kRewardTime, 5},
                                                   ann,
                                                   {"John Doe", "B.ZIP", kRewardLevel, 20},
                                                   {"John Doe", "C.ZIP", kPunishCredits, 4 * 1024}}));
  const ProgramRun run = Logon();
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Matched as one string, so the order counts too: the screen first, then the file name, then the
  // minutes. The file name has no keys in the INI file and comes out at 1;1 in black on black; the
  // minutes are padded to three places.
  EXPECT_NE(run.out.find("TIME SCREEN\x1b[1;1H\x1b[0;30;40mA.ZIP\x1b[5;4H\x1b[0;1;33;44m  5\t"),
            std::string::npos);
  EXPECT_NE(run.out.find("Membe"), std::string::npos);
  const std::string user = FileBytes(dir / "user.dat");
  EXPECT_EQ(UserLevel(user), 20);
  EXPECT_EQ(UserCredits(user), 6u);
  EXPECT_EQ(FileBytes(dir / "time.txt"), "5\n");
  const std::string log = FileBytes(dir / "board.log");
  EXPECT_NE(log.find("  DUVUOP : Reward time (5 minutes) for A.ZIP\r\n"), std::string::npos);
  EXPECT_NE(log.find("  DUVUOP : Punish credits (4) for C.ZIP\r\n"), std::string::npos);
  // John Doe's three records are used up, and Ann's is left unchanged.
  EXPECT_EQ(Queue(), std::vector<RewardRecord>{ann});
  EXPECT_EQ(fs::file_size(dir / "ext" / "DUVUOP.BCF"), 193u);
  // No working file may stay beside the queue; the 2 matches the node number that Logon passes.
  EXPECT_FALSE(fs::exists(dir / "queue" / "DUVTMP.2"));
}

// The time file adds up over both runs: 5 after the first, then 5 + 7 = 12. Had the first record
// stayed in the queue, the second logon would have applied it again and given 17.
TEST_F(FileHostRun, HangingUpAfterARecordLeavesTheRestForTheNextLogon) {
  WriteFile(dir / "queue" / "DUV.UOP",
            QueueBytes({{"John Doe", "A.ZIP", kRewardTime, 5}, {"John Doe", "B.ZIP", kRewardTime, 7}}));
  // The carrier drops after one record, yet the program still ends with exit code 0.
  ProgramRun run = Logon({"--carrier-lost-after", "1"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(FileBytes(dir / "time.txt"), "5\n");
  EXPECT_NE(FileBytes(dir / "board.log").find("DUVUOP : Carrier lost"), std::string::npos);
  EXPECT_EQ(Queue().size(), 1u);
  run = Logon();
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(FileBytes(dir / "time.txt"), "12\n");
  EXPECT_TRUE(Queue().empty());
}

TEST_F(FileHostRun, ListShowsTheQueueAndAnIncompleteTail) {
  // Ann's KBytes amount is listed as stored, without the division by 1024 that credits get. Bob's
  // record has a file name holding a clear-screen sequence and an action with no name, which must
  // show as ?[2J and action 12. The four bytes of "torn" are reported separately and left out of
  // the count of 2.
  WriteFile(dir / "queue" / "DUV.UOP",
            QueueBytes({{"Ann", "N.ZIP", kPunishKBytes, 300}, {"Bob", "\x1b[2J", 12, 1}}) + "torn");
  const ProgramRun run = RunDuvuopProgram({"--list", "--dir", (dir / "ext").string()},
                                          (dir / "run").string());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("Ann                        N.ZIP         punish KBytes     300\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("Bob                        ?[2J          action 12         1\n"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("2 records in "), std::string::npos);
  EXPECT_NE(run.out.find("incomplete record of 4 bytes"), std::string::npos);
}

// --log takes what DUV's own LogFile takes: /dev/null, a character device, a
// FIFO with a reader; a FIFO without one never blocks the logon.
TEST_F(FileHostRun, TheLogMayBeADeviceOrAFifo) {
  const fs::path fifo = dir / "log.fifo", lonely = dir / "lonely.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(lonely.c_str(), 0600), 0);
  // Opened before the program runs, since the FIFO must have a reader by then. O_NONBLOCK lets
  // this open return without waiting for a writer, and holding the descriptor keeps the written
  // log lines in the pipe until they are read below.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  for (const fs::path& log : {fs::path("/dev/null"), fs::path("/dev/zero"), fifo}) {
    SCOPED_TRACE(log);
    // Written again for each log target, because every logon uses up the record.
    WriteFile(dir / "queue" / "DUV.UOP", QueueBytes({{"John Doe", "A.ZIP", kRewardTime, 5}}));
    const ProgramRun run = Logon({"--log", log.string()});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
  }
  char buf[4096];
  // The program has already ended, so its output is waiting in the pipe; if it wrote nothing, the
  // read returns at once instead of hanging the test.
  const ssize_t n = read(reader, buf, sizeof buf);
  close(reader);
  // Also guards the cast below: a failed read gives -1, which would turn into a huge length.
  ASSERT_GT(n, 0);
  EXPECT_NE(std::string(buf, static_cast<size_t>(n)).find("DUVUOP : Reward time (5 minutes) for A.ZIP\r\n"),
            std::string::npos);

  WriteFile(dir / "queue" / "DUV.UOP", QueueBytes({{"John Doe", "B.ZIP", kRewardTime, 5}}));
  const ProgramRun run = Logon({"--log", lonely.string()});
  EXPECT_EQ(run.exitCode, 0);
  // A log that cannot be opened is only a warning on the error output that names the path; the
  // exit code stays 0.
  EXPECT_NE(run.err.find(lonely.string()), std::string::npos) << run.err;
  EXPECT_TRUE(Queue().empty());  // the record was applied all the same
}

// --list says what a queue that is no file is, and shows the path from
// DUVUOP.INI without its control bytes.
TEST_F(FileHostRun, ListNamesAQueueThatIsNoFile) {
  // The hex escape ends at the u, which is no hex digit, so the name holds the single byte 1
  // between q and ueue.
  const fs::path queue = dir / "q\x01ueue";
  fs::create_directories(queue);
  WriteFile(dir / "ext" / "DUVUOP.INI", "DUVPath=" + queue.string() + "\r\n");
  ASSERT_EQ(mkfifo((queue / "DUV.UOP").c_str(), 0600), 0);
  ProgramRun run = RunDuvuopProgram({"--list", "--dir", (dir / "ext").string()}, (dir / "run").string());
  EXPECT_NE(run.out.find("q?ueue"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("not a regular file"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find('\x01'), std::string::npos);
  EXPECT_EQ(run.out.find("does not exist"), std::string::npos) << run.out;
  // With the FIFO gone but its directory still there, the message has to change from "not a
  // regular file" to "does not exist".
  fs::remove(queue / "DUV.UOP");
  run = RunDuvuopProgram({"--list", "--dir", (dir / "ext").string()}, (dir / "run").string());
  EXPECT_NE(run.out.find("q?ueue"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("does not exist"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find('\x01'), std::string::npos);
}

TEST_F(FileHostRun, BadCommandLinesAndConfigurationErrorsExitWithOne) {
  // In turn: no arguments, an option without its value, a node that is not a number, and a user
  // record file that does not exist.
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"--user-record"},
      {"--user-record", (dir / "user.dat").string(), "--node", "x"},
      {"--user-record", (dir / "missing.dat").string()},
  };
  for (const auto& args : bad) {
    const ProgramRun run = RunDuvuopProgram(args, (dir / "run").string());
    // The first case has no arguments, and back() on an empty vector is undefined.
    EXPECT_EQ(run.exitCode, 1) << (args.empty() ? "" : args.back());
    EXPECT_FALSE(run.err.empty());
  }
  // Here the command line is good and the configuration is at fault, so the message is looked for
  // in the log.
  fs::remove(dir / "ext" / "DUVUOP.INI");
  const ProgramRun run = Logon();
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(FileBytes(dir / "board.log").find("DUVUOP : DUVUOP.INI missing !"), std::string::npos);
}

// --help and --version answer alone; an unknown option is a usage error (2)
// that applies nothing.
TEST_F(FileHostRun, OptionsAndUnknownOptions) {
  const std::string user = (dir / "user.dat").string(), ext = (dir / "ext").string();
  // Each case gives the arguments, exit code, expected output and expected error text. Only an
  // unknown option gives 2; a value on --help or a stray argument gives 1. --help also wins when
  // the other options would make a full logon.
  const ProgramCase cases[] = {
      {{"--help"}, 0, "Usage: duvuop --user-record FILE", ""},
      {{"-h"}, 0, "Usage: duvuop --user-record FILE", ""},
      {{"--version"}, 0, "duvuop 1.2\n", ""},
      {{"--user-record", user, "--dir", ext, "--help"}, 0, "Usage: duvuop", ""},
      {{"--user-record", user, "--dir", ext, "--bogus", "1"}, 2, "", "duvuop: unknown option --bogus\nUsage:"},
      {{"--user-record", user, "--dir", ext, "-x"}, 2, "", "duvuop: unknown option -x\nUsage:"},
      {{"--list", "--help=1"}, 1, "", "duvuop: option --help takes no value\nUsage:"},
      {{"--user-record", user, "--dir", ext, "stray"}, 1, "", "duvuop: unexpected argument stray\n"},
  };
  // The record is for the user in user.dat, so a run that wrongly went on to a logon would use it
  // up and change the queue bytes compared below.
  WriteFile(dir / "queue" / "DUV.UOP", QueueBytes({{"John Doe", "A.ZIP", kRewardTime, 30}}));
  const std::string queue = FileBytes(dir / "queue" / "DUV.UOP");
  for (const ProgramCase& c : cases) {
    SCOPED_TRACE(c.args.back());
    const ProgramRun run = RunDuvuopProgram(c.args, (dir / "run").string());
    EXPECT_EQ(run.exitCode, c.code);
    ExpectProgramOutput(run.out, run.err, c.out, c.err);
    EXPECT_EQ(FileBytes(dir / "queue" / "DUV.UOP"), queue);  // nothing applied
  }
}

}  // namespace
