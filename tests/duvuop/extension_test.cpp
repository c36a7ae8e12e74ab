#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/binfield.h"
#include "common/reward_queue.h"
#include "duvuop/config.h"
#include "duvuop/extension.h"
#include "tests/duvuop/fake_host.h"
#include "tests/duvuop/uop_files.h"

namespace {

using Shown = std::vector<std::string>;

const std::string kIni = "C:\\PB\\DUVUOP.INI";
const std::string kBcf = "C:\\PB\\DUVUOP.BCF";
const std::string kQueue = "C:\\DUV\\DUV.UOP";

// Position i (0-based) of the INI below: column i+1, row i+2, colour 10h+i.
std::string IniText(const std::string& duvPathLine = "DUVPath = C:\\DUV") {
  std::string ini = "; DUVUOP settings\r\n[DUVUOP]\r\n" + duvPathLine + "\r\n";
  for (size_t i = 0; i < uop::kPositionKeys.size(); ++i) {
    const std::string key = std::string(uop::kPositionKeys[i].base) + "_" + std::string(uop::kPositionKeys[i].item);
    ini += key + "_x=" + std::to_string(i + 1) + "\r\n" + key + "_y=" + std::to_string(i + 2) + "\r\n" +
           key + "_col=" + std::to_string(16 + i) + "\r\n";
  }
  return ini;
}

class Extension : public ::testing::Test {
 protected:
  void SetUp() override {
    h.SetUserName("John Doe");
    h.files[kIni] = IniText();
    h.stamps[kIni] = {0x5A21, 0x6000};
  }
  std::vector<RewardRecord> Left() const {
    auto it = h.files.find(kQueue);
    return it == h.files.end() ? std::vector<RewardRecord>{} : ParseRewardQueue(it->second).records;
  }
  FakeHost h;
};

TEST_F(Extension, OnlyTheUsersRecordsAreAppliedTheOthersKeepTheirOrder) {
  const RewardRecord ann1{"Ann", "A1.ZIP", kRewardMessage, 0}, ann2{"Ann", "A2.ZIP", kPunishMessage, 0};
  const RewardRecord bob{"Bob", "B.ZIP", kRewardTime, 9}, johnLower{"john doe", "X.ZIP", kRewardMessage, 0};
  h.files[kQueue] = QueueBytes({ann1, {"John Doe", "J1.ZIP", kRewardMessage, 0}, bob,
                           {"John Doe", "J2.ZIP", kPunishMessage, 0}, johnLower, ann2});
  EXPECT_EQ(uop::ExtensionMain(h), uop::RunResult::Done);
  EXPECT_EQ(h.logs, (Shown{"DUVUOP : Reward message for J1.ZIP", "DUVUOP : Punish message for J2.ZIP"}));
  EXPECT_EQ(Left(), (std::vector<RewardRecord>{ann1, bob, johnLower, ann2}));
  EXPECT_TRUE(h.ended);
  EXPECT_FALSE(h.handlerInstalled);
  EXPECT_FALSE(h.locked);
  EXPECT_FALSE(h.files.count("C:\\DUV\\DUVTMP.3"));
}

TEST_F(Extension, AQueueOfOnlyTheUsersRecordsBecomesEmptyNotMissing) {
  h.files[kQueue] = QueueBytes({{"John Doe", "A.ZIP", kRewardMessage, 0}, {"John Doe", "A.ZIP", kRewardMessage, 0}});
  uop::ExtensionMain(h);
  EXPECT_EQ(h.logs.size(), 2u);
  ASSERT_TRUE(h.files.count(kQueue));
  EXPECT_EQ(h.files[kQueue], "");
}

TEST_F(Extension, NoQueueIsNothingToDo) {
  EXPECT_EQ(uop::ExtensionMain(h), uop::RunResult::Done);
  EXPECT_TRUE(h.logs.empty());
  EXPECT_TRUE(h.shown.empty());
  EXPECT_FALSE(h.files.count(kQueue));
}

TEST_F(Extension, ALongNameCutInTheRecordMatchesTheUsersNameCutTheSameWay) {
  h.SetUserName("Maximilian Alexander Longname-Smith");
  h.files[kQueue] = QueueBytes({{"Maximilian Alexander Longname-Smith", "A.ZIP", kRewardMessage, 0},
                           {"Maximilian Alexander", "B.ZIP", kRewardMessage, 0}});
  uop::ExtensionMain(h);
  EXPECT_EQ(h.logs, (Shown{"DUVUOP : Reward message for A.ZIP"}));
  EXPECT_EQ(Left().size(), 1u);

  // A record for an upload logged without a name is nobody's, not a nameless user's.
  h.SetUserName("");
  h.logs.clear();
  h.files[kQueue] = QueueBytes({{"", "C.ZIP", kRewardMessage, 0}});
  uop::ExtensionMain(h);
  EXPECT_TRUE(h.logs.empty());
  EXPECT_EQ(Left().size(), 1u);
}

struct ActionCase {
  uint8_t action;
  int32_t amount;
  Shown shown;
  std::string log;
};

TEST_F(Extension, EachActionShowsItsScreenAtItsPositionsAndLogsItsText) {
  h.AddLevel(20, "Silver member");
  const std::vector<ActionCase> cases = {
      {kRewardMessage, 0, {"screen DUVMSGRE", "goto 1,2", "color 10", "print %s [F.ZIP]"},
       "DUVUOP : Reward message for F.ZIP"},
      {kPunishMessage, 0, {"screen DUVMSGPU", "goto 2,3", "color 11", "print %s [F.ZIP]"},
       "DUVUOP : Punish message for F.ZIP"},
      {kRewardTime, 5,
       {"screen DUVTIMRE", "goto 3,4", "color 12", "print %s [F.ZIP]", "goto 4,5", "color 13",
        "print %3ld [  5]", "time +5", "changed"},
       "DUVUOP : Reward time (5 minutes) for F.ZIP"},
      {kPunishTime, 7,
       {"screen DUVTIMPU", "goto 5,6", "color 14", "print %s [F.ZIP]", "goto 6,7", "color 15",
        "print %3ld [  7]", "time -7", "changed"},
       "DUVUOP : Punish time (7 minutes) for F.ZIP"},
      {kRewardKBytes, 100,
       {"screen DUVKBRE", "goto 7,8", "color 16", "print %s [F.ZIP]", "goto 8,9", "color 17",
        "print %5ld [  100]", "changed"},
       "DUVUOP : Reward KB (100) for F.ZIP"},
      {kPunishKBytes, 100,
       {"screen DUVKBPU", "goto 9,10", "color 18", "print %s [F.ZIP]", "goto 10,11", "color 19",
        "print %5ld [  100]", "changed"},
       "DUVUOP : Punish KB (100) for F.ZIP"},
      {kRewardLevel, 20,
       {"screen DUVLEVRE", "goto 11,12", "color 1A", "print %s [F.ZIP]", "goto 12,13", "color 1B",
        "print %5ld [   20]", "goto 13,14", "color 1C", "print %-5.5s [Silve]", "changed"},
       "DUVUOP : Reward level (20) for F.ZIP"},
      {kPunishLevel, 7,
       {"screen DUVLEVPU", "goto 14,15", "color 1D", "print %s [F.ZIP]", "goto 15,16", "color 1E",
        "print %5ld [    7]", "goto 16,17", "color 1F", "print %-5.5s [?????]", "changed"},
       "DUVUOP : Punish level (7) for F.ZIP"},
      {kRewardCredits, 204800,
       {"screen DUVCRERE", "goto 17,18", "color 20", "print %s [F.ZIP]", "goto 18,19", "color 21",
        "print %9ld [   204800]", "changed"},
       "DUVUOP : Reward credits (204800) for F.ZIP"},
      {kPunishCredits, 204800,
       {"screen DUVCREPU", "goto 19,20", "color 22", "print %s [F.ZIP]", "goto 20,21", "color 23",
        "print %9ld [   204800]", "changed"},
       "DUVUOP : Punish credits (200) for F.ZIP"},
  };
  uop::UopConfig cfg;
  ASSERT_TRUE(uop::LoadUopConfig(h, cfg));
  for (const ActionCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.action));
    h.shown.clear();
    h.logs.clear();
    uop::ApplyRecord(h, cfg, {"John Doe", "F.ZIP", c.action, c.amount});
    Shown expected = c.shown;
    expected.push_back("print \t [\t]");
    EXPECT_EQ(h.shown, expected);
    EXPECT_EQ(h.logs, Shown{c.log});
  }
}

TEST_F(Extension, ActionsChangeTheUserRecord) {
  uop::UopConfig cfg;
  ASSERT_TRUE(uop::LoadUopConfig(h, cfg));
  auto apply = [&](uint8_t action, int32_t amount) { uop::ApplyRecord(h, cfg, {"John Doe", "F", action, amount}); };
  h.SetKBytes(50);
  apply(kRewardKBytes, 80);  // kilobytes used: a reward lowers them, below zero too
  EXPECT_EQ(h.KBytes(), -30);
  apply(kPunishKBytes, 100);
  EXPECT_EQ(h.KBytes(), 70);

  h.SetCredits(10);
  apply(kRewardCredits, 5 * 1024 + 1023);  // whole units of 1,024 bytes
  EXPECT_EQ(h.Credits(), 15u);
  apply(kPunishCredits, 3 * 1024);
  EXPECT_EQ(h.Credits(), 12u);
  apply(kPunishCredits, 13 * 1024);  // more than the user has: floored at 0
  EXPECT_EQ(h.Credits(), 0u);
  h.SetCredits(0xFFFFFFF0u);
  apply(kRewardCredits, 1024 * 1024);
  EXPECT_EQ(h.Credits(), 0xFFFFFFFFu);

  apply(kPunishLevel, 65535);
  EXPECT_EQ(h.Level(), 65535);
  apply(kRewardLevel, 0);
  EXPECT_EQ(h.Level(), 0);
  apply(kRewardTime, 30);
  apply(kPunishTime, 45);
  EXPECT_EQ(h.timeAdjusted, -15);
}

TEST_F(Extension, RecordsWithImpossibleAmountsOrCodesAreDroppedNotApplied) {
  h.SetCredits(100);
  h.files[kQueue] = QueueBytes({{"John Doe", "A.ZIP", kPunishCredits, -2048},
                           {"John Doe", "B.ZIP", kRewardTime, 40000},
                           {"John Doe", "C.ZIP", kRewardLevel, 70000},
                           {"John Doe", "D.ZIP", kPunishKBytes, 0},
                           {"John Doe", "E.ZIP", 10, 5}});
  uop::ExtensionMain(h);
  EXPECT_EQ(h.logs, (Shown{"DUVUOP : Record with a bad amount (-2048) for A.ZIP dropped",
                           "DUVUOP : Record with a bad amount (40000) for B.ZIP dropped",
                           "DUVUOP : Record with a bad amount (70000) for C.ZIP dropped",
                           "DUVUOP : Record with a bad amount (0) for D.ZIP dropped"}));
  EXPECT_TRUE(h.shown.empty());
  EXPECT_EQ(h.Credits(), 100u);
  EXPECT_EQ(h.files[kQueue], "");
}

TEST_F(Extension, ControlCharactersOfAFileNameNeverReachTheUser) {
  uop::UopConfig cfg;
  ASSERT_TRUE(uop::LoadUopConfig(h, cfg));
  uop::ApplyRecord(h, cfg, {"John Doe", "\x1b[2J.ZIP", kRewardMessage, 0});
  EXPECT_EQ(h.shown[3], "print %s [?[2J.ZIP]");
  EXPECT_EQ(h.logs, Shown{"DUVUOP : Reward message for ?[2J.ZIP"});
}

TEST_F(Extension, LevelIdComesFromTheHostsTableCutToFive) {
  h.AddLevel(10, "Newbie");
  h.AddLevel(20, "VIP");
  h.AddLevel(20, "Second");
  EXPECT_EQ(uop::LevelIdText(h, 10), "Newbi");
  EXPECT_EQ(uop::LevelIdText(h, 20), "VIP");
  EXPECT_EQ(uop::LevelIdText(h, 30), "?????");
  h.levels += std::string(10, '\x1E');  // a torn entry at the end is not read
  EXPECT_EQ(uop::LevelIdText(h, 0x1E1E), "?????");
}

TEST_F(Extension, CarrierLossStopsBeforeTheNextRecordAndTheNextRunAppliesTheRest) {
  h.files[kQueue] = QueueBytes({{"John Doe", "A.ZIP", kRewardTime, 1},
                           {"Ann", "N.ZIP", kRewardMessage, 0},
                           {"John Doe", "B.ZIP", kRewardTime, 2},
                           {"John Doe", "C.ZIP", kRewardTime, 4}});
  FakeHost dryRun = h;
  uop::ExtensionMain(dryRun);
  ASSERT_EQ(dryRun.screenCalls.size(), 3u);
  // The caller hangs up while the first record's screen is shown.
  FakeHost first = h;
  first.carrierAtCall = dryRun.screenCalls[0];
  uop::ExtensionMain(first);
  EXPECT_EQ(first.timeAdjusted, 1);
  EXPECT_EQ(first.logs, (Shown{"DUVUOP : Reward time (1 minutes) for A.ZIP", "DUVUOP : Carrier lost"}));

  h.files = first.files;
  uop::ExtensionMain(h);
  EXPECT_EQ(h.timeAdjusted, 6);
  EXPECT_EQ(Left(), (std::vector<RewardRecord>{{"Ann", "N.ZIP", kRewardMessage, 0}}));
}

// Whatever call the carrier drops at, or whatever call fails, each record is
// applied once over this run and a clean one after it.
TEST_F(Extension, EveryRecordIsAppliedExactlyOnceWhateverCallFails) {
  // Long enough to be read in more than one piece.
  std::vector<RewardRecord> others(100, {"Ann", "N.ZIP", kRewardMessage, 0});
  others[99].FileName = "LAST.ZIP";
  std::vector<RewardRecord> queue = {{"John Doe", "A.ZIP", kRewardTime, 1}};
  queue.insert(queue.end(), others.begin(), others.begin() + 50);
  queue.push_back({"John Doe", "B.ZIP", kRewardTime, 2});
  queue.insert(queue.end(), others.begin() + 50, others.end());
  queue.push_back({"John Doe", "C.ZIP", kRewardTime, 4});
  h.files[kQueue] = QueueBytes(queue);
  FakeHost clean = h;
  uop::ExtensionMain(clean);
  ASSERT_EQ(clean.timeAdjusted, 7);
  for (int n = 0; n < clean.calls; ++n) {
    for (bool carrier : {true, false}) {
      SCOPED_TRACE((carrier ? "carrier lost at call " : "failure at call ") + std::to_string(n));
      FakeHost first = h;
      (carrier ? first.carrierAtCall : first.failAtCall) = n;
      uop::ExtensionMain(first);
      // The next run starts from what the host kept: its files, the user
      // record and the time left.
      FakeHost second = h;
      second.files = first.files;
      second.user = first.user;
      second.timeAdjusted = first.timeAdjusted;
      second.files.erase(kBcf);  // a cache the failure left must not matter
      uop::ExtensionMain(second);
      EXPECT_EQ(second.timeAdjusted, 7);
      EXPECT_FALSE(first.locked);
      const auto rest = ParseRewardQueue(second.files[kQueue]);
      EXPECT_EQ(rest.records, others);
    }
  }
}

TEST_F(Extension, ABusyQueueIsLeftForTheNextLogon) {
  h.files[kQueue] = QueueBytes({{"John Doe", "A.ZIP", kRewardTime, 1}});
  h.lockBusy = true;
  uop::ExtensionMain(h);
  EXPECT_EQ(h.logs, Shown{"DUVUOP : DUV.UOP is busy, left for the next logon"});
  EXPECT_EQ(h.timeAdjusted, 0);
  EXPECT_EQ(Left().size(), 1u);
}

TEST_F(Extension, AShortUserRecordIsNeverWrittenPast) {
  h.user.resize(100);
  h.files[kQueue] = QueueBytes({{"John Doe", "A.ZIP", kRewardCredits, 4096}});
  uop::ExtensionMain(h);
  EXPECT_EQ(h.user.size(), 100u);
  EXPECT_EQ(Left().size(), 1u);
}

}  // namespace
