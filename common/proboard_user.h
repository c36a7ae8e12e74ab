// ProBoard's user record and level table, as far as the suite reads and
// writes them: the reward and punish host changes a user's record, the
// sample board's generator writes records and a level table.
#pragma once

#include <cstddef>

namespace pbuser {

struct UserRecordLayout {
  size_t nameOffset = 4;  // zero-terminated
  size_t nameField = 36;
  size_t levelOffset = 96;     // 16-bit
  size_t creditsOffset = 584;  // 32-bit, unsigned: kilobytes uploaded
  size_t kbytesOffset = 884;   // 32-bit, signed: kilobytes used
  size_t minSize = 888;        // a record shorter than this is not one
};
inline constexpr UserRecordLayout kUserRecord{};
// The bytes of a whole record (the image a generated user record has).
inline constexpr size_t kUserRecordSize = 1000;

// One entry of the table of security levels.
inline constexpr size_t kLevelEntrySize = 28;
inline constexpr size_t kLevelValueOffset = 0;  // 16-bit
inline constexpr size_t kLevelIdOffset = 8;     // zero-terminated
inline constexpr size_t kLevelIdField = kLevelEntrySize - kLevelIdOffset;

}  // namespace pbuser
