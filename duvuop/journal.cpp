/*
 * Turns a node's batch of records into bytes and back, so that a run cut short can be taken up
 * where it stopped. EncodeJournal() makes the head and the records, and EncodeJournalEntry() the
 * fixed-size marks read after them. DecodeJournal() replays those marks in order to find how many
 * records were applied and the state after the last one.
 */
#include "duvuop/journal.h"

#include <cstdio>

#include "common/binfield.h"
#include "common/textutil.h"

namespace uop {
namespace {

// Takes 14 bytes: level at 0, credits at 2, kbytes at 6, minutes at 10; GetState() must match. The
// signed values pass through unsigned ones and come back the same, -5 as 0xFFFFFFFB.
void PutState(std::string& b, size_t off, const UserState& s) {
  PutU16(b, off, s.level);
  PutU32(b, off + 2, s.credits);
  PutU32(b, off + 6, static_cast<uint32_t>(s.kbytes));
  PutU32(b, off + 10, static_cast<uint32_t>(s.minutes));
}

UserState GetState(std::string_view b, size_t off) {
  return {GetU16(b, off), GetU32(b, off + 2), static_cast<int32_t>(GetU32(b, off + 6)),
          static_cast<int32_t>(GetU32(b, off + 10))};
}

}  // namespace

std::string EncodeJournal(std::string_view user, const std::vector<RewardRecord>& records,
                          const UserState& start) {
  std::string b(kJournalHeaderSize, '\0');
  b.replace(0, kJournalMagic.size(), kJournalMagic);
  PutZString(b, kJournalUserOffset, kJournalUserField, user);
  PutU32(b, kJournalCountOffset, static_cast<uint32_t>(records.size()));
  PutState(b, kJournalStateOffset, start);
  b.reserve(b.size() + records.size() * kRewardRecordSize);
  for (const RewardRecord& r : records) b += EncodeRewardRecord(r);
  return b;
}

std::string EncodeJournalEntry(JournalEntry kind, uint32_t index, const UserState& after) {
  std::string e(kJournalEntrySize, '\0');
  PutU8(e, 0, static_cast<uint8_t>(kind));
  PutU32(e, 1, index);
  PutState(e, 5, after);
  return e;
}

bool DecodeJournal(std::string_view bytes, Journal& j) {
  j = Journal{};
  if (bytes.size() < kJournalHeaderSize || bytes.substr(0, kJournalMagic.size()) != kJournalMagic)
    return false;
  const uint32_t count = GetU32(bytes, kJournalCountOffset);
  const size_t recordsEnd = kJournalHeaderSize + static_cast<size_t>(count) * kRewardRecordSize;
  // Dividing the bytes present keeps a huge count from passing by overflow: room for three and a
  // half records allows at most 3. recordsEnd is used only after this check.
  if (count == 0 || count > (bytes.size() - kJournalHeaderSize) / kRewardRecordSize) return false;
  j.user = CutString(GetZString(bytes, kJournalUserOffset, kJournalUserField), kJournalUserField - 1);
  j.start = j.last = GetState(bytes, kJournalStateOffset);
  j.records.reserve(count);
  for (size_t off = kJournalHeaderSize; off < recordsEnd; off += kRewardRecordSize)
    j.records.push_back(DecodeRewardRecord(bytes.substr(off, kRewardRecordSize)));
  j.validBytes = recordsEnd;
  // An entry cut short at the end fails the loop condition; it stays outside validBytes and the
  // journal still decodes.
  for (size_t off = recordsEnd; off + kJournalEntrySize <= bytes.size(); off += kJournalEntrySize) {
    const std::string_view e = bytes.substr(off, kJournalEntrySize);
    switch (static_cast<JournalEntry>(GetU8(e, 0))) {
      case JournalEntry::Applied:
        // Marks come in record order; anything else is not one of ours.
        if (GetU32(e, 1) != j.applied || j.applied == j.records.size()) return true;
        ++j.applied;
        j.last = GetState(e, 5);
        j.handingBack = false;
        break;
      case JournalEntry::WaitLogged: j.waitLogged = true; break;
      case JournalEntry::HandBack: j.handingBack = true; break;
      case JournalEntry::HandBackVoid: j.handingBack = false; break;
      default: return true;
    }
    // Reached only for accepted marks, since the returns above leave validBytes at the last good
    // one.
    j.validBytes = off + kJournalEntrySize;
  }
  return true;
}

std::string JournalPath(std::string_view duvPath, uint16_t node) {
  return std::string(duvPath) + "DUVUOP." + std::to_string(node);
}

std::string TakeTempPath(std::string_view duvPath, uint16_t node) {
  return std::string(duvPath) + "DUVTMP." + std::to_string(node);
}

std::string JournalTempPath(std::string_view duvPath, uint16_t node) {
  return std::string(duvPath) + "DUVJNL." + std::to_string(node);
}

std::string HandBackTempPath(std::string_view duvPath, uint16_t node) {
  return std::string(duvPath) + "DUVRET." + std::to_string(node);
}

std::string WaitingJournalPath(std::string_view duvPath, std::string_view user) {
  uint32_t h = 2166136261u;  // FNV-1a
  // The name is cut to the length DecodeJournal() allows, so a long name from the user record and
  // its journal copy give one path. The cast keeps characters above 127 from sign-extending into
  // the hash.
  for (const char c : user.substr(0, kJournalUserField - 1))
    h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  char name[16];
  std::snprintf(name, sizeof name, "%08X.DUW", h);
  return std::string(duvPath) + name;
}

}  // namespace uop
