/*
 * Brings listed entries in line with their files on the disk and edits the entry list in memory.
 * The CheckFileStatus overloads differ only in how they reach the file; all end in ApplyStatus,
 * which marks the entry present or missing. Size and date are taken from the disk only where the
 * layout does not carry them itself. The list functions keep taggedCount in step as entries enter
 * and leave.
 */
#include "duv/filesbbs/entries.h"

#include <algorithm>
#include <limits>

#include "common/settings.h"
#include "common/textutil.h"
#include "duv/areas/area_table.h"
#include "duv/filesbbs/reader.h"
#include "platform/dosfs.h"

void CheckFileStatus(FileEntry& entry, const FileCfgRecord& area, FilesBbsLayout layout) {
  CheckFileStatus(entry, area.filePath, layout);
}

void CheckFileStatus(FileEntry& entry, std::string_view areaFilePath, FilesBbsLayout layout) {
  // The join refuses names holding a separator or "..", so a crafted line can
  // only ever name a file inside the area's own directory.
  std::optional<std::string> path = plat::JoinEntryPath(areaFilePath, entry.name, entry.extension);
  // A name the join refuses is treated like a file that is not there, without touching the disk.
  ApplyStatus(entry, layout, path ? plat::StatFile(*path) : std::nullopt);
}

void CheckFileStatus(FileEntry& entry, plat::DirHandle& areaDir, FilesBbsLayout layout) {
  std::optional<std::string> file = plat::EntryFileName(entry.name, entry.extension);
  ApplyStatus(entry, layout, file ? areaDir.Stat(*file) : std::nullopt);
}

void ApplyStatus(FileEntry& entry, FilesBbsLayout layout, const std::optional<plat::FileStatus>& st) {
  // A directory or other special file under the entry's name counts as missing.
  if (st && st->regular) ApplyFoundFile(entry, layout, st->size, st->dosTime);
  else ApplyMissingFile(entry, layout);
}

bool OpenAreaDirectory(plat::DirHandle& dir, std::string_view areaFilePath) {
  // An empty path is the current directory, as a joined entry path reads it.
  return dir.Open(areaFilePath.empty() ? std::string_view(".") : areaFilePath);
}

namespace {
bool LayoutCarriesSize(FilesBbsLayout l) {
  return l == FilesBbsLayout::FDSE || l == FilesBbsLayout::FSDE || l == FilesBbsLayout::FSE;
}
bool LayoutCarriesDate(FilesBbsLayout l) {
  return l == FilesBbsLayout::FDSE || l == FilesBbsLayout::FSDE || l == FilesBbsLayout::FDE;
}
}  // namespace

bool LayoutCarriesSizeAndDate(FilesBbsLayout l) { return LayoutCarriesSize(l) && LayoutCarriesDate(l); }

void ApplyFoundFile(FileEntry& entry, FilesBbsLayout layout, int64_t size, uint32_t dosTime) {
  if (!LayoutCarriesDate(layout)) {
    // The upper 16 bits hold the DOS date: 5 bits day, 4 bits month, 7 bits years since 1980.
    // 0x5821 gives day 1, month 1 and 1980 + 44 = 2024, stored as 24.
    const uint32_t date = dosTime >> 16;
    entry.day = static_cast<uint8_t>(date & 0x1F);
    entry.month = static_cast<uint8_t>((date >> 5) & 0x0F);
    entry.year = static_cast<uint8_t>((1980 + ((date >> 9) & 0x7F)) % 100);
  }
  if (!LayoutCarriesSize(layout))
    entry.size = static_cast<int32_t>(std::min<int64_t>(size, std::numeric_limits<int32_t>::max()));
  entry.flags |= kEntryPresent;
}

void ApplyMissingFile(FileEntry& entry, FilesBbsLayout layout) {
  // What the FILES.BBS carries itself stays, so a save does not wipe the
  // listed size or date of a file that is only away for now (a CD not in
  // the drive, a file being moved).
  entry.flags |= kEntryMissing;
  if (!LayoutCarriesSize(layout)) entry.size = 0;
  if (!LayoutCarriesDate(layout)) entry.day = entry.month = entry.year = 0;
}

void ReleaseEntries(EntryList& list) {
  list.entries.clear();
  list.entries.shrink_to_fit();
  list.droppedEntries = 0;
}

bool FindEntry(const EntryList& list, std::string_view name, std::string_view extension) {
  return std::any_of(list.entries.begin(), list.entries.end(),
                     [&](const auto& e) { return e->name == name && e->extension == extension; });
}

bool DescriptionContains(std::string_view text, const FileEntry& entry) {
  // An empty text would be found in every line, so it is made to match nothing.
  if (text.empty()) return false;
  const std::string wanted = UpperCase(text);
  // Lines are searched one by one, so a text that runs over a line break is not found.
  for (const std::string& line : entry.lines)
    if (UpperCase(line).find(wanted) != std::string::npos) return true;
  return false;
}

void RemoveEntry(EntryList& list, int index) { DetachEntry(list, index); }

std::unique_ptr<FileEntry> DetachEntry(EntryList& list, int index) {
  if (index < 0 || index >= list.Count()) return nullptr;
  auto at = list.entries.begin() + index;
  // The entry is moved out before its slot is erased; it keeps its address, and the caller owns
  // it. RemoveEntry drops the result and so destroys it.
  std::unique_ptr<FileEntry> e = std::move(*at);
  list.entries.erase(at);
  if (e->IsTagged() && list.taggedCount > 0) --list.taggedCount;
  return e;
}

void InsertEntry(EntryList& list, std::unique_ptr<FileEntry> entry, int index) {
  if (!entry) return;
  // An index out of range is pulled to the nearest end: -1 inserts at the front, one past the
  // count appends.
  index = std::clamp(index, 0, list.Count());
  // The tag must be read before the pointer is moved into the list below.
  if (entry->IsTagged()) ++list.taggedCount;
  list.entries.insert(list.entries.begin() + index, std::move(entry));
}

void InsertEntry(EntryList& list, const FileEntry& entry, int index) {
  InsertEntry(list, std::make_unique<FileEntry>(entry), index);
}
