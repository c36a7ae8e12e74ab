// Tagging entries for the bulk commands: single keys, the Select dialog,
// locate and find, and the report on what is tagged.
#include "duv/editarea/tagging.h"

#include <cstdio>
#include <string>

#include "common/settings.h"
#include "common/textutil.h"
#include "duv/areas/area_table.h"
#include "duv/editarea/commands.h"
#include "duv/filesbbs/area_directory.h"
#include "duv/state.h"
#include "duv/ui/frame_window.h"
#include "duv/ui/line_input.h"
#include "duv/ui/output.h"
#include "platform/console.h"
#include "platform/keys.h"

namespace {

// Up to this many entries are looked up one by one; more cost one listing of
// the directory, which takes about as long as a few dozen lookups.
constexpr int kLookupsBeforeListing = 16;

// The early return keeps both counters exact: an entry that is tagged already adds nothing, so
// list.taggedCount stays equal to the number of entries carrying the flag, and newlyTagged counts
// real changes only.
void Tag(EntryList& list, FileEntry& e, int& newlyTagged) {
  if (e.IsTagged()) return;
  e.flags |= kEntryTagged;
  ++list.taggedCount;
  ++newlyTagged;
}

// Two-digit years below 70 are 20xx.
int DateKey(int day, int month, int year) { return FullYear(year) * 10000 + month * 100 + day; }

// Pure test on what the entry holds at this moment. TagMatching must have run the status check
// before it for the criteria NeedsStatus names, because dates, sizes and the present and missing
// flags may not be filled in until then.
bool Matches(const FileEntry& e, const SelectCriterion& c) {
  // Dates compare as one number, year first: 31-12-99 gives 19991231 and 01-01-00 gives 20000101,
  // so the century turn sorts correctly.
  const int date = DateKey(c.day, c.month, c.year);
  const bool present = (e.flags & kEntryPresent) != 0;
  switch (c.by) {
    case SelectBy::Name: return !e.IsText() && WildcardMatch(c.operand, e.FileName());
    // Presence is not asked here, so a missing file whose date the listing carries can match. A
    // date zeroed for a missing file cannot meet a typed one, whose day is at least 1.
    case SelectBy::DateOn: return e.day == c.day && e.month == c.month && e.year == c.year;
    // Without the presence test a missing file with a zeroed date would get the key 20000000 and
    // pass as older than any day from 2000 on.
    case SelectBy::DateBefore: return present && DateKey(e.day, e.month, e.year) < date;
    case SelectBy::DateAfter: return present && DateKey(e.day, e.month, e.year) > date;
    case SelectBy::CounterEqual: return !e.IsText() && e.downloadCounter == c.number;
    case SelectBy::CounterBelow: return !e.IsText() && e.downloadCounter < c.number;
    case SelectBy::CounterAbove: return !e.IsText() && e.downloadCounter > c.number;
    // The size tests do not ask for presence: a missing file counts with its listed size where the
    // layout carries one, otherwise with 0.
    case SelectBy::SizeEqual: return !e.IsText() && e.size == c.number;
    case SelectBy::SizeBelow: return !e.IsText() && e.size < c.number;
    case SelectBy::SizeAbove: return !e.IsText() && e.size > c.number;
    case SelectBy::Description: return DescriptionContains(c.operand, e);
    case SelectBy::Missing: return e.IsMissing();
    case SelectBy::Text: return e.IsText();
  }
  return false;
}

// True for the criteria that read a date, a size or the missing flag, which a status check may
// have to supply. Names, counters, descriptions and text entries are compared without going to the
// disk. A new criterion that reads file data has to be added here, since the default skips the
// check.
bool NeedsStatus(SelectBy by) {
  switch (by) {
    case SelectBy::DateOn:
    case SelectBy::DateBefore:
    case SelectBy::DateAfter:
    case SelectBy::SizeEqual:
    case SelectBy::SizeBelow:
    case SelectBy::SizeAbove:
    case SelectBy::Missing: return true;
    default: return false;
  }
}

// ---- The Select dialog ---------------------------------------------------------

constexpr int kSelectTitleRow = 6, kSelectBottom = 19;
constexpr int kCol = kFrameWindowTextCol;

// A question answered in a field: false on ESC or an empty answer.
bool Ask(int col, int row, std::string& answer, int width, InputMode mode = InputMode::Any) {
  // The answer passed in is the field's starting text and is overwritten even on ESC, so callers
  // must go by the return value and not by the string.
  InputResult r = LineInput({col, row, width, mode}, answer);
  answer = std::move(r.text);
  return !r.Cancelled() && !answer.empty();
}

// The letters drawn here are only text: SelectEntries accepts the keys and AskOperand acts on
// them, so an option has to be changed in all three places.
void DrawSelectOptions() {
  DrawFramedWindow("Select entries", kSelectTitleRow, kSelectBottom);
  WriteAt(kCol, 8, KeyCap("N", " on @X0Bn@X03ame"));
  WriteAt(kCol, 9, KeyCap("D", " on @X0Bd@X03ate"));
  WriteAt(kCol, 10, KeyCap("S", " on @X0Bs@X03ize"));
  WriteAt(kCol, 11, KeyCap("C", " on download @X0Bc@X03ounter"));
  WriteAt(kCol, 12, KeyCap("E", " on d@X0Be@X03scription"));
  WriteAt(kCol, 14, KeyCap("M", "@X0B M@X03issing entries"));
  WriteAt(kCol, 15, KeyCap("T", "@X0B T@X03ext entries"));
  WriteAt(kCol, 16, KeyCap("U", "@X0B U@X03ntag all"));
  WriteAt(kCol, 18, KeyCap("ESC", " Abort"));
}

// "=", "<" or ">" for a date, counter or size; 0 when the dialog ends.
int AskComparison(int option) {
  const bool date = option == 'D';
  WriteAt(kCol, 9, "@X0FS@X07elect");
  WriteAt(kCol, 11, KeyCap("=", date ? " on" : " equal to"));
  WriteAt(kCol, 12, KeyCap("<", date ? " before" : " less than"));
  WriteAt(kCol, 13, KeyCap(">", date ? " after" : " more than"));
  WriteAt(kCol, 15,
          option == 'D'   ? "@X07comparison date"
          : option == 'C' ? "@X07comparison counter"
                          : "@X07comparison size");
  // ENTER and ESC both leave the dialog; they are folded into 0, which cannot be mistaken for one
  // of the three comparison characters.
  const int key = ReadKeyInSet("=<>\r\x1b");
  return key == plat::kKeyEnter || key == plat::kKeyEsc ? 0 : key;
}

// The three arrays share one order, equal, below, above, and the index picks the column: option C
// with "<" gives index 1 and so CounterBelow. Any option other than D and C is taken as size.
SelectBy ByComparison(int option, int comparison) {
  const int i = comparison == '=' ? 0 : comparison == '<' ? 1 : 2;
  const SelectBy date[] = {SelectBy::DateOn, SelectBy::DateBefore, SelectBy::DateAfter};
  const SelectBy counter[] = {SelectBy::CounterEqual, SelectBy::CounterBelow, SelectBy::CounterAbove};
  const SelectBy size[] = {SelectBy::SizeEqual, SelectBy::SizeBelow, SelectBy::SizeAbove};
  return option == 'D' ? date[i] : option == 'C' ? counter[i] : size[i];
}

// Asks for the operand of the option; false when the dialog ends there.
bool AskOperand(int option, SelectCriterion& c) {
  // N, E, M and T finish inside this switch; D, C and S leave it to share the comparison question,
  // then ask for their value in the second switch. The caller must drop the criterion on false,
  // since c.by may have been set already.
  switch (option) {
    case 'N': {
      WriteAt(kCol, 9, "@X0FE@X07nter wildcard @X0F: ");
      std::string answer;
      if (!Ask(27, 9, answer, 12)) return false;
      c = {SelectBy::Name, UpperCase(answer)};
      return true;
    }
    case 'E': {
      WriteAt(kCol, 9, "@X0FT@X07ext to find in description @X0F: ");
      // The field opens with the search text shared with locate and find, cut to its 45 columns.
      // It is stored back only after a valid answer, so ESC leaves the shared text alone.
      std::string answer = CutString(g_state.searchText, 45);
      if (!Ask(kCol, 11, answer, 45)) return false;
      g_state.searchText = UpperCase(answer);
      c = {SelectBy::Description, g_state.searchText};
      return true;
    }
    case 'M': c.by = SelectBy::Missing; return true;
    case 'T': c.by = SelectBy::Text; return true;
    default: break;  // D, C, S
  }
  const int comparison = AskComparison(option);
  if (comparison == 0) return false;
  c.by = ByComparison(option, comparison);
  std::string answer;
  switch (option) {
    case 'D': {
      WriteAt(kCol, 17, "@X0FC@X07omparison date @X0F:");
      if (!Ask(28, 17, answer, 8)) return false;
      ListDay d = ReadTypedDate(answer, g_settings.DateFormat);
      // An impossible day or month ends the dialog like ESC does, so nothing gets tagged. This
      // also keeps day 0 out, which would otherwise equal the zeroed date of a missing file.
      if (d.day < 1 || d.day > 31 || d.month < 1 || d.month > 12) return false;
      // A year typed in full stands for its two digits.
      if (d.year >= 1970 && d.year <= 2069) d.year %= 100;
      c.day = d.day;
      c.month = d.month;
      c.year = d.year;
      return true;
    }
    case 'C':
      WriteAt(kCol, 17, "@X0FC@X07omparison counter @X0F:");
      // The field is two characters wide, so 99 is the highest counter that can be asked for.
      if (!Ask(31, 17, answer, 2)) return false;
      c.number = StrToInt(answer);
      return true;
    default:
      WriteAt(kCol, 17, "@X0FC@X07omparison size (in bytes) @X0F:");
      if (!Ask(39, 17, answer, 9, InputMode::Digits)) return false;
      // Ask has refused an empty answer, on which std::stol would throw. The largest value,
      // 999999999, is below the 2147483647 an int32_t holds.
      c.number = static_cast<int32_t>(std::stol(answer));  // 9 digits always fit
      return true;
  }
}

// ---- Locate and find --------------------------------------------------------------

// Asks on row 25 for the search text, starting with the shared one cut to
// width; stores the upper-cased answer back. False on ESC or an empty answer.
bool AskSearchText(std::string_view prompt, int col, int width, std::string& text) {
  ClearMessageLine();
  WriteColor(prompt);
  // The width is 12 for a wildcard and 33 for a text, so confirming a longer shared text unchanged
  // stores the shortened form back.
  std::string answer = CutString(g_state.searchText, static_cast<size_t>(width));
  if (!Ask(col, plat::Rows(), answer, width)) return false;
  g_state.searchText = text = UpperCase(answer);
  return true;
}

// Moves the cursor to the first entry after it that matches, or beeps; the
// search does not wrap around to the start.
template <typename Pred>
void MoveToNextMatch(EditAreaState& s, Pred matches) {
  // Starting one past the cursor makes a repeated search go on to the next match. On the last
  // entry the loop does not run and only the beep follows.
  for (int i = s.cursor.current + 1; i < s.Count(); ++i) {
    if (!matches(s.list[i])) continue;
    s.cursor.JumpTo(i, s.Count());
    return;
  }
  Beep(BeepKind::Normal);
}

// No files gives a plain "0" instead of a division by zero; otherwise two decimals, so 7 downloads
// over 3 files read "2.33".
std::string Average(int64_t downloads, int files) {
  if (files == 0) return "0";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%3.2f", static_cast<double>(downloads) / files);
  return buf;
}

}  // namespace

void CheckStatusOf(EntryList& list, const FileCfgRecord& area, FilesBbsLayout layout,
                   const std::function<bool(const FileEntry&)>& which) {
  // The first pass only counts the entries that still wait for a check, to choose the cheaper way:
  // 16 are looked up singly, 17 cause one listing.
  int needed = 0;
  for (const auto& e : list.entries)
    if (e->NeedsStatusCheck() && which(*e)) ++needed;
  if (needed <= kLookupsBeforeListing) {
    // A few: one status call each in the directory resolved once.
    plat::DirHandle dir;
    // With nothing to check the directory is not even opened, so a repeated command on checked
    // entries costs no disk access here.
    if (needed > 0) OpenAreaDirectory(dir, area.filePath);
    for (const auto& e : list.entries)
      if (e->NeedsStatusCheck() && which(*e)) CheckFileStatus(*e, dir, layout);
    return;
  }
  AreaDirectory dir(area);
  // AreaDirectory::Check passes over entries checked before, so only the caller's filter is tested
  // here. The listing itself is read at the first entry that needs it.
  for (const auto& e : list.entries)
    if (which(*e)) dir.Check(*e, layout);
}

int TagMatching(EntryList& list, const SelectCriterion& c, const FileCfgRecord& area, FilesBbsLayout layout) {
  // Every entry is checked, not just the likely ones, because each could meet the criterion once
  // its date, size or presence is known.
  if (NeedsStatus(c.by)) CheckStatusOf(list, area, layout, [](const FileEntry&) { return true; });
  int newlyTagged = 0;
  // Tags are only added, so several Select commands in a row build up the union of their matches.
  for (const auto& e : list.entries)
    if (Matches(*e, c)) Tag(list, *e, newlyTagged);
  return newlyTagged;
}

TaggedTotals CountTagged(EntryList& list, const FileCfgRecord& area, FilesBbsLayout layout) {
  // Only tagged entries are checked, as the others add nothing to the totals. It has to come
  // before the loop, which relies on the missing flag and the sizes.
  CheckStatusOf(list, area, layout, [](const FileEntry& e) { return e.IsTagged(); });
  TaggedTotals t;
  for (const auto& ref : list.entries) {
    const FileEntry& e = *ref;
    if (!e.IsTagged()) continue;
    ++t.tagged;
    // A text entry counts as tagged but has no file, so it stops here. With 5 tagged, 1 of them
    // text and 1 missing, Files() is 4, while the bytes come from 3 files.
    if (e.IsText()) {
      ++t.textEntries;
      continue;
    }
    // A missing file adds no bytes even when its listing still carries a size, yet its downloads
    // count below and enter the average.
    if (e.IsMissing()) ++t.missing;
    else t.bytes += e.size;
    t.downloads += e.downloadCounter;
  }
  return t;
}

// The count is adjusted after each flip, by the entry's new state: 3 tagged of 10 becomes 3 - 3 +
// 7 = 7.
void InvertTags(EditAreaState& s) {
  for (const auto& e : s.list.entries) {
    e->flags ^= kEntryTagged;
    s.list.taggedCount += e->IsTagged() ? 1 : -1;
  }
}

// Tag wants a counter for new tags; nobody needs the number here, so it is dropped.
void TagAll(EditAreaState& s) {
  int newlyTagged = 0;
  for (const auto& e : s.list.entries) Tag(s.list, *e, newlyTagged);
}

void UntagAll(EditAreaState& s) {
  for (const auto& e : s.list.entries) e->flags &= ~kEntryTagged;
  // A plain zero is exact because the loop above has cleared the flag on the whole list.
  s.list.taggedCount = 0;
}

void ToggleTagAndMoveDown(EditAreaState& s) {
  FileEntry& e = s.Current();
  e.flags ^= kEntryTagged;
  s.list.taggedCount += e.IsTagged() ? 1 : -1;
  // On the last entry the cursor stays, so pressing the key again there toggles the same entry
  // back.
  if (s.cursor.current < s.Count() - 1) ++s.cursor.current;
  // Off the page: the next page comes, not one row.
  if (!s.cursor.OnPage(s.cursor.current)) {
    s.cursor.top += s.cursor.pageSize;
    s.redrawPage = true;
  } else {
    s.redrawHighlight = true;
  }
}

void SelectEntries(EditAreaState& s) {
  DrawSelectOptions();
  const int key = ReadKeyInSet("NnDdSsCcEeMmTtUu\r\x1b");
  // The options must go before AskOperand runs, since its questions are written on the same rows.
  ClearFramedWindow(kSelectTitleRow, kSelectBottom);
  if (key == plat::kKeyEnter || key == plat::kKeyEsc) return;
  // Lower case is folded by the fixed ASCII distance of 32: 'n' (110) becomes 'N' (78). ENTER and
  // ESC have returned before this.
  const int option = key >= 'a' ? key - ('a' - 'A') : key;
  // Untagging needs no operand, so it never reaches AskOperand, which would take U for a size
  // comparison.
  if (option == 'U') {
    UntagAll(s);
    return;
  }
  SelectCriterion c;
  if (!AskOperand(option, c)) return;
  ShowBusyLine(" Selecting files...");
  TagMatching(s.list, c, s.area, s.layout);
}

void LocateEntry(EditAreaState& s) {
  std::string wildcard;
  if (!AskSearchText("@X0FW@X07ildcard to look for @X0F:", 24, 12, wildcard)) return;
  // A text entry has no name to match.
  MoveToNextMatch(s,
                  [&](const FileEntry& e) { return !e.IsText() && WildcardMatch(wildcard, e.FileName()); });
}

void FindText(EditAreaState& s) {
  std::string text;
  if (!AskSearchText("@X0FT@X07ext to look for in filename or description @X0F:", 47, 33, text)) return;
  // The text arrives in upper case. The file name is compared as it is stored, while
  // DescriptionContains folds each description line itself. Text entries take part through their
  // description only.
  MoveToNextMatch(s, [&](const FileEntry& e) {
    return (!e.IsText() && e.FileName().find(text) != std::string::npos) || DescriptionContains(text, e);
  });
}

void ShowTaggedInfo(EditAreaState& s) {
  ClearMessageLine();
  WriteColor("@X0FC@X07ounting...");
  // The busy text has to be on the screen before CountTagged, which may spend time on the
  // directory.
  plat::Flush();
  const TaggedTotals t = CountTagged(s.list, s.area, s.layout);
  ClearMessageLine();
  DrawFramedWindow("Tagged entries info", 7, 17);
  WriteAt(kCol, 9, "@X0F" + IntToStr(t.tagged) + "@X07 entries tagged.");
  WriteAt(kCol, 11,
          "@X0B" + IntToStr(t.Files()) + "@X07 files in @X0D" +
              FormatThousands(t.bytes, g_settings.CommaChar) + "@X07 bytes.");
  WriteAt(kCol, 12,
          "@X0E" + std::to_string(t.downloads) + "@X07 downloads, average @X0F" +
              Average(t.downloads, t.Files()) + "@X07 downloads per file.");
  WriteAt(kCol, 14, "@X0A" + IntToStr(t.textEntries) + "@X07 text entries.");
  WriteAt(kCol, 16, "@X0C" + IntToStr(t.missing) + "@X07 missing files.");
  ClearMessageLine();
  WriteColor("@X0BENTER @X03Continue");
  ReadKeyInSet("\r\x1b");
}
