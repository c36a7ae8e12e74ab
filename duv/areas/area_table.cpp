/*
 * Reads fixed-size area records from a file and keeps a trimmed copy of the named ones in one
 * module-wide vector. BuildAreaTable fills that vector through ForEachFileCfgRecord, which decodes
 * whole records and passes them to a callback; the lookups then scan it in file order. A table
 * index and a record number drift apart once an empty slot is skipped, so callers translate with
 * AreaIndexOfRecord. The functions that return full records go back to the file and leave the
 * table alone.
 */
#include "duv/areas/area_table.h"

#include "common/binfield.h"
#include "common/filecfg_format.h"
#include "common/settings.h"
#include "common/textutil.h"
#include "platform/dosfs.h"

namespace {

// Refilled by BuildAreaTable and emptied by ReleaseAreaTable; a reference from AreaAt is dead
// after either.
std::vector<AreaRecord> g_areas;

}  // namespace

FileCfgRecord DecodeFileCfgRecord(std::string_view bytes, int16_t recordNumber) {
  using namespace filecfg;
  // A short buffer reads as if zero-filled to a whole record: the field
  // readers give 0 and empty texts past its end.
  const std::string_view b = bytes.substr(0, kRecordSize);
  FileCfgRecord r;
  r.recordNumber = recordNumber;
  r.name = GetZString(b, kNameOffset, kTextFieldSize);
  r.listPath = GetZString(b, kListPathOffset, kTextFieldSize);
  r.filePath = GetZString(b, kFilePathOffset, kTextFieldSize);
  r.level = GetU16(b, kLevelOffset);
  r.copyLocal = GetU8(b, kCopyLocalOffset);
  for (size_t i = 0; i < r.groups.size() && i < kGroupCount; ++i) r.groups[i] = GetU8(b, kGroupsOffset + i);
  r.allGroups = GetU8(b, kAllGroupsOffset);
  r.dateFormat = GetU8(b, kDateFormatOffset);
  return r;
}

bool ForEachFileCfgRecord(std::string_view fileCfgPath,
                          const std::function<void(const FileCfgRecord&)>& visit) {
  plat::File f;
  if (!f.Open(fileCfgPath, plat::File::Mode::Read)) return false;
  // Many records per read (a board has thousands); a short record at the end
  // is not a record.
  constexpr size_t kRecordsPerRead = 256;
  std::string buf(kFileCfgRecordSize * kRecordsPerRead, '\0');
  int16_t number = 0;
  for (;;) {
    const size_t got = f.Read(buf.data(), buf.size());
    // With 600 bytes read, at takes 0 and 266; the last 68 bytes are dropped because 532 + 266
    // exceeds 600.
    for (size_t at = 0; at + kFileCfgRecordSize <= got; at += kFileCfgRecordSize)
      visit(DecodeFileCfgRecord(std::string_view(buf).substr(at, kFileCfgRecordSize), ++number));
    // A file of exactly 256 records fills the buffer, so it takes a second read, giving 0, to end
    // the loop.
    if (got < buf.size()) break;
  }
  return true;
}

bool BuildAreaTable(std::string_view fileCfgPath, const Settings& settings) {
  g_areas.clear();
  // Names are shown without their colour codes whatever FilterPCB says: the
  // codes are meant for ProBoard's own screens.
  DescriptionFilter nameFilter = DescriptionFilterOf(settings, false);
  nameFilter.pcb = true;
  const bool opened = ForEachFileCfgRecord(fileCfgPath, [&](const FileCfgRecord& full) {
    // The skipped slot has used up its number: with record 2 empty, record 3 lands at index 1.
    if (full.IsEmpty()) return;
    AreaRecord a;
    a.recordNumber = full.recordNumber;
    a.name = FilterDescription(full.name, nameFilter);
    a.filePath = full.filePath;
    a.level = full.level;
    g_areas.push_back(std::move(a));
  });
  g_areas.shrink_to_fit();
  return opened && !g_areas.empty();
}

int AreaCount() { return static_cast<int>(g_areas.size()); }

// A negative index becomes a huge size_t, so at() throws std::out_of_range for it as for one past
// the end.
const AreaRecord& AreaAt(int index) { return g_areas.at(static_cast<size_t>(index)); }

int AreaIndexOfRecord(int recordNumber) {
  for (size_t i = 0; i < g_areas.size(); ++i)
    if (g_areas[i].recordNumber == recordNumber) return static_cast<int>(i);
  return -1;
}

int FindAreaByPath(std::string_view path) {
  // The exact pass covers the whole table first, so an exact match near the end beats a loose one
  // near the start.
  for (size_t i = 0; i < g_areas.size(); ++i)
    if (g_areas[i].filePath == path) return static_cast<int>(i);
  auto loose = [](std::string_view p) {
    if (!p.empty() && p.back() == '\\') p.remove_suffix(1);
    return UpperCase(p);
  };
  const std::string wanted = loose(path);
  for (size_t i = 0; i < g_areas.size(); ++i)
    if (loose(g_areas[i].filePath) == wanted) return static_cast<int>(i);
  return -1;
}

void ReleaseAreaTable() {
  g_areas.clear();
  g_areas.shrink_to_fit();
}

std::optional<FileCfgRecord> ReadFileCfgRecord(std::string_view fileCfgPath, int recordNumber) {
  if (recordNumber < 1) return std::nullopt;
  plat::File f;
  if (!f.Open(fileCfgPath, plat::File::Mode::Read)) return std::nullopt;
  // Widened before multiplying; record 3 starts at 2 * 266 = 532 and needs a file of at least 798
  // bytes.
  int64_t pos = static_cast<int64_t>(recordNumber - 1) * static_cast<int64_t>(kFileCfgRecordSize);
  if (pos + static_cast<int64_t>(kFileCfgRecordSize) > f.Size()) return std::nullopt;
  f.Seek(pos);
  std::string buf(kFileCfgRecordSize, '\0');
  if (f.Read(buf.data(), buf.size()) != kFileCfgRecordSize) return std::nullopt;
  return DecodeFileCfgRecord(buf, static_cast<int16_t>(recordNumber));
}

std::vector<FileCfgRecord> ReadAllFileCfgRecords(std::string_view fileCfgPath) {
  std::vector<FileCfgRecord> records;
  ForEachFileCfgRecord(fileCfgPath, [&](const FileCfgRecord& r) { records.push_back(r); });
  return records;
}
