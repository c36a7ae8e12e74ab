/*
 * Checks the reward queue, a file of fixed 54-byte records, from the layout of one record up to
 * appending under a lock. Encoding and decoding are tested on strings first, then parsing of
 * several records, and the append tests use both to build and read the file DUV.UOP. Appending
 * takes the lock file DUVUOP.LCK, waits a limited time if it is held, and reports each outcome as
 * a result.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/reward_queue.h"
#include "platform/lockfile.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

// The name has 36 bytes but at most 25 are used, with zeros after them. The file name has 12 bytes
// from offset 36 and a zero at 48, the action is at 49 and the amount at 50. The amount -2 is
// stored as FE FF FF FF.
TEST(RewardRecordLayout, FieldsAtTheirOffsetsLittleEndian) {
  const std::string rec = EncodeRewardRecord(
      {"A Very Long Uploader Name Beyond Limit", "LONGNAME.ZIPX", kPunishCredits, -2});
  ASSERT_EQ(rec.size(), 54u);
  EXPECT_EQ(rec.substr(0, 25), "A Very Long Uploader Name");
  EXPECT_EQ(rec.substr(25, 11), std::string(11, '\0'));
  EXPECT_EQ(rec.substr(36, 12), "LONGNAME.ZIP");
  EXPECT_EQ(rec[48], '\0');
  EXPECT_EQ(rec[49], 9);
  EXPECT_EQ(rec.substr(50, 4), "\xFE\xFF\xFF\xFF");

  const std::string small = EncodeRewardRecord({"Bo", "A.B", kRewardTime, 0x01020304});
  EXPECT_EQ(small.substr(50, 4), "\x04\x03\x02\x01");
  EXPECT_EQ(DecodeRewardRecord(small), (RewardRecord{"Bo", "A.B", kRewardTime, 0x01020304}));
}

// With no zero byte anywhere, a reader that looked only for the terminator would run on into the
// following fields.
TEST(RewardRecordLayout, UnterminatedFieldsAreCutToTheirMaximum) {
  std::string rec(54, 'X');
  rec[49] = 3;
  const RewardRecord r = DecodeRewardRecord(rec);
  EXPECT_EQ(r.UserName, std::string(25, 'X'));
  EXPECT_EQ(r.FileName, std::string(12, 'X'));
  EXPECT_EQ(r.Action, 3);
}

// The input is 54 + 54 + 20 bytes: two whole records, and a tail that is counted but not decoded.
TEST(RewardQueueParse, WholeRecordsInOrderAndTheIncompleteTailCounted) {
  const std::string a = EncodeRewardRecord({"Ann", "A.ZIP", kRewardMessage, 0});
  const std::string b = EncodeRewardRecord({"Bob", "B.ZIP", kPunishTime, 5});
  const RewardQueue q = ParseRewardQueue(a + b + b.substr(0, 20));
  ASSERT_EQ(q.records.size(), 2u);
  EXPECT_EQ(q.records[0].UserName, "Ann");
  EXPECT_EQ(q.records[1].Amount, 5);
  EXPECT_EQ(q.partialBytes, 20u);
  EXPECT_TRUE(ParseRewardQueue("").records.empty());
}

class RewardAppend : public ::testing::Test {
 protected:
  // The trailing slash is required, because file names are appended directly to this path.
  std::string DuvPath() const { return dir.path().string() + "/"; }
  AppendOutcome Append(const RewardRecord& r) {
    // Adds up the requested pauses instead of sleeping, so the busy case runs without delay and
    // its waiting time can be checked.
    return AppendRewardRecord(DuvPath(), r, [this](int ms) { paused += ms; });
  }
  TempDir dir{"reward-queue"};
  int paused = 0;
};

// The first two records are equal on purpose: the queue must keep duplicates. With the lock free
// there is no pause.
TEST_F(RewardAppend, CreatesThenAppendsInOrderWithoutTruncating) {
  const RewardRecord a{"Ann", "A.ZIP", kRewardKBytes, 100};
  const RewardRecord b{"Ann", "A.ZIP", kRewardKBytes, 100};
  const RewardRecord c{"Cid", "C.ARJ", kPunishLevel, 5};
  ASSERT_EQ(Append(a).result, AppendResult::Written);
  EXPECT_EQ(std::filesystem::file_size(dir / "DUV.UOP"), 54u);
  ASSERT_EQ(Append(b).result, AppendResult::Written);
  ASSERT_EQ(Append(c).result, AppendResult::Written);
  const RewardQueue q = ParseRewardQueue(FileBytes(dir / "DUV.UOP"));
  EXPECT_EQ(q.records, (std::vector<RewardRecord>{a, b, c}));
  EXPECT_EQ(q.partialBytes, 0u);
  EXPECT_EQ(paused, 0);
}

// The 13 stray bytes after the first record are overwritten, so the new record starts at offset 54
// and later ones stay aligned.
TEST_F(RewardAppend, AnIncompleteTailIsReplacedByTheNewRecord) {
  const std::string first = EncodeRewardRecord({"Ann", "A.ZIP", kRewardMessage, 0});
  std::ofstream(dir / "DUV.UOP", std::ios::binary) << first << "half a record";
  const RewardRecord r{"Bob", "B.ZIP", kPunishMessage, 0};
  ASSERT_EQ(Append(r).result, AppendResult::Written);
  EXPECT_EQ(FileBytes(dir / "DUV.UOP"), first + EncodeRewardRecord(r));
}

TEST_F(RewardAppend, BusyLockWaitsBoundedThenLeavesTheQueueAlone) {
  std::ofstream(dir / "DUV.UOP", std::ios::binary) << EncodeRewardRecord({"Ann", "A", 0, 0});
  plat::LockFile holder;
  ASSERT_EQ(holder.TryLock(DuvPath() + "DUVUOP.LCK"), plat::LockState::Locked);
  EXPECT_EQ(Append({"Bob", "B", 1, 0}).result, AppendResult::LockBusy);
  // A pause falls between attempts and not after the last one, hence one fewer than the attempts.
  EXPECT_EQ(paused, (kRewardLockAttempts - 1) * kRewardLockPauseMs);
  EXPECT_EQ(std::filesystem::file_size(dir / "DUV.UOP"), 54u);
  holder.Unlock();
  // The same append succeeds once the lock is released, so the busy result leaves nothing behind
  // that blocks it.
  EXPECT_EQ(Append({"Bob", "B", 1, 0}).result, AppendResult::Written);
  EXPECT_EQ(std::filesystem::file_size(dir / "DUV.UOP"), 108u);
}

TEST_F(RewardAppend, UnwritablePlacesAreReportedNotThrown) {
  const AppendOutcome missingDir = AppendRewardRecord(DuvPath() + "nowhere/", {"Ann", "A", 0, 0}, [](int) {});
  EXPECT_EQ(missingDir.result, AppendResult::Failed);
  EXPECT_FALSE(missingDir.error.empty());

  // A queue that cannot be opened for writing, even by root.
  std::filesystem::create_directory(dir / "DUV.UOP");
  // A directory under the queue's name makes opening fail whatever the user's rights.
  EXPECT_EQ(Append({"Ann", "A", 0, 0}).result, AppendResult::Failed);
}

}  // namespace
