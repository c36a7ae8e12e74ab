// The table of file areas, read from ProBoard's FILECFG.PRO (records of 266
// bytes, back to back; DUV never writes that file). The table keeps what the
// area lists need; the full record is re-read by its record number when a
// screen or a compiler needs more.
#pragma once

struct Settings;

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/filecfg_format.h"

inline constexpr size_t kFileCfgRecordSize = filecfg::kRecordSize;

// One area in the table.
struct AreaRecord {
  int16_t recordNumber = 0;  // 1-based position in FILECFG.PRO, empty slots counted
  std::string name;          // colour codes removed
  std::string filePath;      // directory of the area's files, as stored
  uint16_t level = 0;
};

// A full FILECFG.PRO record as far as DUV reads it.
struct FileCfgRecord {
  int16_t recordNumber = 0;
  std::string name;      // as stored (colour codes kept); empty: no area
  std::string listPath;  // FILES.BBS of the area
  std::string filePath;  // may or may not end in a backslash
  uint16_t level = 0;
  uint8_t copyLocal = 0;  // non-zero: a CD-ROM area
  std::array<uint8_t, 4> groups{};
  uint8_t allGroups = 0;   // 1: the area belongs to every group
  uint8_t dateFormat = 0;  // 0 MM-DD-YY, 1 YY-MM-DD, 2 DD-MM-YY
  bool IsCDROM() const { return copyLocal != 0; }
  bool IsEmpty() const { return name.empty(); }
};

// Decodes one 266-byte record; missing bytes of a shorter buffer read as zero.
FileCfgRecord DecodeFileCfgRecord(std::string_view bytes, int16_t recordNumber);

// Calls visit for every whole record of the file in order, empty slots
// included, reading one record at a time; a trailing part shorter than a
// record is ignored. False when the file cannot be opened. Throws
// plat::IoError on a read error.
bool ForEachFileCfgRecord(std::string_view fileCfgPath,
                          const std::function<void(const FileCfgRecord&)>& visit);

// Builds the table from every record with a name, in file order; a trailing
// part shorter than a record is ignored. False when no area exists or the file
// cannot be opened. Throws plat::IoError on a read error. Names are cleaned
// by the settings' description filter (colour codes always).
bool BuildAreaTable(std::string_view fileCfgPath, const Settings& settings);
int AreaCount();
const AreaRecord& AreaAt(int index);  // 0 <= index < AreaCount()
// Index of the area with that record number, -1 when it is not in the table.
int AreaIndexOfRecord(int recordNumber);
// Index of the first area whose file path is this one, -1 when none: the same
// text first; else the same ignoring case and one trailing backslash on either
// side (FILECFG.PRO paths come with and without it).
int FindAreaByPath(std::string_view path);
void ReleaseAreaTable();

// Re-reads the full record number n (1-based); nullopt when the file cannot
// be opened or holds no whole record n.
std::optional<FileCfgRecord> ReadFileCfgRecord(std::string_view fileCfgPath, int recordNumber);

// Every whole record of the file in order, empty slots included (callers skip
// them with IsEmpty); empty when the file cannot be opened.
std::vector<FileCfgRecord> ReadAllFileCfgRecords(std::string_view fileCfgPath);
