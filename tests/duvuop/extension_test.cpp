/*
 * Runs the extension against a FakeHost, which keeps files, user record, time and screen output in
 * memory and counts host calls. ExtensionMain takes the user's records out of DUV.UOP into a
 * journal, applies them one by one with a mark for each, and hands back what it could not get to.
 * Several fault tests run one copy of the host to count its calls, break a call in another copy,
 * and move what would survive to a further host for the next run. Across both runs a record must
 * take effect once, whatever the first run left behind.
 */
#include <gtest/gtest.h>

#include <functional>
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
// This name and the two below end in the node number, which is 3 for the host as set up here; at
// node 5 the journal would be DUVUOP.5.
const std::string kJournal = "C:\\DUV\\DUVUOP.3";
const std::string kTakeTemp = "C:\\DUV\\DUVTMP.3";
const std::string kHandBackTemp = "C:\\DUV\\DUVRET.3";

// Position i (0-based) of the INI below: column i+1, row i+2, colour 10h+i.
std::string IniText(const std::string& duvPathLine = "DUVPath = C:\\DUV") {
  std::string ini = "; DUVUOP settings\r\n[DUVUOP]\r\n" + duvPathLine + "\r\n";
  // No two positions share their values, so a screen that reads another screen's keys shows up in
  // the expected calls.
  for (size_t i = 0; i < uop::kPositionKeys.size(); ++i) {
    const std::string key = std::string(uop::kPositionKeys[i].base) + "_" +
                            std::string(uop::kPositionKeys[i].item);
    ini += key + "_x=" + std::to_string(i + 1) + "\r\n" + key + "_y=" + std::to_string(i + 2) + "\r\n" + key +
           "_col=" + std::to_string(16 + i) + "\r\n";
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
  // A missing queue and an empty one look the same here; tests that must tell them apart ask
  // h.files.
  std::vector<RewardRecord> Left() const {
    auto it = h.files.find(kQueue);
    return it == h.files.end() ? std::vector<RewardRecord>{} : ParseRewardQueue(it->second).records;
  }
  FakeHost h;
};

TEST_F(Extension, OnlyTheUsersRecordsAreAppliedTheOthersKeepTheirOrder) {
  const RewardRecord ann1{"Ann", "A1.ZIP", kRewardMessage, 0}, ann2{"Ann", "A2.ZIP", kPunishMessage, 0};
  const RewardRecord bob{"Bob", "B.ZIP", kRewardTime, 9}, johnLower{"john doe", "X.ZIP", kRewardMessage, 0};
  // Names are compared with their case, so the record for john doe is not John Doe's. John's two
  // records stand between others, which must keep their order once his are gone.
  h.files[kQueue] = QueueBytes({ann1,
                                {"John Doe", "J1.ZIP", kRewardMessage, 0},
                                bob,
                                {"John Doe", "J2.ZIP", kPunishMessage, 0},
                                johnLower,
                                ann2});
  EXPECT_EQ(uop::ExtensionMain(h), uop::RunResult::Done);
  EXPECT_EQ(h.logs, (Shown{"DUVUOP : Reward message for J1.ZIP", "DUVUOP : Punish message for J2.ZIP"}));
  EXPECT_EQ(Left(), (std::vector<RewardRecord>{ann1, bob, johnLower, ann2}));
  EXPECT_TRUE(h.ended);
  EXPECT_FALSE(h.handlerInstalled);
  EXPECT_FALSE(h.locked);
  EXPECT_FALSE(h.files.count("C:\\DUV\\DUVTMP.3"));
}

TEST_F(Extension, AQueueOfOnlyTheUsersRecordsBecomesEmptyNotMissing) {
  // The two records are equal and both count: duplicates are not merged. The queue file stays,
  // with no bytes in it.
  h.files[kQueue] = QueueBytes(
      {{"John Doe", "A.ZIP", kRewardMessage, 0}, {"John Doe", "A.ZIP", kRewardMessage, 0}});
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
  // The full name does not fit the record's field, so the user's name has to be cut alike before
  // comparing. The shorter name shares the beginning but belongs to a different user.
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

// One action with the host calls it must make, in order, and its log line. The tab print that ends
// each action is added in the loop.
struct ActionCase {
  uint8_t action;
  int32_t amount;
  Shown shown;
  std::string log;
};

TEST_F(Extension, EachActionShowsItsScreenAtItsPositionsAndLogsItsText) {
  h.AddLevel(20, "Silver member");
  // Positions follow the order of the INI keys, so the numbers come from the index i: the level
  // name of a reward is i = 12, hence goto 13,14 and colour 10h + 12 = 1Ch. Level 7 is not in the
  // host's table and shows as question marks. The credits log lines differ: a reward gives 204800
  // as recorded, a punishment 204800 / 1024 = 200.
  const std::vector<ActionCase> cases = {
      {kRewardMessage,
       0,
       {"screen DUVMSGRE", "goto 1,2", "color 10", "print %s [F.ZIP]"},
       "DUVUOP : Reward message for F.ZIP"},
      {kPunishMessage,
       0,
       {"screen DUVMSGPU", "goto 2,3", "color 11", "print %s [F.ZIP]"},
       "DUVUOP : Punish message for F.ZIP"},
      {kRewardTime,
       5,
       {"screen DUVTIMRE", "goto 3,4", "color 12", "print %s [F.ZIP]", "goto 4,5", "color 13",
        "print %3ld [  5]", "time +5", "changed"},
       "DUVUOP : Reward time (5 minutes) for F.ZIP"},
      {kPunishTime,
       7,
       {"screen DUVTIMPU", "goto 5,6", "color 14", "print %s [F.ZIP]", "goto 6,7", "color 15",
        "print %3ld [  7]", "time -7", "changed"},
       "DUVUOP : Punish time (7 minutes) for F.ZIP"},
      {kRewardKBytes,
       100,
       {"screen DUVKBRE", "goto 7,8", "color 16", "print %s [F.ZIP]", "goto 8,9", "color 17",
        "print %5ld [  100]", "changed"},
       "DUVUOP : Reward KB (100) for F.ZIP"},
      {kPunishKBytes,
       100,
       {"screen DUVKBPU", "goto 9,10", "color 18", "print %s [F.ZIP]", "goto 10,11", "color 19",
        "print %5ld [  100]", "changed"},
       "DUVUOP : Punish KB (100) for F.ZIP"},
      {kRewardLevel,
       20,
       {"screen DUVLEVRE", "goto 11,12", "color 1A", "print %s [F.ZIP]", "goto 12,13", "color 1B",
        "print %5ld [   20]", "goto 13,14", "color 1C", "print %-5.5s [Silve]", "changed"},
       "DUVUOP : Reward level (20) for F.ZIP"},
      {kPunishLevel,
       7,
       {"screen DUVLEVPU", "goto 14,15", "color 1D", "print %s [F.ZIP]", "goto 15,16", "color 1E",
        "print %5ld [    7]", "goto 16,17", "color 1F", "print %-5.5s [?????]", "changed"},
       "DUVUOP : Punish level (7) for F.ZIP"},
      {kRewardCredits,
       204800,
       {"screen DUVCRERE", "goto 17,18", "color 20", "print %s [F.ZIP]", "goto 18,19", "color 21",
        "print %9ld [   204800]", "changed"},
       "DUVUOP : Reward credits (204800) for F.ZIP"},
      {kPunishCredits,
       204800,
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
  auto apply = [&](uint8_t action, int32_t amount) {
    uop::ApplyRecord(h, cfg, {"John Doe", "F", action, amount});
  };
  h.SetKBytes(50);
  apply(kRewardKBytes, 80);  // kilobytes used: a reward lowers them, below zero too
  EXPECT_EQ(h.KBytes(), -30);
  apply(kPunishKBytes, 100);
  EXPECT_EQ(h.KBytes(), 70);

  h.SetCredits(10);
  // 6143 / 1024 is 5 whole units and the remaining 1,023 bytes are dropped: 10 + 5 = 15.
  apply(kRewardCredits, 5 * 1024 + 1023);  // whole units of 1,024 bytes
  EXPECT_EQ(h.Credits(), 15u);
  apply(kPunishCredits, 3 * 1024);
  EXPECT_EQ(h.Credits(), 12u);
  apply(kPunishCredits, 13 * 1024);  // more than the user has: floored at 0
  EXPECT_EQ(h.Credits(), 0u);
  h.SetCredits(0xFFFFFFF0u);
  // Adding 1,024 units to 0xFFFFFFF0 would wrap round to 1008 in 32 bits; the result is held at
  // the maximum instead.
  apply(kRewardCredits, 1024 * 1024);
  EXPECT_EQ(h.Credits(), 0xFFFFFFFFu);

  // A level action sets the level to the amount, so a punishment can raise the number and a reward
  // can make it 0.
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
  // The first four have a known action but an amount outside what it takes; the fifth has an
  // unknown action and goes without a log line. All five leave the queue, since keeping them would
  // bring them back at the next logon.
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
  // Index 3 is the file name, after screen, goto and color. The escape byte becomes a question
  // mark, so the rest of the sequence is plain text on the caller's screen and in the log.
  EXPECT_EQ(h.shown[3], "print %s [?[2J.ZIP]");
  EXPECT_EQ(h.logs, Shown{"DUVUOP : Reward message for ?[2J.ZIP"});
}

TEST_F(Extension, LevelIdComesFromTheHostsTableCutToFive) {
  h.AddLevel(10, "Newbie");
  h.AddLevel(20, "VIP");
  // A level listed twice is named by its first entry.
  h.AddLevel(20, "Second");
  EXPECT_EQ(uop::LevelIdText(h, 10), "Newbi");
  EXPECT_EQ(uop::LevelIdText(h, 20), "VIP");
  EXPECT_EQ(uop::LevelIdText(h, 30), "?????");
  h.levels += std::string(10, '\x1E');  // a torn entry at the end is not read
  // The ten stray bytes would read as level 0x1E1E if they were taken for an entry.
  EXPECT_EQ(uop::LevelIdText(h, 0x1E1E), "?????");
}

TEST_F(Extension, CarrierLossStopsBeforeTheNextRecordAndTheNextRunAppliesTheRest) {
  h.files[kQueue] = QueueBytes({{"John Doe", "A.ZIP", kRewardTime, 1},
                                {"Ann", "N.ZIP", kRewardMessage, 0},
                                {"John Doe", "B.ZIP", kRewardTime, 2},
                                {"John Doe", "C.ZIP", kRewardTime, 4}});
  // A clean run on a copy tells at which call numbers the screens are shown, so the drop can be
  // set to the first of them.
  FakeHost dryRun = h;
  uop::ExtensionMain(dryRun);
  ASSERT_EQ(dryRun.screenCalls.size(), 3u);
  // The caller hangs up while the first record's screen is shown.
  FakeHost first = h;
  first.carrierAtCall = dryRun.screenCalls[0];
  uop::ExtensionMain(first);
  EXPECT_EQ(first.timeAdjusted, 1);
  EXPECT_EQ(first.logs, (Shown{"DUVUOP : Reward time (1 minutes) for A.ZIP", "DUVUOP : Carrier lost"}));

  // The files are carried over but not the time: the count of h is still 0, so 2 + 4 = 6 means
  // that A is not applied again.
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
  // A different name on the last record lets the final comparison notice when the tail of the
  // queue is lost or moved.
  others[99].FileName = "LAST.ZIP";
  // The amounts add up to 1 + 2 + 4 = 7, and leaving out or repeating a single record gives
  // another sum.
  std::vector<RewardRecord> queue = {{"John Doe", "A.ZIP", kRewardTime, 1}};
  queue.insert(queue.end(), others.begin(), others.begin() + 50);
  queue.push_back({"John Doe", "B.ZIP", kRewardTime, 2});
  queue.insert(queue.end(), others.begin() + 50, others.end());
  queue.push_back({"John Doe", "C.ZIP", kRewardTime, 4});
  h.files[kQueue] = QueueBytes(queue);
  FakeHost clean = h;
  uop::ExtensionMain(clean);
  ASSERT_EQ(clean.timeAdjusted, 7);
  // The clean run's call count bounds the loop, so each of its host calls is tried as the point of
  // failure.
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
      // The lock must be released however the run ends, or later runs would find the queue busy.
      EXPECT_FALSE(first.locked);
      const auto rest = ParseRewardQueue(second.files[kQueue]);
      EXPECT_EQ(rest.records, others);
      EXPECT_FALSE(second.files.count(kJournal) || second.files.count(kTakeTemp) ||
                   second.files.count(kHandBackTemp));
    }
  }
}

TEST_F(Extension, ABusyQueueIsLeftForTheNextLogon) {
  h.files[kQueue] = QueueBytes({{"John Doe", "A.ZIP", kRewardTime, 1}});
  // With the lock taken the run may neither apply nor rewrite anything: the record stays for a
  // later run.
  h.lockBusy = true;
  uop::ExtensionMain(h);
  EXPECT_EQ(h.logs, Shown{"DUVUOP : DUV.UOP is busy, left for the next logon"});
  EXPECT_EQ(h.timeAdjusted, 0);
  EXPECT_EQ(Left().size(), 1u);
}

TEST_F(Extension, AShortUserRecordIsNeverWrittenPast) {
  // A credit change must not lengthen the cut-down user record, and since it cannot be applied, it
  // stays in the queue.
  h.user.resize(100);
  h.files[kQueue] = QueueBytes({{"John Doe", "A.ZIP", kRewardCredits, 4096}});
  uop::ExtensionMain(h);
  EXPECT_EQ(h.user.size(), 100u);
  EXPECT_EQ(Left().size(), 1u);
}

// A journal as a run leaves it: John's three records, taken when his
// kilobytes were 1000, and marks for the first applied ones.
const std::vector<RewardRecord> kJohns = {{"John Doe", "A.ZIP", kRewardKBytes, 10},
                                          {"John Doe", "B.ZIP", kRewardKBytes, 20},
                                          {"John Doe", "C.ZIP", kRewardKBytes, 40}};
// A mark holds the state after its record, not the change: from 1000 the marks give 990, 970 and
// 930. Comparing such a state with the user record tells whether an unmarked change was already
// written.
std::string JournalWith(size_t marks, const std::string& user = "John Doe") {
  uop::UserState s{0, 0, 1000, 0};
  std::string j = uop::EncodeJournal(user, kJohns, s);
  for (size_t i = 0; i < marks; ++i) {
    s = uop::StateAfter(s, kJohns[i]);
    j += uop::EncodeJournalEntry(uop::JournalEntry::Applied, static_cast<uint32_t>(i), s);
  }
  return j;
}

// Keeps just the lines of applied kilobyte rewards, so other messages of a run do not upset the
// comparison.
std::vector<std::string> KBLogs(const FakeHost& h) {
  std::vector<std::string> out;
  for (const std::string& l : h.logs)
    if (l.find("Reward KB") != std::string::npos) out.push_back(l);
  return out;
}

// Whatever moment a run ended at, the next one finishes the journal first
// and applies each record once: a record whose change is in the user record
// already but whose mark is not is only marked.
TEST_F(Extension, TheJournalOfAnEndedRunIsFinishedFirstEachRecordOnce) {
  const RewardRecord ann{"Ann", "N.ZIP", kRewardMessage, 0};
  const std::string a = "DUVUOP : Reward KB (10) for A.ZIP", b = "DUVUOP : Reward KB (20) for B.ZIP",
                    c = "DUVUOP : Reward KB (40) for C.ZIP";
  struct Case {
    const char* what;
    std::string journal;
    int32_t kbytes;                   // in the user record at the logon
    std::vector<std::string> files;   // temporaries the run left
    std::vector<RewardRecord> queue;  // besides Ann's record
    Shown applied;
  };
  // A hand-back entry says that the records without a mark were on their way back to the queue. If
  // the queue holds them already, the journal's copies must not be applied as well; if the
  // temporary is still there, the journal's copies are the ones left.
  const std::string handBack = uop::EncodeJournalEntry(uop::JournalEntry::HandBack);
  // kbytes settles the first unmarked record. With no mark and 1000, A is still to be applied;
  // with no mark and 990 = 1000 - 10, A was written and just its mark is lacking. With one mark,
  // 970 = 990 - 20 says the same of B.
  const std::vector<Case> cases = {
      {"ended after the take", JournalWith(0), 1000, {}, {}, {a, b, c}},
      {"ended after A was written, before its mark", JournalWith(0), 990, {}, {}, {b, c}},
      {"ended after A's mark", JournalWith(1), 990, {}, {}, {b, c}},
      {"ended after B was written", JournalWith(1), 970, {}, {}, {c}},
      {"ended after the last mark", JournalWith(3), 930, {}, {}, {}},
      {"ended before the queue was replaced", JournalWith(0), 1000, {kTakeTemp}, kJohns, {a, b, c}},
      {"ended after a hand-back replaced the queue",
       JournalWith(1) + handBack,
       990,
       {},
       {kJohns[1], kJohns[2]},
       {b, c}},
      {"ended before a hand-back replaced the queue",
       JournalWith(1) + handBack,
       990,
       {kHandBackTemp},
       {},
       {b, c}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    FakeHost run = h;
    run.SetKBytes(k.kbytes);
    run.files[kJournal] = k.journal;
    for (const std::string& f : k.files) run.files[f] = "left over";
    std::vector<RewardRecord> queue = k.queue;
    // Ann's record goes into the middle, so where John has records in the queue, removing them has
    // to work on both sides of hers.
    queue.insert(queue.begin() + static_cast<long>(queue.size() / 2), ann);
    run.files[kQueue] = QueueBytes(queue);
    FakeHost clean = run;
    EXPECT_EQ(uop::ExtensionMain(clean), uop::RunResult::Done);
    // 1000 - 10 - 20 - 40, however much of it the ended run had already done.
    EXPECT_EQ(clean.KBytes(), 930);
    EXPECT_EQ(KBLogs(clean), k.applied);
    EXPECT_EQ(ParseRewardQueue(clean.files[kQueue]).records, std::vector<RewardRecord>{ann});
    EXPECT_FALSE(clean.files.count(kJournal) || clean.files.count(kTakeTemp) ||
                 clean.files.count(kHandBackTemp));
    // The run that finishes the journal may die too, at any call: the one
    // after it still applies each record once.
    for (int n = 0; n < clean.calls; ++n) {
      SCOPED_TRACE("killed at call " + std::to_string(n));
      FakeHost killed = run;
      killed.killAtCall = n;
      // The kill leaves ExtensionMain as an exception at call n, so the run cannot go on to tidy
      // up as it can after failAtCall. Just the files and the user record reach the next run.
      try {
        uop::ExtensionMain(killed);
      } catch (const FakeHost::Killed&) {
      }
      FakeHost next = run;
      next.files = killed.files;
      next.user = killed.user;
      uop::ExtensionMain(next);
      EXPECT_EQ(next.KBytes(), 930);
      EXPECT_EQ(ParseRewardQueue(next.files[kQueue]).records, std::vector<RewardRecord>{ann});
      EXPECT_FALSE(next.files.count(kJournal) || next.files.count(kTakeTemp) ||
                   next.files.count(kHandBackTemp));
    }
  }
}

// A mark torn by a failed write is cut off before the next mark goes after
// it, or the marks would be read out of step.
TEST_F(Extension, ATornMarkIsCutOffBeforeTheNextMark) {
  // The first ten bytes of B's mark, as a write cut short would leave them.
  const std::string torn = JournalWith(2).substr(JournalWith(1).size(), 10);
  h.files[kJournal] = JournalWith(1) + torn;
  h.SetKBytes(970);           // B's change is in the user record
  h.userChangedFails = true;  // C cannot be applied: the journal stays
  EXPECT_EQ(uop::ExtensionMain(h), uop::RunResult::WriteFailed);
  uop::Journal j;
  // B is marked and C is not, so the last state is 1000 - 10 - 20 = 970. validBytes equal to the
  // file size means that no remains of the torn mark lie behind the good ones.
  ASSERT_TRUE(uop::DecodeJournal(h.files[kJournal], j));
  EXPECT_EQ(j.applied, 2u);
  EXPECT_EQ(j.last, (uop::UserState{0, 0, 970, 0}));
  EXPECT_EQ(h.files[kJournal].size(), j.validBytes);
  EXPECT_FALSE(h.files.count("C:\\DUV\\DUVJNL.3"));
}

// Only Ann's record can show whether her last record reached it: her journal
// waits for her next logon on any node, said once in the log, and the node
// goes on with its callers. When her waiting name is taken, it waits at the
// node, and John's records wait in the queue.
TEST_F(Extension, AnotherUsersJournalWaitsForThatUser) {
  const RewardRecord john{"John Doe", "J.ZIP", kRewardKBytes, 5}, ann{"Ann", "N.ZIP", kRewardKBytes, 100};
  // The waiting name is made from the user and not the node, so that another node can find it.
  const std::string annWaiting = uop::WaitingJournalPath("C:\\DUV\\", "Ann");
  const Shown waits{"DUVUOP : Records of Ann wait for their next logon"};
  for (bool nameTaken : {false, true}) {
    SCOPED_TRACE(nameTaken ? "waiting name taken" : "waiting name free");
    FakeHost john1 = h;
    john1.files[kJournal] = JournalWith(1, "Ann");
    // A journal already under Ann's name must not be overwritten: its three records are unmarked
    // and would be lost.
    if (nameTaken) john1.files[annWaiting] = JournalWith(0, "Ann");
    john1.files[kQueue] = QueueBytes({john, ann});
    uop::ExtensionMain(john1);
    // The second logon starts with an empty log, to show that the waiting is not reported again
    // and J.ZIP is not applied twice.
    FakeHost john2 = john1;
    john2.logs.clear();
    uop::ExtensionMain(john2);
    if (nameTaken) {
      EXPECT_EQ(john1.logs, waits);
      EXPECT_EQ(john2.KBytes(), 0);
      EXPECT_EQ(ParseRewardQueue(john2.files[kQueue]).records, (std::vector<RewardRecord>{john, ann}));
    } else {
      EXPECT_EQ(john1.logs, (Shown{waits[0], "DUVUOP : Reward KB (5) for J.ZIP"}));
      EXPECT_EQ(john2.KBytes(), -5);
      EXPECT_EQ(ParseRewardQueue(john2.files[kQueue]).records, std::vector<RewardRecord>{ann});
      EXPECT_FALSE(john2.files.count(kJournal));
    }
    EXPECT_TRUE(john2.logs.empty());

    // Ann logs on, at another node when her journal waits under her name.
    FakeHost annsLogon = john2;
    // A journal left at the node is met again at node 3; the one under her name is found from node
    // 5.
    annsLogon.node = nameTaken ? 3 : 5;
    annsLogon.SetUserName("Ann");
    annsLogon.SetKBytes(1000);
    uop::ExtensionMain(annsLogon);
    // In the node's journal A is marked, so B and C take 60, and Ann's queued record takes 100:
    // 1000 - 160 = 840. With the name taken, the waiting journal adds its full 70, which gives
    // 770.
    const int32_t parked = nameTaken ? 10 + 20 + 40 : 0;
    EXPECT_EQ(annsLogon.KBytes(), 1000 - 20 - 40 - parked - 100);
    EXPECT_FALSE(annsLogon.files.count(kJournal) || annsLogon.files.count(annWaiting) ||
                 annsLogon.files.count("C:\\DUV\\DUVUOP.5"));
    EXPECT_EQ(ParseRewardQueue(annsLogon.files[kQueue]).records,
              nameTaken ? std::vector<RewardRecord>{john} : std::vector<RewardRecord>{});
  }
}

// A change the host cannot keep stops the run: no log line of the record, an
// exit code, the record and those after it kept for the next logon, which
// applies each of them once.
TEST_F(Extension, AWriteThatFailsStopsTheRunAndTheNextLogonAppliesTheRest) {
  const RewardRecord kb{"John Doe", "A.ZIP", kRewardKBytes, 10}, time{"John Doe", "T.ZIP", kRewardTime, 5};
  struct Case {
    const char* what;
    std::function<void(FakeHost&)> fail;
    std::string line;
    Shown before;  // log lines of the failing run before its failure line
  };
  // The time fault comes at the second record, after A was applied, so one log line precedes it
  // and the kilobytes stand at 100 - 10 = 90. The other faults stop the run before a record
  // counts.
  const std::vector<Case> cases = {
      {"user record",
       [](FakeHost& f) { f.userChangedFails = true; },
       "DUVUOP : Cannot write the user record, left for the next logon",
       {}},
      {"time",
       [](FakeHost& f) { f.adjustTimeFails = true; },
       "DUVUOP : Cannot write the time file, left for the next logon",
       {"DUVUOP : Reward KB (10) for A.ZIP"}},
      {"journal",
       [](FakeHost& f) { f.unwritable.insert(kJournal); },
       "DUVUOP : Cannot write DUVUOP.3, left for the next logon",
       {}},
      {"queue",
       [](FakeHost& f) { f.unwritable.insert(kTakeTemp); },
       "DUVUOP : Cannot write DUV.UOP, left for the next logon",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeHost first = h;
    first.SetKBytes(100);
    first.files[kQueue] = QueueBytes({kb, {"Ann", "N.ZIP", kRewardMessage, 0}, time});
    c.fail(first);
    EXPECT_EQ(uop::ExtensionMain(first), uop::RunResult::WriteFailed);
    Shown expected = c.before;
    expected.push_back(c.line);
    EXPECT_EQ(first.logs, expected);
    EXPECT_EQ(first.KBytes(), c.before.empty() ? 100 : 90);
    EXPECT_EQ(first.timeAdjusted, 0);

    FakeHost second = h;
    second.files = first.files;
    second.user = first.user;
    uop::ExtensionMain(second);
    EXPECT_EQ(second.KBytes(), 90);
    EXPECT_EQ(second.timeAdjusted, 5);
    // Both runs together give two record lines and one failure line: a record whose change failed
    // is not logged until it is applied.
    EXPECT_EQ(second.logs.size() + first.logs.size(), 3u);
    EXPECT_EQ(ParseRewardQueue(second.files[kQueue]).records,
              (std::vector<RewardRecord>{{"Ann", "N.ZIP", kRewardMessage, 0}}));
    EXPECT_FALSE(second.files.count(kJournal) || second.files.count(kTakeTemp));
  }
}

// Told to stop (or the caller gone), the run finishes the record it is at and
// hands the others back to the front of the queue.
TEST_F(Extension, AStopEndsTheRunBeforeTheNextRecordAndHandsTheRestBack) {
  const RewardRecord ann{"Ann", "N.ZIP", kRewardMessage, 0};
  h.files[kQueue] = QueueBytes({kJohns[0], ann, kJohns[1], kJohns[2]});
  FakeHost dryRun = h;
  uop::ExtensionMain(dryRun);
  ASSERT_EQ(dryRun.screenCalls.size(), 3u);
  for (bool carrier : {false, true}) {
    SCOPED_TRACE(carrier ? "carrier lost" : "stopped");
    FakeHost run = h;
    (carrier ? run.carrierAtCall : run.stopAtCall) = dryRun.screenCalls[0];
    EXPECT_EQ(uop::ExtensionMain(run), uop::RunResult::Done);
    EXPECT_EQ(run.logs, (Shown{"DUVUOP : Reward KB (10) for A.ZIP",
                               carrier ? "DUVUOP : Carrier lost" : "DUVUOP : Stopped"}));
    // B and C go in front although Ann's record stood before them, because John's records are
    // taken out together and handed back as a block.
    EXPECT_EQ(ParseRewardQueue(run.files[kQueue]).records,
              (std::vector<RewardRecord>{kJohns[1], kJohns[2], ann}));
    EXPECT_FALSE(run.files.count(kJournal) || run.files.count(kHandBackTemp));
  }
}

}  // namespace
