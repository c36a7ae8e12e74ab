/*
 * Builds journal images in memory with the encoder, then checks their bytes, what decoding gives
 * back and which images are refused. An image is a header with the user, the records and the
 * starting state, followed by marks that tell how far a run got. Decoding replays the marks in
 * order and stops at the first it cannot accept, so the tests append good and bad marks to one
 * shared header. Waiting journals' file names are checked last.
 */
#include "duvuop/journal.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

using uop::Journal;
using uop::JournalEntry;
using uop::UserState;

const std::vector<RewardRecord> kRecords = {{"John Doe", "A.ZIP", kRewardCredits, 4096},
                                            {"John Doe", "B.ZIP", kPunishTime, 7}};
const UserState kStart{20, 100, -5, 60};
// 4096 in the credits record adds 4 to the credits (100 to 104); the 7 in the time punishment then
// takes the minutes from 60 to 53.
const UserState kAfterA{20, 104, -5, 60};
const UserState kAfterB{20, 104, -5, 53};

std::string Header() { return uop::EncodeJournal("John Doe", kRecords, kStart); }

TEST(Journal, FieldsSitAtTheirOffsetsLittleEndian) {
  const std::string b = Header();
  ASSERT_EQ(b.size(), uop::kJournalHeaderSize + 2 * kRewardRecordSize);
  EXPECT_EQ(b.substr(0, 8), "DUVUOPJ1");
  // The name field runs from 8 to 43: 35 characters and a NUL. The explicit length keeps the NUL
  // in the expected string.
  EXPECT_EQ(b.substr(8, 9), std::string("John Doe\0", 9));
  EXPECT_EQ(b.substr(44, 4), std::string("\x02\0\0\0", 4));
  // level 20, credits 100, kilobytes -5, minutes 60
  EXPECT_EQ(b.substr(48, 14), std::string("\x14\0\x64\0\0\0\xFB\xFF\xFF\xFF\x3C\0\0\0", 14));
  EXPECT_EQ(b.substr(62, 54), EncodeRewardRecord(kRecords[0]));
  // A mark is 19 bytes: the kind, a four-byte record index and the 14-byte state after that
  // record.
  const std::string e = uop::EncodeJournalEntry(JournalEntry::Applied, 1, kAfterB);
  EXPECT_EQ(e, std::string("A\x01\0\0\0\x14\0\x68\0\0\0\xFB\xFF\xFF\xFF\x35\0\0\0", 19));
}

TEST(Journal, MarksSayHowFarTheRunGot) {
  const std::string a0 = uop::EncodeJournalEntry(JournalEntry::Applied, 0, kAfterA);
  const std::string a1 = uop::EncodeJournalEntry(JournalEntry::Applied, 1, kAfterB);
  const std::string w = uop::EncodeJournalEntry(JournalEntry::WaitLogged);
  const std::string r = uop::EncodeJournalEntry(JournalEntry::HandBack);
  const std::string v = uop::EncodeJournalEntry(JournalEntry::HandBackVoid);
  struct Case {
    const char* what;
    std::string entries;
    size_t applied;
    UserState last;
    bool waitLogged, handingBack;
  };
  // An applied mark counts only if its index equals the number applied so far: a1 first has index
  // 1 where 0 is due, so even the a0 behind it is ignored. A later void or applied mark cancels a
  // hand-back.
  const std::vector<Case> cases = {
      {"no entry", "", 0, kStart, false, false},
      {"one mark", a0, 1, kAfterA, false, false},
      {"both marks", a0 + a1, 2, kAfterB, false, false},
      {"a mark cut short by a kill", a0 + a1.substr(0, 10), 1, kAfterA, false, false},
      {"a mark out of order ends the entries", a1 + a0, 0, kStart, false, false},
      {"a mark past the records", a0 + a1 + a1, 2, kAfterB, false, false},
      {"an unknown kind ends the entries", a0 + std::string(19, 'x') + a1, 1, kAfterA, false, false},
      {"the wait logged", w + a0, 1, kAfterA, true, false},
      {"handing back", a0 + r, 1, kAfterA, false, true},
      {"a hand-back that did not happen", a0 + r + v, 1, kAfterA, false, false},
      {"marks after a hand-back", r + a0, 1, kAfterA, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Journal j;
    ASSERT_TRUE(uop::DecodeJournal(Header() + c.entries, j));
    EXPECT_EQ(j.user, "John Doe");
    EXPECT_EQ(j.records, kRecords);
    EXPECT_EQ(j.start, kStart);
    EXPECT_EQ(j.applied, c.applied);
    EXPECT_EQ(j.last, c.last);
    EXPECT_EQ(j.waitLogged, c.waitLogged);
    EXPECT_EQ(j.handingBack, c.handingBack);
    // What is read is all that is kept when more marks are to come.
    Journal kept;
    // Cutting the file to validBytes must lose nothing, or marks appended there would follow a
    // torn one and never be read.
    ASSERT_TRUE(uop::DecodeJournal((Header() + c.entries).substr(0, j.validBytes), kept));
    EXPECT_EQ(kept.applied, j.applied);
    EXPECT_EQ(kept.validBytes, j.validBytes);
  }
}

TEST(Journal, AnIncompleteOrForeignFileIsNoJournal) {
  const std::string whole = Header();
  std::string zeroRecords = whole.substr(0, uop::kJournalHeaderSize);
  // Clears the low byte of the count, 2 in the whole header, so the header announces no records
  // and none are missing behind it.
  zeroRecords[44] = '\0';
  const std::vector<std::string> bad = {
      "",
      whole.substr(0, 40),
      whole.substr(0, whole.size() - 1),  // the last record cut short
      "DUVUOPJ2" + whole.substr(8),
      zeroRecords,
      std::string(whole.size(), '\xFF'),
  };
  for (const std::string& b : bad) {
    Journal j;
    EXPECT_FALSE(uop::DecodeJournal(b, j)) << b.size();
  }
}

TEST(Journal, AWaitingJournalHasAnEightThreeNameOfItsUser) {
  const std::string ann = uop::WaitingJournalPath("C:\\DUV\\", "Ann");
  EXPECT_TRUE(std::regex_match(ann, std::regex(R"(C:\\DUV\\[0-9A-F]{8}\.DUW)"))) << ann;
  EXPECT_NE(ann, uop::WaitingJournalPath("C:\\DUV\\", "Ann2"));
  // The name as the journal keeps it: cut to 35 characters.
  EXPECT_EQ(uop::WaitingJournalPath("", std::string(35, 'x')),
            uop::WaitingJournalPath("", std::string(40, 'x')));
}

}  // namespace
