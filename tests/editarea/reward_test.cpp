// U: the uploader from the upload log, and the rewards and punishments queued
// for that user.
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "common/reward_queue.h"
#include "common/settings.h"
#include "common/textutil.h"
#include "duv/editarea/commands.h"
#include "duv/editarea/upload_log.h"
#include "duv/filesbbs/entries.h"
#include "platform/console.h"
#include "platform/lockfile.h"
#include "tests/editarea/area_ops_fixture.h"
#include "tests/editarea/edit_area_fixture.h"
#include "tests/support/file_bytes.h"

namespace fs = std::filesystem;

namespace {

// An upload log line: the file in columns 30 to 41, the uploader from 47.
std::string LogLine(const std::string& file, const std::string& uploader) {
  // The 27 characters of the first part are padded to 29, the file name is padded to 12, and " 123
  // " fills columns 42 to 46.
  return PadRight("22-12-26 10:15:00 Upload #1", ' ', 29) + PadRight(file, ' ', 12) + " 123 " + uploader;
}

TEST(UploadLog, TheFirstLineWhoseNameColumnsMatchExactlyGivesTheUploader) {
  const std::string log = LogLine("OTHER.ZIP", "Someone") + "\r\n" + LogLine("A.ZIP", "First Uploader") +
                          "\r\n" + LogLine("A.ZIP", "Second Uploader") + "\r\n" + LogLine("LOWER.ZIP", "") +
                          "\r\n" + LogLine("LONG.TXT", std::string(300, 'x')) + "\r\n";
  EXPECT_EQ(UploadLogKey("A", "ZIP"), "A.ZIP       ");
  EXPECT_EQ(FindUploader(log, UploadLogKey("A", "ZIP")), "First Uploader");
  // A matching line without an uploader gives an empty name, which is not the same as no matching
  // line.
  EXPECT_EQ(FindUploader(log, UploadLogKey("LOWER", "ZIP")), "");
  EXPECT_EQ(FindUploader(log, UploadLogKey("lower", "zip")), std::nullopt);  // case counts
  EXPECT_EQ(FindUploader(log, UploadLogKey("MISSING", "ZIP")), std::nullopt);
  // 46 columns stand before the uploader, so 209 of the 300 x's are left.
  EXPECT_EQ(FindUploader(log, UploadLogKey("LONG", "TXT"))->size(), 255u - 46u);  // lines cut at 255
  // The name does start in column 30, but the line ends after 5 of the 12 name columns, and the
  // key with its padding needs them all.
  EXPECT_EQ(FindUploader(std::string(28, ' ') + " A.ZIP", UploadLogKey("A", "ZIP")), std::nullopt);
}

class Reward : public AreaOpsTest {
 protected:
  void SetUp() override {
    AreaOpsTest::SetUp();
    g_settings.UploadLog = (root / "UPLOAD.LOG").string();
    // The six defaults all differ, so the value in a record shows which one was taken.
    g_settings.DefaultRewardTime = 10;
    g_settings.DefaultPunishTime = 5;
    g_settings.DefaultRewardKBytes = 100;
    g_settings.DefaultPunishKBytes = 50;
    g_settings.DefaultRewardCredits = 3;
    g_settings.DefaultPunishCredits = 2;
    WriteFileBytes(root / "UPLOAD.LOG",
                   LogLine("A.ZIP", "John Uploader") + "\r\n" + LogLine("B.ZIP", "Bob @X4F\x1b[2J") + "\r\n");
    // The credit cases multiply this size of 1000 bytes.
    WriteFileBytes(area / "A.ZIP", std::string(1000, 'a'));
    Add("A", "ZIP", {"the file"});
  }
  // No queue file gives nullopt, so it can be told from a file that exists but is empty.
  std::optional<std::string> QueueBytes() const {
    if (!fs::exists(duvDir / "DUV.UOP")) return std::nullopt;
    return FileBytes(duvDir / "DUV.UOP");
  }
  void Run(const std::string& keys) {
    sb->Push(keys);
    try {
      // Caught here, a script that runs dry becomes a failure naming its keys, and the remaining
      // cases still run.
      RewardUploader(s);
    } catch (const plat::ScriptExhausted&) {
      ADD_FAILURE() << "the command wanted more keys than " << keys;
    }
    // Together with the catch above this fixes the exact number of keys, so a notice too many or
    // too few fails the test.
    EXPECT_TRUE(sb->keys.empty()) << "keys left over";
  }
};

TEST_F(Reward, EachChoiceQueuesItsRecordOrNothing) {
  struct Case {
    const char* keys;
    std::optional<std::pair<uint8_t, int32_t>> record;
  };
  // The number of ENTERs is part of what is expected. In "R T ENTER ENTER" the first accepts the
  // default of 10 and the second leaves the result notice. "R T '0' ENTER" has no second one
  // because nothing is queued or announced; so has "R C '1' ENTER", where 1000 times (1 - 1) is 0.
  const std::vector<Case> cases = {
      {"R M ENTER", {{kRewardMessage, 0}}},
      {"p m ENTER", {{kPunishMessage, 0}}},
      {"R T ENTER ENTER", {{kRewardTime, 10}}},
      {"P T '12' ENTER ENTER", {{kPunishTime, 12}}},
      {"R T '0' ENTER", std::nullopt},
      {"R T CTRL-Y ENTER", std::nullopt},  // empty reads as 0
      {"R K ENTER ENTER", {{kRewardKBytes, 100}}},
      {"P k ENTER ENTER", {{kPunishKBytes, 50}}},
      {"P K '0' ENTER", std::nullopt},
      {"R L '0' ENTER ENTER", {{kRewardLevel, 0}}},
      {"P L '65535' ENTER ENTER", {{kPunishLevel, 65535}}},
      {"R L ENTER", std::nullopt},
      {"R L '65536' ENTER ENTER", std::nullopt},      // refused with a message, never level 0
      {"R C ENTER ENTER", {{kRewardCredits, 2000}}},  // 1000 bytes times (3 - 1)
      {"P C ENTER ENTER", {{kPunishCredits, 2000}}},  // 1000 bytes times 2
      {"P C '1' ENTER ENTER", {{kPunishCredits, 1000}}},
      {"R C '1' ENTER", std::nullopt},
      {"R T ESC", std::nullopt},
      {"R ESC", std::nullopt},
      {"R ENTER", std::nullopt},
      {"ENTER", std::nullopt},
      {"ESC", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // The command adds to an existing queue, so the record of the case before would stand in front
    // of the one compared.
    fs::remove(duvDir / "DUV.UOP");
    Run(c.keys);
    if (c.record) {
      EXPECT_EQ(QueueBytes(),
                EncodeRewardRecord({"John Uploader", "A.ZIP", c.record->first, c.record->second}));
    } else {
      EXPECT_EQ(QueueBytes(), std::nullopt);
    }
  }
}

TEST_F(Reward, TheUploaderIsNamedAndTheResultShown) {
  Run("R M ENTER");
  EXPECT_EQ(ScreenRow(25).find("\xC4\xC4 John Uploader has been rewarded \xC4\xC4  Hit"), 0u);
  Run("P T ENTER ENTER");
  EXPECT_NE(ScreenRow(25).find(" John Uploader has been punished "), std::string::npos);
  ASSERT_EQ(ParseRewardQueue(*QueueBytes()).records.size(), 2u);

  // A name from the log is shown as it is: no colour code, no control character.
  WriteFileBytes(area / "B.ZIP", "b");
  // Count() is still 1 here, which is the index B gets when it is added on the next line.
  s.cursor.current = s.list.Count();
  Add("B", "ZIP");
  Run("ESC");
  // The ESC byte of the logged name comes out as "?", and "@X4F" stays as plain text.
  EXPECT_NE(ScreenRow(25).find("Uploaded by Bob @X4F?[2J.  "), std::string::npos) << ScreenRow(25);
}

TEST_F(Reward, NoLogOrNoLineForTheFileQueuesNothing) {
  // A blank setting and a path to a file that does not exist end in the same notice.
  for (const std::string& log : {std::string(), (root / "NONE.LOG").string()}) {
    g_settings.UploadLog = log;
    Run("ENTER");
    EXPECT_NE(ScreenRow(25).find("\xC4\xC4 No upload log found \xC4\xC4  Hit"), std::string::npos);
  }
  // With the log back in place, only the changed entry name can be the reason that no uploader is
  // found.
  g_settings.UploadLog = (root / "UPLOAD.LOG").string();
  s.list[0].name = "NOTLOGGD";
  Run("ENTER");
  EXPECT_NE(ScreenRow(25).find("\xC4\xC4 Uploader not found \xC4\xC4  Hit"), std::string::npos);
  EXPECT_EQ(QueueBytes(), std::nullopt);
}

TEST_F(Reward, CreditsThatWouldWrapAreRefused) {
  // 31457280 times 99 is 3114270720, which would wrap to -1180696576 in 32 bits. The file on the
  // disk has just 1000 bytes; the present flag keeps the size set here in use.
  s.list[0].size = 30 * 1024 * 1024;  // 30 MB times 99 is beyond 32 bits
  s.list[0].flags |= kEntryPresent;
  Run("P C '99' ENTER ENTER");
  EXPECT_EQ(QueueBytes(), std::nullopt);
  EXPECT_NE(ScreenRow(25).find("Too many credits (over 2147483647 bytes)!"), std::string::npos);
}

TEST_F(Reward, AQueueThatCannotBeWrittenIsAnErrorLineAndTheAreaStays) {
  // None of these directories exists, so the queue file cannot be created. The unsaved change and
  // the entry must outlast the error.
  g_settings.DUVPath = (root / "NO" / "SUCH" / "DIR").string() + "/";
  s.changed = true;
  Run("R M ENTER");
  EXPECT_NE(ScreenRow(25).find("\xC4\xC4 Cannot write DUV.UOP: nothing queued! \xC4\xC4  Hit"),
            std::string::npos);
  EXPECT_TRUE(s.changed);
  EXPECT_EQ(s.list.Count(), 1);

  g_settings.DUVPath = duvDir.string() + "/";
  // Stands in for the BBS and has to hold the lock until the command has given up.
  plat::LockFile bbs;
  ASSERT_EQ(bbs.TryLock(duvDir.string() + "/DUVUOP.LCK"), plat::LockState::Locked);
  const int64_t before = sb->clockMs;
  Run("R M ENTER");
  EXPECT_NE(ScreenRow(25).find("\xC4\xC4 DUV.UOP is in use by the BBS: nothing queued! \xC4\xC4  Hit"),
            std::string::npos);
  // The pauses lie between the attempts, so there is one fewer of them than attempts.
  EXPECT_GE(sb->clockMs - before,
            (kRewardLockAttempts - 1) * kRewardLockPauseMs);  // waited, on the virtual clock
  EXPECT_EQ(QueueBytes(), std::nullopt);
}

TEST_F(Reward, KillAfterPunishKillsTheTaggedEntriesWhateverThePunishment) {
  g_settings.KillAfterPunish = true;
  WriteFileBytes(area / "B.ZIP", "b");
  WriteFileBytes(area / "C.ZIP", "c");
  Add("B", "ZIP").flags |= kEntryTagged;
  Add("C", "ZIP");
  // The tag on B was set directly in its flags, so the count is brought in line by hand.
  s.list.taggedCount = 1;

  Run("R M ENTER");  // a reward: no kill question
  EXPECT_EQ(s.list.Count(), 3);

  Run("P ESC N");  // no punishment chosen: the kill question still comes
  EXPECT_NE(ScreenRow(25).find("Kill ALL tagged entries"), std::string::npos);
  EXPECT_EQ(s.list.Count(), 3);

  // Y kills the tagged B, not A, the current file being punished. The queue then holds two
  // records, from this run and the reward; the ESC run added none.
  Run("P M ENTER Y");
  EXPECT_EQ(ParseRewardQueue(*QueueBytes()).records.size(), 2u);
  EXPECT_FALSE(fs::exists(area / "B.ZIP"));
  EXPECT_TRUE(fs::exists(area / "A.ZIP"));
  EXPECT_EQ(s.list.Count(), 2);
  EXPECT_TRUE(s.changed);
}

// Goes through the key loop of the edit area, where the Reward tests call RewardUploader directly.
class RewardKey : public EditAreaTest {};

TEST_F(RewardKey, UInTheEditAreaQueuesForTheUploaderOfTheCurrentFile) {
  MakeArea({"FIRST.ZIP  one", "SECOND.ARJ two"});
  std::ofstream(fs::path(FileDir()) / "FIRST.ZIP") << "1";
  std::ofstream(fs::path(FileDir()) / "SECOND.ARJ") << "22";
  // Only the second file is in the log, so a U that took the first entry would find no uploader
  // and queue nothing.
  std::ofstream(dir / "UPLOAD.LOG") << LogLine("SECOND.ARJ", "Sue") << "\r\n";
  g_settings.UploadLog = (dir / "UPLOAD.LOG").string();
  g_settings.DUVPath = dir.string() + "/";
  ASSERT_FALSE(Run("DOWN U R M ENTER"));
  EXPECT_EQ(FileBytes(dir / "DUV.UOP"), EncodeRewardRecord({"Sue", "SECOND.ARJ", kRewardMessage, 0}));
}

}  // namespace
