// DUVUOP.<node>: the node's journal. A logon takes all of its user's records
// out of DUV.UOP at once into this file, then applies them one by one and
// appends a mark after each, so a run that is killed or fails is finished by
// the next one on the node without applying any record twice.
//
// Layout, little-endian, each field at its offset:
//   header (62 bytes)
//     0  8  "DUVUOPJ1"
//     8 36  user name, zero-terminated (the name in the user record, cut
//           to 35 characters)
//    44  4  number of records
//    48 14  the user's state when the records were taken (see below)
//   the records, 54 bytes each as in DUV.UOP
//   entries, 19 bytes each, appended one at a time:
//     0  1  kind: 'A' record applied, 'W' the other user's wait was logged,
//           'R' the rest is being handed back to DUV.UOP, 'V' that hand-back
//           did not happen
//     1  4  index of the record ('A'), else 0
//     5 14  the user's state after the record ('A'), else zeros
//   state (14 bytes): level 16-bit, credits 32-bit, kilobytes used 32-bit,
//   minutes left of the call 32-bit signed.
// An entry cut short at the end (a killed or failed write) and anything after
// an entry that does not fit are ignored, and cut off before more entries are
// appended. A journal can move, whole, to its user's waiting name and back
// (see WaitingJournalPath).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/reward_queue.h"

namespace uop {

// What a record can change, and what the journal keeps to recognise a change
// that reached the disk.
struct UserState {
  uint16_t level = 0;
  uint32_t credits = 0;
  int32_t kbytes = 0;
  int32_t minutes = 0;
  bool operator==(const UserState&) const = default;
};

inline constexpr std::string_view kJournalMagic = "DUVUOPJ1";
inline constexpr size_t kJournalUserOffset = 8;
inline constexpr size_t kJournalUserField = 36;
inline constexpr size_t kJournalCountOffset = 44;
inline constexpr size_t kJournalStateOffset = 48;
inline constexpr size_t kJournalStateSize = 14;
inline constexpr size_t kJournalHeaderSize = 62;
inline constexpr size_t kJournalEntrySize = 19;

enum class JournalEntry : char { Applied = 'A', WaitLogged = 'W', HandBack = 'R', HandBackVoid = 'V' };

struct Journal {
  std::string user;
  std::vector<RewardRecord> records;
  UserState start;     // before the first record
  size_t applied = 0;  // records 0 .. applied-1 are done
  UserState last;      // after the last applied record (start when none)
  bool waitLogged = false;
  bool handingBack = false;  // the last entry is 'R'
  size_t validBytes = 0;     // up to the end of the last entry read
};

// Header and records of a new journal.
std::string EncodeJournal(std::string_view user, const std::vector<RewardRecord>& records,
                          const UserState& start);
std::string EncodeJournalEntry(JournalEntry kind, uint32_t index = 0, const UserState& after = {});
// False when the header or the records are incomplete or damaged.
bool DecodeJournal(std::string_view bytes, Journal& j);

// File names in the DUVPath directory.
std::string JournalPath(std::string_view duvPath, uint16_t node);
// The rest of the queue while the user's records are taken out.
std::string TakeTempPath(std::string_view duvPath, uint16_t node);
// The journal without a torn tail, before it replaces the journal.
std::string JournalTempPath(std::string_view duvPath, uint16_t node);
// The queue with the records handed back, before it replaces DUV.UOP.
std::string HandBackTempPath(std::string_view duvPath, uint16_t node);
// Where a journal waits for its user's next logon when another user logs on
// at its node: "<8 hex digits>.DUW", a hash of the user's name, so that the
// user's next logon on any node finds it.
std::string WaitingJournalPath(std::string_view duvPath, std::string_view user);

}  // namespace uop
