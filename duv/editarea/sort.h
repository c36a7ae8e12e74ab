// Sorting the entries of the area being edited: the whole list or a marked
// range, by one of eight modes (1 name, 3 extension, 5 size, 7 date; the even
// modes are the same keys descending). Entries are reordered in place; text
// entries take part like file entries. Nothing is written to disk here.
#pragma once

#include <cstdint>
#include <optional>

struct EditAreaState;
struct FileCfgRecord;
struct FileEntry;
struct EntryList;
enum class FilesBbsLayout : uint8_t;

// Entries first..last of a list, both included, in either order.
struct EntryRange {
  int first = 0, last = 0;
};

// Entry a sorts before entry b in the mode. False for every pair in a mode
// outside 1..8.
bool EntryLess(const FileEntry& a, const FileEntry& b, uint8_t mode);

// Sorts entries first..last (inclusive) of the list by the mode. Size and date
// must be known already (CheckFileStatus). A mode outside 1..8 leaves the
// order unchanged.
void SortRange(EntryList& list, int first, int last, uint8_t mode);

// Runs CheckFileStatus on every entry of first..last that needs it.
void CheckRangeStatus(EntryList& list, int first, int last, const FileCfgRecord& area, FilesBbsLayout layout);

// The two questions (key, then order) on row 25, then the sort of the range
// or, without one, of the whole list of the area being edited. The area is
// marked changed only when a sort was done.
void SortDialog(EditAreaState& s, std::optional<EntryRange> range = std::nullopt);

// The sort before an area is saved on leaving: the "Sorting files..." line,
// then the whole list by the AutoSort mode (nothing when it is 0).
void AutoSort(EntryList& list, const FileCfgRecord& area, FilesBbsLayout layout);

// The O command's question: sort the whole area, or mark a range first.
enum class SortChoice { None, WholeArea, MarkRange };
SortChoice AskSortWholeOrRange();

// ENTER ends a marked range at the cursor: the mark's start..cursor in either
// order. A range started with O, R asks through SortDialog; one started with
// ALT-W sorts by DefaultSort with the busy line on row 1. The area is marked
// changed in both cases.
void FinishSortRange(EditAreaState& s);
