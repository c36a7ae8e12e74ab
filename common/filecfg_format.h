// The layout of ProBoard's FILECFG.PRO: one 266-byte record per file area,
// little-endian, texts zero-terminated in fixed fields. The area table's
// reader, the board generator (tools/pbgen) and the tests all place the
// fields by these offsets. Bytes not named here are not read.
#pragma once

#include <cstddef>

namespace filecfg {

inline constexpr size_t kRecordSize = 266;

inline constexpr size_t kNameOffset = 0;         // area name
inline constexpr size_t kListPathOffset = 80;    // the area's FILES.BBS
inline constexpr size_t kFilePathOffset = 160;   // the directory of its files
inline constexpr size_t kTextFieldSize = 80;     // each of the three texts: 79 characters and a zero
inline constexpr size_t kLevelOffset = 240;      // 16 bits
inline constexpr size_t kCopyLocalOffset = 246;  // non-zero: a CD-ROM area
inline constexpr size_t kGroupsOffset = 253;     // four group numbers, one byte each
inline constexpr size_t kGroupCount = 4;
inline constexpr size_t kAllGroupsOffset = 257;
inline constexpr size_t kDateFormatOffset = 263;  // date order of the area's FILES.BBS

}  // namespace filecfg
