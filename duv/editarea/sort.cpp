/*
 * Orders file entries in memory with an in-place quicksort over one comparison function, and asks
 * the questions that choose the key, the direction and the extent. The paths that sort run the
 * same steps: show the busy line, check the status of entries that need it, then sort. The check
 * has to come first because sizes and dates are compared as they stand in the entries. The mode
 * number carries both choices: an odd mode is ascending, and the next even one is the same key
 * descending.
 */
#include "duv/editarea/sort.h"

#include <algorithm>
#include <utility>

#include "common/settings.h"
#include "common/textutil.h"
#include "duv/editarea/edit_state.h"
#include "duv/filesbbs/entries.h"
#include "duv/filesbbs/reader.h"
#include "duv/ui/output.h"

namespace {

// Keys are at most 12 characters, short enough to stay off the heap.
std::string NameKey(const FileEntry& e) { return e.name + "." + e.extension; }
std::string ExtensionKey(const FileEntry& e) { return e.extension + "." + e.name; }

// -1, 0, 1 as the date of a is earlier, equal or later than that of b.
int CompareDates(const FileEntry& a, const FileEntry& b) {
  const int ya = FullYear(a.year), yb = FullYear(b.year);
  if (ya != yb) return ya < yb ? -1 : 1;
  if (a.month != b.month) return a.month < b.month ? -1 : 1;
  if (a.day != b.day) return a.day < b.day ? -1 : 1;
  return 0;
}

bool ValidMode(uint8_t mode) { return mode >= 1 && mode <= 8; }

const std::string kSortOnQuestion = "@X0FS@X07ort on @X0F: " + KeyCap("N", "@X0B N@X03ame  ") +
                                    KeyCap("E", "@X0B E@X03xtension  ") + KeyCap("S", "@X0B S@X03ize  ") +
                                    KeyCap("D", "@X0B D@X03ate");
const std::string kSortOrderQuestion = "@X0FS@X07ort in " + KeyCap("A", "@X0B A@X03scending @X07or ") +
                                       KeyCap("D", "@X0B D@X03escending @X07order");
const std::string kWholeOrRangeQuestion = "@X0FS@X07ort the whole " +
                                          KeyCap("A", "@X0B A@X03rea @X07or mark a ") +
                                          KeyCap("R", "@X0B R@X03ange @X0F? ");

void ShowSortingNotice() { ShowBusyLine(" Sorting files..."); }

void AskOnRow25(const std::string& text) {
  ClearMessageLine();
  WriteColor(text);
}

}  // namespace

bool EntryLess(const FileEntry& a, const FileEntry& b, uint8_t mode) {
  switch (mode) {
    case 1: return NameKey(a) < NameKey(b);
    case 2: return NameKey(a) > NameKey(b);
    case 3: return ExtensionKey(a) < ExtensionKey(b);
    case 4: return ExtensionKey(a) > ExtensionKey(b);
    // Equal sizes fall back to the name, and mode 6 reverses that too: of two 100-byte files,
    // A.ZIP comes before B.ZIP in mode 5 and after it in mode 6.
    case 5: return a.size < b.size || (a.size == b.size && NameKey(a) < NameKey(b));
    case 6: return a.size > b.size || (a.size == b.size && NameKey(a) > NameKey(b));
    case 7: {
      const int c = CompareDates(a, b);
      return c < 0 || (c == 0 && NameKey(a) < NameKey(b));
    }
    case 8: {
      const int c = CompareDates(a, b);
      return c > 0 || (c == 0 && NameKey(a) > NameKey(b));
    }
    default: return false;
  }
}

void SortRange(EntryList& list, int first, int last, uint8_t mode) {
  // Without a valid mode every pair compares equal; partitioning would still
  // swap entries around, so such a mode leaves the order alone.
  if (!ValidMode(mode)) return;
  // Bounds outside the list are cut to it: -2..99 on ten entries becomes 0..9. On an empty list
  // last becomes -1 and the loop does not run.
  first = std::max(first, 0);
  last = std::min(last, list.Count() - 1);
  auto& e = list.entries;
  while (first < last) {
    int i = first, j = last;
    // The pivot is held by reference: it stays the same entry while the
    // partition moves it.
    const FileEntry* pivot = e[static_cast<size_t>((first + last) / 2)].get();
    // The scans can end with i == j: C, B, A over 0..2 has pivot B, and one swap gives A, B, C
    // with i = j = 1. That entry then belongs to both parts, 0..1 and 1..2, which works because
    // they are sorted one after the other.
    while (i < j) {
      while (i < last && EntryLess(*e[static_cast<size_t>(i)], *pivot, mode)) ++i;
      while (j > first && EntryLess(*pivot, *e[static_cast<size_t>(j)], mode)) --j;
      // Equality counts too: swapping an entry with itself changes nothing, but the two steps
      // after it must still move i and j past each other.
      if (i <= j) {
        std::swap(e[static_cast<size_t>(i)], e[static_cast<size_t>(j)]);
        ++i;
        --j;
      }
    }
    // Recurse on the smaller part, go on with the larger: the depth stays
    // logarithmic whatever the data.
    if (j - first < last - i) {
      if (first < j) SortRange(list, first, j, mode);
      first = i;
    } else {
      if (i < last) SortRange(list, i, last, mode);
      last = j;
    }
  }
}

void CheckRangeStatus(EntryList& list, int first, int last, const FileCfgRecord& area,
                      FilesBbsLayout layout) {
  first = std::max(first, 0);
  last = std::min(last, list.Count() - 1);
  for (int i = first; i <= last; ++i) {
    if (list[i].NeedsStatusCheck()) CheckFileStatus(list[i], area, layout);
  }
}

void SortDialog(EditAreaState& s, std::optional<EntryRange> range) {
  AskOnRow25(kSortOnQuestion);
  uint8_t mode = 0;
  switch (ReadKeyInSet("NnEeSsDd\r\x1B")) {
    case 'N':
    case 'n': mode = 1; break;
    case 'E':
    case 'e': mode = 3; break;
    case 'S':
    case 's': mode = 5; break;
    case 'D':
    case 'd': mode = 7; break;
    // ESC and ENTER leave here, before the changed flag or any entry is touched.
    default: return;
  }
  AskOnRow25(kSortOrderQuestion);
  // ESC is not in this set, so the sort goes ahead once a key is chosen; ENTER means ascending.
  // Extension with D turns mode 3 into 4.
  const int order = ReadKeyInSet("AaDd\r");
  if (order == 'D' || order == 'd') ++mode;
  s.changed = true;
  ShowSortingNotice();
  CheckRangeStatus(s.list, 0, s.Count() - 1, s.area, s.layout);
  // The ends are put in order here because SortRange does nothing when first is greater than last.
  if (!range) SortRange(s.list, 0, s.Count() - 1, mode);
  else SortRange(s.list, std::min(range->first, range->last), std::max(range->first, range->last), mode);
}

void AutoSort(EntryList& list, const FileCfgRecord& area, FilesBbsLayout layout) {
  // Returning before the notice keeps the busy line and the status checks away when sorting is
  // off.
  if (g_settings.AutoSort == 0) return;
  ShowSortingNotice();
  CheckRangeStatus(list, 0, list.Count() - 1, area, layout);
  SortRange(list, 0, list.Count() - 1, g_settings.AutoSort);
}

SortChoice AskSortWholeOrRange() {
  AskOnRow25(kWholeOrRangeQuestion);
  switch (ReadKeyInSet("AaRr\r\x1B")) {
    case 'A':
    case 'a': return SortChoice::WholeArea;
    case 'R':
    case 'r': return SortChoice::MarkRange;
    default: return SortChoice::None;
  }
}

void FinishSortRange(EditAreaState& s) {
  // The cursor may stand above the mark: a mark at 7 and a cursor at 3 give 3..7.
  const int first = std::min(s.markStart, s.cursor.current);
  const int last = std::max(s.markStart, s.cursor.current);
  s.changed = true;
  if (s.markWithDialog) {
    SortDialog(s, EntryRange{first, last});
  } else {
    ShowSortingNotice();
    CheckRangeStatus(s.list, first, last, s.area, s.layout);
    SortRange(s.list, first, last, g_settings.DefaultSort);
  }
}
