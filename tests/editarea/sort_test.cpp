/*
 * Checks the ordering of file entries, from the bare comparison up to the keyboard dialogs. Rows
 * of plain data become a fresh entry list, a sort runs over all or part of it, and the result is
 * flattened to one string, so that an expected order reads as a line of names. Later tests drive
 * the same sort through scripted keys, global settings and a marked range, and also look at the
 * screen and the changed flag. The list lives inside the fixture's edit state, so direct sorts and
 * dialog calls work on the same entries.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "common/settings.h"
#include "duv/areas/area_table.h"
#include "duv/editarea/edit_state.h"
#include "duv/editarea/sort.h"
#include "duv/filesbbs/entries.h"
#include "duv/filesbbs/reader.h"
#include "platform/dosfs.h"
#include "tests/support/screen_text.h"
#include "tests/support/temp_dir.h"

namespace {

// Only borrows the name, so the string behind it must outlive every use of the row. The entries
// built from it hold their own copies.
struct EntryRow {
  const char* name;  // "NAME.EXT"; "" for a text entry
  int32_t size;
  uint8_t day, month, year;
};

// Splits at the first dot: "A1.ZIP" gives "A1" and "ZIP", while "B." gives "B" and an empty
// extension. Setting the present or text flag marks the status as known, so sorting by size or
// date uses the row's figures.
std::unique_ptr<FileEntry> Make(const EntryRow& s) {
  auto e = std::make_unique<FileEntry>();
  const std::string n = s.name;
  if (n.empty()) {
    e->flags = kEntryText;
  } else {
    const size_t dot = n.find('.');
    e->name = n.substr(0, dot);
    e->extension = dot == std::string::npos ? "" : n.substr(dot + 1);
    e->flags = kEntryPresent;
  }
  e->size = s.size;
  e->day = s.day;
  e->month = s.month;
  e->year = s.year;
  e->lines = {n.empty() ? "text" : "d"};
  return e;
}

// Replaces the former entries, so raw pointers taken from the list before this call dangle
// afterwards.
void Fill(EntryList& list, const std::vector<EntryRow>& rows) {
  list.entries.clear();
  for (const EntryRow& s : rows) list.entries.push_back(Make(s));
}

// "NAME.EXT" per entry, "-" for a text entry, joined by blanks.
std::string Order(const EntryList& list) {
  std::string s;
  for (int i = 0; i < list.Count(); ++i) {
    if (i) s += ' ';
    s += list[i].IsText() ? std::string("-") : list[i].FileName();
  }
  return s;
}

// A text entry, a missing file (size and date 0 once checked), names with
// "-", "!" and digits, equal sizes and dates.
const std::vector<EntryRow> kTable = {
    {"A1.ZIP", 300, 1, 1, 98}, {"", 0, 0, 0, 0},         {"A.ZIP", 100, 5, 6, 99},
    {"A-B.ZIP", 100, 1, 1, 0}, {"GONE.ARJ", 0, 0, 0, 0}, {"!READ.ME", 50, 31, 12, 69},
    {"B.ARJ", 300, 1, 1, 70},  {"B.", 5, 2, 1, 70},
};

class SortTest : public ScriptedScreenTest {
 protected:
  void SetUp() override {
    ScriptedScreenTest::SetUp();
    s_.layout = FilesBbsLayout::FDSE;
  }
  // Must stay declared before the two references below, which bind to its members.
  EditAreaState s_;
  EntryList& list_ = s_.list;
  FileCfgRecord& area_ = s_.area;  // no directory: only unchecked entries would be looked up
};

TEST_F(SortTest, EveryModeOnATableOfEntries) {
  struct Case {
    uint8_t mode;
    std::string expected;
  } cases[] = {
      // A text entry's key "." sorts after "!" and before letters and digits.
      {1, "!READ.ME - A-B.ZIP A.ZIP A1.ZIP B. B.ARJ GONE.ARJ"},
      {2, "GONE.ARJ B.ARJ B. A1.ZIP A.ZIP A-B.ZIP - !READ.ME"},
      {3, "- B. B.ARJ GONE.ARJ !READ.ME A.ZIP A-B.ZIP A1.ZIP"},
      {4, "A1.ZIP A-B.ZIP A.ZIP !READ.ME GONE.ARJ B.ARJ B. -"},
      {5, "- GONE.ARJ B. !READ.ME A-B.ZIP A.ZIP A1.ZIP B.ARJ"},
      {6, "B.ARJ A1.ZIP A.ZIP A-B.ZIP !READ.ME B. GONE.ARJ -"},
      // The text entry and the missing file have day 0 of month 0 of 2000.
      {7, "B.ARJ B. A1.ZIP A.ZIP - GONE.ARJ A-B.ZIP !READ.ME"},
      {8, "!READ.ME A-B.ZIP GONE.ARJ - A.ZIP A1.ZIP B. B.ARJ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    // Refilled for each mode, so that no result depends on the order the previous mode left.
    Fill(list_, kTable);
    SortRange(list_, 0, list_.Count() - 1, c.mode);
    EXPECT_EQ(Order(list_), c.expected);
  }
}

// Equal entries must give false, as a strict ordering requires, and so must the modes outside 1 to
// 8. The \xE4 row fails if characters are compared as signed, since it would then be negative and
// come before "z".
TEST_F(SortTest, ComparisonByCodeWithoutCaseFolding) {
  struct Case {
    uint8_t mode;
    EntryRow a, b;
    bool less;
  } cases[] = {
      {1, {"A-B.ZIP", 0, 0, 0, 0}, {"A.ZIP", 0, 0, 0, 0}, true},
      {1, {"A.ZIP", 0, 0, 0, 0}, {"A1.ZIP", 0, 0, 0, 0}, true},
      {1, {"Z.ZIP", 0, 0, 0, 0}, {"a.ZIP", 0, 0, 0, 0}, true},
      {1, {"AB.ZIP", 0, 0, 0, 0}, {"AB.ZIP", 0, 0, 0, 0}, false},
      {1, {"\xE4.ZIP", 0, 0, 0, 0}, {"z.ZIP", 0, 0, 0, 0}, false},  // high ASCII sorts last
      {3, {"Z.A", 0, 0, 0, 0}, {"A.AB", 0, 0, 0, 0}, true},
      {5, {"B.ZIP", -1, 0, 0, 0}, {"A.ZIP", 0, 0, 0, 0}, true},  // sizes are signed
      {7, {"B.ZIP", 0, 31, 12, 99}, {"A.ZIP", 0, 1, 1, 0}, true},
      {7, {"A.ZIP", 0, 1, 1, 69}, {"B.ZIP", 0, 1, 1, 70}, false},
      {8, {"A.ZIP", 0, 2, 3, 4}, {"B.ZIP", 0, 2, 3, 4}, false},
      {0, {"A.ZIP", 0, 0, 0, 0}, {"B.ZIP", 0, 0, 0, 0}, false},
      {9, {"A.ZIP", 0, 0, 0, 0}, {"B.ZIP", 0, 0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EntryLess(*Make(c.a), *Make(c.b), c.mode), c.less)
        << "mode " << int(c.mode) << ": " << c.a.name << " < " << c.b.name;
  }
}

// Both bounds are inclusive. A single entry or a reversed range changes nothing, and an end past
// the list is cut to the last entry: 6..20 sorts just entries 6 and 7.
TEST_F(SortTest, RangesSortOnlyTheirEntries) {
  struct Case {
    int first, last;
    std::string expected;
  } cases[] = {
      {1, 3, "A1.ZIP - A-B.ZIP A.ZIP GONE.ARJ !READ.ME B.ARJ B."},
      {4, 4, "A1.ZIP - A.ZIP A-B.ZIP GONE.ARJ !READ.ME B.ARJ B."},
      {5, 2, "A1.ZIP - A.ZIP A-B.ZIP GONE.ARJ !READ.ME B.ARJ B."},
      {6, 20, "A1.ZIP - A.ZIP A-B.ZIP GONE.ARJ !READ.ME B. B.ARJ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
    Fill(list_, kTable);
    SortRange(list_, c.first, c.last, 1);
    EXPECT_EQ(Order(list_), c.expected);
  }
  // An empty list gives Count() - 1 = -1 as the last index, which has to be accepted.
  EntryList empty;
  SortRange(empty, 0, -1, 1);
  EXPECT_TRUE(empty.Empty());
}

TEST_F(SortTest, ModesOutsideOneToEightKeepTheOrder) {
  for (uint8_t mode : {0, 9, 255}) {
    Fill(list_, kTable);
    const std::string before = Order(list_);
    SortRange(list_, 0, list_.Count() - 1, mode);
    EXPECT_EQ(Order(list_), before) << int(mode);
  }
}

TEST_F(SortTest, LargeListsComeOutOrderedWithEveryEntryKept) {
  std::mt19937 rng(12345);
  std::vector<EntryRow> rows;
  std::vector<std::string> names;
  // All names are complete before any row takes a c_str(). Growing this vector moves its strings,
  // which can invalidate pointers into short ones.
  for (int i = 0; i < 3000; ++i) {
    names.push_back("F" + std::to_string(rng() % 500));  // many equal keys
  }
  for (const std::string& n : names) {
    rows.push_back({n.c_str(), static_cast<int32_t>(rng() % 50), 1, 1, 90});
  }
  for (uint8_t mode : {1, 6}) {
    Fill(list_, rows);
    // Addresses serve as identity here, because entries with equal names and sizes could not be
    // told apart by value.
    std::vector<const FileEntry*> before;
    for (auto& e : list_.entries) before.push_back(e.get());
    SortRange(list_, 0, list_.Count() - 1, mode);
    std::vector<const FileEntry*> after;
    for (auto& e : list_.entries) after.push_back(e.get());
    // The order has to be checked before the two sorts below, which rearrange both vectors by
    // address to compare them as sets.
    EXPECT_TRUE(std::is_sorted(after.begin(), after.end(),
                               [mode](auto* a, auto* b) { return EntryLess(*a, *b, mode); }));
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before) << "entries lost or duplicated";
  }
}

// The rows carry size 0, so ordering by size can only come from the files on disk: 300 bytes, 10
// bytes and one that does not exist.
TEST_F(SortTest, AutoSortChecksTheFilesFirst) {
  const TempDir temp("duv-sort");
  const std::filesystem::path& dir = temp.path();
  for (auto [name, size] : {std::pair{"BIG.ZIP", 300}, {"SMALL.ZIP", 10}}) {
    std::ofstream(dir / name) << std::string(size, 'x');
  }
  area_.filePath = dir.string();
  Fill(list_, {{"BIG.ZIP", 0, 0, 0, 0}, {"SMALL.ZIP", 0, 0, 0, 0}, {"NONE.ZIP", 0, 0, 0, 0}});
  // Make() marked the entries as present, which would keep their sizes at 0.
  for (auto& e : list_.entries) e->flags = 0;  // not checked yet

  // With 0 the list is neither sorted nor checked.
  g_settings.AutoSort = 0;
  AutoSort(list_, area_, FilesBbsLayout::FE);
  EXPECT_EQ(Order(list_), "BIG.ZIP SMALL.ZIP NONE.ZIP");
  EXPECT_TRUE(list_[0].NeedsStatusCheck());

  // Descending size happens to match the starting order, so the missing flag on the last entry is
  // what shows that the check ran.
  g_settings.AutoSort = 6;
  AutoSort(list_, area_, FilesBbsLayout::FE);
  EXPECT_EQ(Order(list_), "BIG.ZIP SMALL.ZIP NONE.ZIP");
  EXPECT_TRUE(list_[2].IsMissing());

  // The same list goes on without a refill; sizes 0, 10 and 300 now reverse it.
  g_settings.AutoSort = 5;
  AutoSort(list_, area_, FilesBbsLayout::FE);
  EXPECT_EQ(Order(list_), "NONE.ZIP SMALL.ZIP BIG.ZIP");
}

// The dialog asks for the key and then for the direction, taking letters in either case. Leaving
// at the first question keeps both the order and the changed flag as they were.
TEST_F(SortTest, DialogKeys) {
  struct Case {
    const char* what;
    const char* keys;
    // -1 calls the dialog without a range, which sorts the whole list.
    int first, last;
    bool changed;
    std::string expected;
  } cases[] = {
      {"ESC at the key question", "ESC", -1, -1, false, "A1.ZIP - A.ZIP A-B.ZIP GONE.ARJ !READ.ME B.ARJ B."},
      {"ENTER at the key question", "ENTER", -1, -1, false,
       "A1.ZIP - A.ZIP A-B.ZIP GONE.ARJ !READ.ME B.ARJ B."},
      {"name descending, whole list", "'n' 'D'", -1, -1, true,
       "GONE.ARJ B.ARJ B. A1.ZIP A.ZIP A-B.ZIP - !READ.ME"},
      {"extension, ENTER keeps ascending", "'E' ENTER", -1, -1, true,
       "- B. B.ARJ GONE.ARJ !READ.ME A.ZIP A-B.ZIP A1.ZIP"},
      {"size on a range", "'s' 'a'", 2, 5, true, "A1.ZIP - GONE.ARJ !READ.ME A-B.ZIP A.ZIP B.ARJ B."},
      {"date descending on a range", "'d' 'd'", 0, 2, true,
       "- A.ZIP A1.ZIP A-B.ZIP GONE.ARJ !READ.ME B.ARJ B."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fill(list_, kTable);
    sb->Push(c.keys);
    s_.changed = false;
    if (c.first < 0) SortDialog(s_);
    else SortDialog(s_, EntryRange{c.first, c.last});
    EXPECT_EQ(Order(list_), c.expected);
    EXPECT_EQ(s_.changed, c.changed);
    // Leftover keys would mean that the dialog ended before its last question.
    EXPECT_TRUE(sb->keys.empty());
  }
}

TEST_F(SortTest, DialogTextsOnTheMessageLineAndRowOne) {
  Fill(list_, kTable);
  // With only the first answer scripted, the second question runs out of keys and throws, leaving
  // its prompt on the screen to be read.
  sb->Push("'N'");
  EXPECT_THROW(SortDialog(s_), plat::ScriptExhausted);
  // The literals are split because a hex escape takes in every hex digit after it: "\xDD" followed
  // directly by "A" would be read as one longer escape.
  EXPECT_EQ(ScreenRow(25),
            "Sort in \xDD"
            "A\xDE A"
            "scending or \xDD"
            "D\xDE D"
            "escending order");
  EXPECT_EQ(AttrAt(1, 25), 0x0F);

  sb->Push("'N' 'A'");
  SortDialog(s_);
  EXPECT_EQ(ScreenRow(1), "\xDD Sorting files...");
  EXPECT_EQ(AttrAt(80, 1), 0x4F);

  sb->Push("ESC");
  EXPECT_EQ(AskSortWholeOrRange(), SortChoice::None);
  EXPECT_EQ(ScreenRow(25),
            "Sort the whole \xDD"
            "A\xDE A"
            "rea or mark a \xDD"
            "R\xDE R"
            "ange ?");
  // One key for each of the three calls below.
  sb->Push("'a' 'R' ENTER");
  EXPECT_EQ(AskSortWholeOrRange(), SortChoice::WholeArea);
  EXPECT_EQ(AskSortWholeOrRange(), SortChoice::MarkRange);
  EXPECT_EQ(AskSortWholeOrRange(), SortChoice::None);
}

// The mark may lie above or below the cursor, so 2..5 and 5..2 must sort the same entries.
// DefaultSort 2 is name descending, which puts GONE.ARJ first and !READ.ME last within the range.
TEST_F(SortTest, FinishedRangeInEitherDirection) {
  g_settings.DefaultSort = 2;
  struct Case {
    const char* what;
    int start, cursor;
    bool byDialog;
    const char* keys;
    std::string expected;
  } cases[] = {
      {"downwards by DefaultSort", 2, 5, false, "", "A1.ZIP - GONE.ARJ A.ZIP A-B.ZIP !READ.ME B.ARJ B."},
      {"upwards gives the same", 5, 2, false, "", "A1.ZIP - GONE.ARJ A.ZIP A-B.ZIP !READ.ME B.ARJ B."},
      {"through the dialog left with ESC still marks the area changed", 5, 2, true, "ESC",
       "A1.ZIP - A.ZIP A-B.ZIP GONE.ARJ !READ.ME B.ARJ B."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fill(list_, kTable);
    sb->Push(c.keys);
    s_.markStart = c.start;
    s_.cursor.current = c.cursor;
    s_.markWithDialog = c.byDialog;
    s_.changed = false;
    FinishSortRange(s_);
    EXPECT_EQ(Order(list_), c.expected);
    // Holds even after ESC, unlike a direct SortDialog() call, which leaves the flag false when
    // abandoned.
    EXPECT_TRUE(s_.changed);
  }
}

}  // namespace
