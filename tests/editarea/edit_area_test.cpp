#include <ctime>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "common/settings.h"
#include "duv/areas/area_table.h"
#include "duv/editarea/commands.h"
#include "duv/filesbbs/entries.h"
#include "duv/filesbbs/reader.h"
#include "duv/state.h"
#include "platform/dosfs.h"
#include "tests/editarea/edit_area_fixture.h"
#include "tests/support/listing_files.h"

namespace fs = std::filesystem;

namespace {

// Stops at column 78, since columns 79 and 80 belong to the tagged and changed indicators.
std::string Header() { return ScreenText(59, 1, 20); }

// A FILES.BBS file line: the name in columns 1 to 12, the description from 14.
std::string Line(const std::string& name, const std::string& desc) {
  // "A.ZIP" has 5 characters and gets 8 blanks, which puts the description in column 14. The name
  // must not be longer than 12 characters: 13 would leave no blank, and beyond that the unsigned
  // subtraction wraps.
  return name + std::string(13 - name.size(), ' ') + desc;
}

struct NavCase {
  const char* keys;
  const char* entryCounter;  // columns 59-78 of row 1
  const char* firstRowName;  // entry on row 3
  int highlightedRow;
};
void PrintTo(const NavCase& c, std::ostream* os) { *os << '"' << c.keys << '"'; }

class Navigation : public EditAreaTest, public ::testing::WithParamInterface<NavCase> {};

TEST_P(Navigation, MovesCurrentAndPage) {
  // The list has 21 rows (3 to 23), so 25 entries give one full page and a rest of four.
  MakeArea(NumberedEntries(25));
  const NavCase& c = GetParam();
  ASSERT_FALSE(Run(c.keys));
  EXPECT_EQ(Header(), c.entryCounter);
  EXPECT_EQ(RowName(3), c.firstRowName);
  EXPECT_EQ(HighlightedRow(), c.highlightedRow);
}

INSTANTIATE_TEST_SUITE_P(TwentyFiveEntries, Navigation,
                         ::testing::Values(NavCase{"", " Entry    1 of 25   ", "NAME0001", 3},
                                           NavCase{"PGDN", " Entry   22 of 25   ", "NAME0022", 3},
                                           NavCase{"PGDN PGDN", " Entry   25 of 25   ", "NAME0005", 23},
                                           NavCase{"PGDN PGDN PGUP", " Entry    4 of 25   ", "NAME0001", 6},
                                           NavCase{"PGDN PGUP", " Entry    1 of 25   ", "NAME0001", 3},
                                           NavCase{"PGDN UP", " Entry   21 of 25   ", "NAME0021", 3},
                                           NavCase{"UP", " Entry    1 of 25   ", "NAME0001", 3},
                                           NavCase{"DOWN DOWN UP", " Entry    2 of 25   ", "NAME0001", 4},
                                           NavCase{"END", " Entry   21 of 25   ", "NAME0001", 23},
                                           NavCase{"END DOWN", " Entry   22 of 25   ", "NAME0002", 23},
                                           NavCase{"END HOME", " Entry    1 of 25   ", "NAME0001", 3},
                                           NavCase{"CTRL-END", " Entry   25 of 25   ", "NAME0022", 6},
                                           NavCase{"CTRL-PGDN DOWN", " Entry   25 of 25   ", "NAME0022", 6},
                                           NavCase{"CTRL-END HOME", " Entry   22 of 25   ", "NAME0022", 3},
                                           NavCase{"CTRL-END CTRL-HOME", " Entry    1 of 25   ", "NAME0001",
                                                   3},
                                           NavCase{"PGDN CTRL-PGUP", " Entry    1 of 25   ", "NAME0001", 3}));

// The mouse: a click on a list row (columns 1 to 34) makes its entry
// current, the wheel moves three entries and scrolls at the page edge; the
// description panel, the frames and rows without an entry take no click.
INSTANTIATE_TEST_SUITE_P(
    Mouse, Navigation,
    ::testing::Values(NavCase{"CLICK:5,8", " Entry    6 of 25   ", "NAME0001", 8},
                      NavCase{"CLICK:34,23", " Entry   21 of 25   ", "NAME0001", 23},
                      NavCase{"CLICK:40,8 CLICK:35,8 CLICK:5,2 CLICK:5,24", " Entry    1 of 25   ",
                              "NAME0001", 3},
                      NavCase{"PGDN CLICK:5,7", " Entry   22 of 25   ", "NAME0022", 3},
                      NavCase{"WHEELDOWN:50,12", " Entry    4 of 25   ", "NAME0001", 6},
                      NavCase{"END WHEELDOWN:50,12", " Entry   24 of 25   ", "NAME0004", 23},
                      NavCase{"CTRL-END WHEELUP:5,5 WHEELUP:5,5", " Entry   19 of 25   ", "NAME0019", 3}));

// A terminal of 40 rows: 36 list rows (3 to 38), the frame on row 39 and
// the status bar on row 40; the page moves by 36 and rounds to 36; a resize
// lays the page out again with the current entry on it.
TEST_F(EditAreaTest, TallerTerminalShowsMoreRowsAndPagesByThem) {
  sb->rows = 40;
  plat::Con().screen.rows = 40;
  MakeArea(NumberedEntries(80));
  struct Case {
    const char* keys;
    const char* header;
    const char* firstRow;
    int highlighted;
  };
  const Case kCases[] = {
      {"", " Entry    1 of 80   ", "NAME0001", 3},
      {"END", " Entry   36 of 80   ", "NAME0001", 38},
      {"END DOWN", " Entry   37 of 80   ", "NAME0002", 38},
      {"PGDN", " Entry   37 of 80   ", "NAME0037", 3},
      {"PGDN PGDN PGUP", " Entry   37 of 80   ", "NAME0037", 3},
      {"CTRL-END", " Entry   80 of 80   ", "NAME0073", 10},
      {"CLICK:5,38", " Entry   36 of 80   ", "NAME0001", 38},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.keys);
    sb->keys.clear();
    ASSERT_FALSE(Run(c.keys));
    EXPECT_EQ(Header(), c.header);
    EXPECT_EQ(RowName(3), c.firstRow);
    EXPECT_EQ(HighlightedRow(), c.highlighted);
    EXPECT_EQ(ScreenText(1, 39, 3), "\xC4\xC4\xC4");  // the frame
    EXPECT_EQ(ScreenText(35, 38, 1), "\xB3");
    EXPECT_EQ(AttrAt(1, 40), g_settings.StatusNormalColor);  // the status bar
  }
  // Back to 25 rows with entry 36 current: it stays on the shorter page.
  sb->keys.clear();
  sb->Push("END");
  sb->PushKey(plat::Key{0, plat::kScanResize});
  sb->rows = 25;
  ASSERT_FALSE(Run(""));
  EXPECT_EQ(plat::Rows(), 25);
  EXPECT_EQ(Header(), " Entry   36 of 80   ");
  EXPECT_EQ(RowName(3), "NAME0016");
  EXPECT_EQ(HighlightedRow(), 23);
  EXPECT_EQ(ScreenText(1, 24, 3), "\xC4\xC4\xC4");
}

// A resize taken by a screen opened from the area (the help, the editor)
// still reaches the area's page when that screen closes.
TEST_F(EditAreaTest, ResizeInAScreenOpenedFromTheAreaReachesItsPage) {
  MakeArea(NumberedEntries(80));
  for (const char* opener : {"F1", "ENTER"}) {
    SCOPED_TRACE(opener);
    plat::Con().screen.rows = 25;
    sb->rows = 40;
    sb->keys.clear();
    sb->Push(std::string("CTRL-HOME ") + opener);
    sb->PushKey(plat::Key{0, plat::kScanResize});
    sb->Push("ESC PGDN");
    ASSERT_FALSE(Run(""));
    EXPECT_EQ(Header(), " Entry   37 of 80   ");
    EXPECT_EQ(RowName(3), "NAME0037");
    EXPECT_EQ(ScreenText(1, 39, 3), "\xC4\xC4\xC4");
    EXPECT_EQ(AttrAt(1, 40), g_settings.StatusNormalColor);
  }
}

// A double click acts as ENTER on the entry it lands on (a text entry: the
// description editor), a click on a hotkey of the status bar as that key.
TEST_F(EditAreaTest, DoubleClickIsEnterAndHotkeysTakeClicks) {
  MakeArea({Line("NAME0001.ZIP", "First"), "Some text line", Line("NAME0003.ZIP", "Third")});
  ASSERT_FALSE(Run("DCLICK:5,4 'X' ESC"));
  EXPECT_EQ(Header(), " Entry    2 of 3    ");
  EXPECT_EQ(AttrAt(80, 1), colors::kChangedOn) << "the editor took the typed X";
  EXPECT_EQ(ScreenText(36, 3, 1), "X");

  // Bar 1: " F1/? Help  F2/CTRL-S Save ...": F1 opens the help, CTRL-S saves.
  sb->keys.clear();
  ASSERT_FALSE(Run("CLICK:3,25"));
  EXPECT_NE(ScreenText(1, 5, 80).find("Edit area help"), std::string::npos);
  // A key name of a help page takes clicks too: Down on page 4 leaves the
  // help and moves down; a click on its text does nothing.
  sb->keys.clear();
  ASSERT_FALSE(Run("F1 PGDN PGDN PGDN CLICK:20,14 CLICK:7,14"));
  EXPECT_EQ(Header(), " Entry    2 of 3    ");
  EXPECT_EQ(ScreenText(1, 2, 3), "\xC4\xC4\xC4");  // the area screen again

  // CTRL-X cuts a description; the click on CTRL-S saves, so ESC leaves
  // without the save question.
  sb->keys.clear();
  ASSERT_TRUE(Run("CTRL-X CLICK:18,25 ESC"));
  EXPECT_EQ(exit, AreaExit::ToSelection);
  EXPECT_EQ(FilesBbs().find("First"), std::string::npos) << FilesBbs();
}

TEST_F(EditAreaTest, EmptyRowsBelowTheLastEntry) {
  MakeArea(NumberedEntries(25));
  // The page now starts at entry 22, so entries fill rows 3 to 6 and row 7 is the first blank one.
  ASSERT_FALSE(Run("CTRL-END"));
  EXPECT_EQ(ScreenText(1, 7, 34), std::string(34, ' '));
  // Unused rows keep the colour of a normal name; the colour for an empty list is not used here.
  EXPECT_EQ(AttrAt(1, 23), colors::kName);
}

TEST_F(EditAreaTest, HeaderFrameAndRowLayout) {
  MakeArea({Line("NAME0001.ZIP", "Here"), Line("ABC.TXT", "Second"), ";comment"});
  fs::create_directories(FileDir());
  { std::ofstream(FileDir() + "/NAME0001.ZIP") << std::string(12345, 'x'); }
  // 3 March 2021, noon.
  std::tm tm{};
  tm.tm_year = 121;
  tm.tm_mon = 2;
  tm.tm_mday = 3;
  tm.tm_hour = 12;
  tm.tm_isdst = -1;
  ASSERT_TRUE(plat::SetFileDosTime(FileDir() + "/NAME0001.ZIP", plat::PackDosDateTime(std::mktime(&tm))));
  g_settings.DateFormat = 2;
  g_settings.EADateSeparatorChar = '/';
  ASSERT_FALSE(Run(""));

  EXPECT_EQ(ScreenText(1, 1, 58), " Area 1 : Test area" + std::string(39, ' '));
  EXPECT_EQ(AttrAt(1, 1), colors::kAreaName);
  EXPECT_EQ(AttrAt(59, 1), colors::kCountText);
  EXPECT_EQ(AttrAt(69, 1), colors::kCountNumbers);
  EXPECT_EQ(AttrAt(74, 1), colors::kCountNumbers);
  EXPECT_EQ(CharAt(35, 2), 0xC2);
  EXPECT_EQ(CharAt(35, 10), 0xB3);
  EXPECT_EQ(CharAt(35, 24), 0xC1);
  EXPECT_EQ(AttrAt(35, 10), colors::kFrame);

  // A present file: size right-aligned in 8, date YY/MM/DD in its colours.
  EXPECT_EQ(ScreenText(1, 3, 34), "  NAME0001 ZIP     12345 21/03/03 ");
  EXPECT_EQ(AttrAt(17, 3), colors::kSize);
  EXPECT_EQ(AttrAt(26, 3), colors::kDateDigits);
  EXPECT_EQ(AttrAt(28, 3), colors::kDateSep);
  // A missing file and a text entry.
  EXPECT_EQ(ScreenText(1, 4, 34), "  ABC      TXT   MISSING          ");
  EXPECT_EQ(AttrAt(18, 4), colors::kMissing);
  EXPECT_EQ(ScreenText(1, 5, 34), "                    Text          ");
  EXPECT_EQ(AttrAt(21, 5), colors::kText);
  EXPECT_EQ(AttrAt(3, 4), colors::kName);
}

TEST_F(EditAreaTest, SizesFromTheListAndTheirWidth) {
  // Size and date carried by the FILES.BBS (date first, area dates DD-MM-YY).
  MakeArea(
      {Line("BIG.ZIP", "29-07-97 2000000000 Ten digits"), Line("MID.ZIP", "01-02-03 123456789 Nine digits")});
  ASSERT_FALSE(Run(""));
  EXPECT_EQ(ScreenText(17, 3, 18), "200000000029.07.97");
  EXPECT_EQ(ScreenText(17, 4, 18), "12345678901.02.03 ");
  EXPECT_EQ(CharAt(35, 3), 0xB3);
}

struct DateOrderCase {
  int dateFormat;
  const char* date;  // columns 26 to 33 of the row
};
void PrintTo(const DateOrderCase& c, std::ostream* os) { *os << "DateFormat " << c.dateFormat; }

class DateOrder : public EditAreaTest, public ::testing::WithParamInterface<DateOrderCase> {};

TEST_P(DateOrder, FollowsDateFormat) {
  // The date in the list is read day first in all cases; DateFormat changes the display alone. Day
  // 29, month 07 and year 97 cannot be mistaken for each other, so a wrong order shows.
  MakeArea({Line("BIG.ZIP", "29-07-97 2000 Twenty-ninth of July")});
  g_settings.DateFormat = GetParam().dateFormat;
  g_settings.EADateSeparatorChar = '-';
  ASSERT_FALSE(Run(""));
  EXPECT_EQ(ScreenText(26, 3, 8), GetParam().date);
}

INSTANTIATE_TEST_SUITE_P(Formats, DateOrder,
                         ::testing::Values(DateOrderCase{0, "29-07-97"}, DateOrderCase{1, "07-29-97"},
                                           DateOrderCase{2, "97-07-29"}));

TEST_F(EditAreaTest, EmptyListScreen) {
  MakeArea({});
  // Moving, tagging, cutting, sorting, marking and ENTER in turn, none of which has an entry to
  // work on.
  ASSERT_FALSE(Run("DOWN CTRL-END ' ' CTRL-X O ALT-W ENTER"));
  EXPECT_EQ(ScreenText(1, 3, 34), " Empty FILES.BBS" + std::string(18, ' '));
  EXPECT_EQ(AttrAt(1, 3), colors::kEmpty);
  EXPECT_EQ(ScreenText(1, 4, 34), std::string(34, ' '));
  EXPECT_EQ(ScreenText(36, 3, 45), std::string(45, ' '));
  EXPECT_EQ(AttrAt(36, 3), colors::kDesc);
  EXPECT_EQ(ScreenText(36, 24, 45), std::string(45, '\xC4'));
  // The counter is left blank rather than showing 0 of 0.
  EXPECT_EQ(Header(), std::string(20, ' '));
  EXPECT_EQ(CharAt(80, 1), ' ');  // nothing there to change
}

TEST_F(EditAreaTest, TaggedAndChangedIndicators) {
  MakeArea(NumberedEntries(3));
  ASSERT_FALSE(Run(""));
  EXPECT_EQ(ScreenText(79, 1, 2), "  ");
  EXPECT_EQ(AttrAt(79, 1), colors::kTaggedOff);
  EXPECT_EQ(AttrAt(80, 1), colors::kChangedOff);

  // The blank key tags the entry and moves on to the next one, which is why the counter below
  // reads 2.
  ASSERT_FALSE(Run("' '"));
  EXPECT_EQ(CharAt(79, 1), 'T');
  EXPECT_EQ(AttrAt(79, 1), colors::kTaggedOn);
  EXPECT_EQ(CharAt(80, 1), ' ');  // tagging changes nothing in the file
  EXPECT_EQ(Header(), " Entry    2 of 3    ");
  // The tag mark sits in column 1, in a colour of its own beside that of the name.
  EXPECT_EQ(CharAt(1, 3), 0xAF);
  EXPECT_EQ(AttrAt(1, 3), colors::kTagFlag);
  EXPECT_EQ(AttrAt(3, 3), colors::kTaggedName);

  ASSERT_FALSE(Run("' ' UP"));  // the tagged row under the cursor
  EXPECT_EQ(AttrAt(1, 3), colors::kHighTagFlag);
  EXPECT_EQ(AttrAt(3, 3), colors::kHighTagged);

  ASSERT_FALSE(Run("CTRL-X"));
  // Character 15 in column 80 says that there are unsaved changes.
  EXPECT_EQ(CharAt(80, 1), 15);
  EXPECT_EQ(AttrAt(80, 1), colors::kChangedOn);

  // UP goes back to the entry just tagged, and the second blank takes the tag off. With no tagged
  // entry left the T disappears.
  ASSERT_FALSE(Run("' ' UP ' '"));  // untagged again
  EXPECT_EQ(CharAt(79, 1), ' ');
}

TEST_F(EditAreaTest, StatusBarsCycle) {
  MakeArea(NumberedEntries(2));
  ASSERT_FALSE(Run(""));
  // SetUp chose bar 1 as the default, and each Run starts with it again.
  EXPECT_EQ(ScreenRow(25).substr(0, 12), " F1/? Help  ");
  // Column 2 is part of the key name and highlighted; column 4 is the slash after it, in the
  // normal colour.
  EXPECT_EQ(AttrAt(2, 25), 0x3F);
  EXPECT_EQ(AttrAt(4, 25), 0x30);
  ASSERT_FALSE(Run("LEFT"));
  const std::string bar0 = ScreenRow(25);
  const std::string lead = " DUV 1.2   -   Memory available : ";
  EXPECT_EQ(bar0.substr(0, lead.size()), lead);
  // Without this check a missing number would pass the next line, since a search starting at the
  // end of the text finds nothing as well.
  ASSERT_GT(bar0.size(), lead.size());
  EXPECT_EQ(bar0.find_first_not_of("0123456789", lead.size()), std::string::npos) << bar0;
  ASSERT_FALSE(Run("LEFT LEFT"));
  // The bars are numbered 0 to 8: from 1, two steps to the left go to 0 and then around to 8.
  EXPECT_EQ(ScreenRow(25), " CTRL-H HTML  Left Prev status  Right Next status");
  ASSERT_FALSE(Run("RIGHT"));
  EXPECT_EQ(ScreenRow(25).substr(0, 14), " ENTER View & ");
  ASSERT_FALSE(Run("LEFT LEFT RIGHT"));  // 8 wraps to 0
  EXPECT_EQ(ScreenRow(25).substr(0, 5), " DUV ");
}

// After the shell every entry is checked again: a file the shell removed shows
// as missing. Layouts whose FILES.BBS carries size and date keep them.
struct ShellCase {
  const char* line;
  const char* details;  // columns 17 to 24 of the row after ALT-J
};
void PrintTo(const ShellCase& c, std::ostream* os) { *os << '"' << c.line << '"'; }

class ShellRescan : public EditAreaTest, public ::testing::WithParamInterface<ShellCase> {};

TEST_P(ShellRescan, EntriesCheckedAgainAfterTheShell) {
  MakeArea({GetParam().line});
  const std::string file = FileDir() + "/A.ZIP";
  // Four bytes on disk against the 2000 of the second case's list line, so a 2000 on the screen
  // can only come from the list.
  std::ofstream(file) << "data";
  const std::string shell = (dir / "shell.sh").string();
  // The script stands in for the command shell: it deletes the entry's file while the area is
  // open. It needs the execute right set below.
  std::ofstream(shell) << "#!/bin/sh\nrm -f '" << file << "'\n";
  fs::permissions(shell, fs::perms::owner_all);
  g_state.comspec = shell;
  ASSERT_FALSE(Run("ALT-J"));
  // Proves that the shell did run; the case that keeps its 2000 would pass without it too.
  ASSERT_FALSE(fs::exists(file));
  EXPECT_EQ(ScreenText(17, 3, 8), GetParam().details);
}

// The first line has no size or date, so the entry follows the disk and turns to missing. The
// second keeps the listed values although its file is gone as well.
INSTANTIATE_TEST_SUITE_P(Layouts, ShellRescan,
                         ::testing::Values(ShellCase{"A.ZIP        Alpha", " MISSING"},
                                           ShellCase{"A.ZIP        29-07-97 2000 Alpha", "    2000"}));

struct MarkCase {
  const char* keys;
  std::vector<std::string> rows;  // names on rows 3.. after the keys
};
void PrintTo(const MarkCase& c, std::ostream* os) { *os << '"' << c.keys << '"'; }

class RangeMarking : public EditAreaTest, public ::testing::WithParamInterface<MarkCase> {};

// Entries named J, I, H, ... A: sorting any range by name reverses it.
std::vector<std::string> ReversedEntries() {
  std::vector<std::string> lines;
  for (char c = 'J'; c >= 'A'; --c)
    lines.push_back(Line(std::string(1, c) + ".ZIP", std::string("Entry ") + c));
  return lines;
}

TEST_P(RangeMarking, SortsTheMarkedRangeOnly) {
  MakeArea(ReversedEntries());
  // With this value the ENTER that ends the range sorts by name at once; SortQuestion leaves the
  // setting alone and gets the sort dialog there.
  g_settings.DefaultSort = 1;
  const MarkCase& c = GetParam();
  ASSERT_FALSE(Run(c.keys));
  // Ten entries fit on one page, so entry i + 1 is on row 3 + i.
  for (size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(RowName(3 + static_cast<int>(i)), c.rows[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, RangeMarking,
    ::testing::Values(
        // Entry 10 up to entry 4: entries 4 to 10 are sorted.
        MarkCase{"CTRL-END ALT-W UP UP UP UP UP UP ENTER",
                 {"J", "I", "H", "A", "B", "C", "D", "E", "F", "G"}},
        // Entry 2 down to entry 5.
        MarkCase{"DOWN ALT-W DOWN DOWN DOWN ENTER", {"J", "F", "G", "H", "I", "E", "D", "C", "B", "A"}},
        // ESC aborts; ALT-W again restarts at the cursor.
        // (ENTER then opens the description editor, which ESC leaves.)
        MarkCase{"ALT-W CTRL-END ESC ENTER ESC", {"J", "I", "H", "G", "F", "E", "D", "C", "B", "A"}},
        MarkCase{"ALT-W DOWN DOWN DOWN ALT-W DOWN ENTER", {"J", "I", "H", "F", "G", "E", "D", "C", "B", "A"}},
        // Start equals end: one entry, nothing moves.
        MarkCase{"DOWN ALT-W ENTER", {"J", "I", "H", "G", "F", "E", "D", "C", "B", "A"}}));

TEST_F(EditAreaTest, MarkedRangeColoursAndBar) {
  MakeArea(ReversedEntries());
  ASSERT_FALSE(Run("DOWN DOWN DOWN ALT-W"));
  EXPECT_EQ(ScreenRow(25),
            "Marking sort range...  Hit \xDD"
            "ENTER\xDE to end the range, or \xDD"
            "ESC\xDE to abort.");
  EXPECT_EQ(HighlightedRow(), 6);  // start equals current: no range colour yet
  EXPECT_EQ(AttrAt(3, 5), colors::kName);

  ASSERT_FALSE(Run("DOWN DOWN DOWN ALT-W UP UP"));
  EXPECT_EQ(HighlightedRow(), 4);
  EXPECT_EQ(AttrAt(3, 5), colors::kHighTagged);
  EXPECT_EQ(AttrAt(3, 6), colors::kHighTagged);
  EXPECT_EQ(AttrAt(3, 3), colors::kName);
  EXPECT_EQ(AttrAt(3, 7), colors::kName);

  // A tagged row under the cursor while marking: its flag as tagged, the rest
  // as an untagged highlight; once in the range, all of it in the range colour.
  ASSERT_FALSE(Run("' ' UP ALT-W"));
  EXPECT_EQ(AttrAt(1, 3), colors::kHighTagFlag);
  EXPECT_EQ(AttrAt(3, 3), colors::kHighName);
  ASSERT_FALSE(Run("' ' UP ALT-W DOWN"));
  EXPECT_EQ(AttrAt(1, 3), colors::kHighTagged);
  EXPECT_EQ(AttrAt(3, 3), colors::kHighTagged);

  // Commands that change entries are refused while marking.
  ASSERT_FALSE(Run("ALT-W DOWN ' ' CTRL-X"));
  EXPECT_EQ(ScreenText(79, 1, 2), "  ");
}

struct SortKeyCase {
  const char* keys;
  const char* row25;  // start of row 25 after the keys
};
void PrintTo(const SortKeyCase& c, std::ostream* os) { *os << '"' << c.keys << '"'; }

class SortQuestion : public EditAreaTest, public ::testing::WithParamInterface<SortKeyCase> {};

// DefaultSort keeps its initial value here, and the last case depends on that to reach the dialog.
TEST_P(SortQuestion, WholeAreaOrRange) {
  MakeArea(ReversedEntries());
  ASSERT_FALSE(Run(GetParam().keys));
  const std::string expected = GetParam().row25;
  EXPECT_EQ(ScreenRow(25).substr(0, expected.size()), expected);
}

INSTANTIATE_TEST_SUITE_P(Keys, SortQuestion,
                         ::testing::Values(SortKeyCase{"O",
                                                       "Sort the whole \xDD"
                                                       "A\xDE A"
                                                       "rea or mark a"},
                                           SortKeyCase{"o ESC", " F1/? Help"},
                                           SortKeyCase{"O r", "Marking sort range..."},
                                           // The range started with R goes through the sort dialog.
                                           SortKeyCase{"O R DOWN ENTER", "Sort on :"}));

TEST_F(EditAreaTest, ClipboardMovesDescriptions) {
  MakeArea({Line("ONE.ZIP", "First line"), "+second line", Line("TWO.ZIP", "Other")});
  // Makes a line that starts with + continue the description of the entry above, so ONE.ZIP has
  // two lines to cut.
  g_settings.ExtendedDescChar = '+';
  // The paste replaces the old description, so "Other" is gone. F2 saves, after which ESC leaves
  // without a question and Run returns true.
  ASSERT_TRUE(Run("CTRL-X DOWN CTRL-V F2 ESC"));
  EXPECT_EQ(FilesBbs(), "ONE.ZIP      \r\nTWO.ZIP      First line\r\n+second line\r\n");
  // The clipboard holds the lines without the +, which is added again when the list is written.
  // Pasting does not empty it.
  EXPECT_EQ(g_state.clipboard, (std::vector<std::string>{"First line", "second line"}));

  // CTRL-C copies without removing; a never-filled clipboard pastes nothing.
  g_state.clipboard.clear();
  MakeArea({Line("ONE.ZIP", "First"), Line("TWO.ZIP", "Other")});
  ASSERT_TRUE(Run("CTRL-C DOWN CTRL-V F2 ESC"));
  EXPECT_EQ(FilesBbs(), "ONE.ZIP      First\r\nTWO.ZIP      First\r\n");
  g_state.clipboard.clear();
  // Works on the file the previous Run saved. Pasting from an empty clipboard does not leave the
  // description alone: it replaces it with an empty one.
  ASSERT_TRUE(Run("CTRL-V F2 ESC"));
  EXPECT_EQ(FilesBbs(), "ONE.ZIP      \r\nTWO.ZIP      First\r\n");
}

TEST_F(EditAreaTest, DescriptionPanelShowsCurrentEntry) {
  MakeArea({Line("ONE.ZIP", "First line"), "+second line", Line("TWO.ZIP", "[07] Other")});
  ASSERT_FALSE(Run(""));
  EXPECT_EQ(ScreenText(36, 3, 45), "First line" + std::string(35, ' '));
  // The end mark comes on the row after the last description line, here row 5 after two lines.
  EXPECT_EQ(ScreenText(36, 5, 8), "\xC4[EOD]\xC4\xC4");
  ASSERT_FALSE(Run("DOWN"));
  EXPECT_EQ(ScreenText(36, 3, 45), "Other" + std::string(40, ' '));
  // The [07] at the start of the description is taken out of the text and shown as the download
  // counter in the end line: 7 + 23 + 14 + 1 characters fill the 45 columns of the panel.
  EXPECT_EQ(ScreenText(36, 4, 45), "\xC4[EOD]\xC4" + std::string(23, '\xC4') + " 07 downloads \xC4");
  EXPECT_EQ(AttrAt(67, 4), colors::kDlCount);
  // ONE.ZIP had its end line on this row, and the shorter description must wipe it.
  EXPECT_EQ(ScreenText(36, 5, 45), std::string(45, ' '));
}

struct EscCase {
  const char* keys;
  bool leaves;
  bool written;
};
void PrintTo(const EscCase& c, std::ostream* os) { *os << '"' << c.keys << '"'; }

class EscOnChangedArea : public EditAreaTest, public ::testing::WithParamInterface<EscCase> {};

TEST_P(EscOnChangedArea, AnswersDecide) {
  // The extra blanks before the descriptions are lost in a save, which makes a write visible in
  // the file.
  MakeArea({Line("A.ZIP", "  Alpha"), Line("B.ZIP", "  Beta")});
  const std::string before = FilesBbs();
  const EscCase& c = GetParam();
  // CTRL-X comes first, so that ESC finds an unsaved change and has to ask.
  EXPECT_EQ(Run(std::string("CTRL-X ") + c.keys), c.leaves);
  EXPECT_EQ(FilesBbs() != before, c.written) << FilesBbs();
  if (!c.leaves) {
    EXPECT_EQ(CharAt(80, 1), 15);  // still changed
    EXPECT_EQ(ScreenRow(25).substr(0, 12), " F1/? Help  ");
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, EscOnChangedArea,
                         ::testing::Values(EscCase{"ESC ESC", false, false}, EscCase{"ESC N", true, false},
                                           EscCase{"ESC n", true, false}, EscCase{"ESC Y", true, true},
                                           EscCase{"ESC ENTER", true, true},
                                           EscCase{"ALT-W ESC", false, false}));

TEST_F(EditAreaTest, SaveQuestionOnRow25) {
  MakeArea({Line("A.ZIP", "Alpha")});
  // No answer follows, so the keys run out while the question is still on row 25.
  ASSERT_FALSE(Run("CTRL-X ESC"));
  EXPECT_EQ(ScreenRow(25), "Save changes before exiting ? \xC4\xC4Y\xF9N\xC4\xC4");
  EXPECT_EQ(AttrAt(1, 25), 0x0F);
  EXPECT_EQ(AttrAt(2, 25), 0x07);
}

struct LeaveCase {
  const char* keys;
  AreaExit exitAfter;
  bool written;
};
void PrintTo(const LeaveCase& c, std::ostream* os) { *os << '"' << c.keys << '"'; }

class LeavingUnchanged : public EditAreaTest, public ::testing::WithParamInterface<LeaveCase> {};

// Blanks the writer would not keep, so that any write shows.
TEST_P(LeavingUnchanged, WritesOnlyWhenAsked) {
  MakeArea({Line("A.ZIP", "  Alpha"), Line("B.ZIP", "  Beta")});
  const std::string before = FilesBbs();
  const LeaveCase& c = GetParam();
  ASSERT_TRUE(Run(c.keys));
  EXPECT_EQ(exit, c.exitAfter);
  EXPECT_EQ(FilesBbs() != before, c.written);
}

INSTANTIATE_TEST_SUITE_P(Keys, LeavingUnchanged,
                         ::testing::Values(LeaveCase{"ALT-X", AreaExit::LeaveProgram, false},
                                           LeaveCase{"ALT-S", AreaExit::ToSelection, false},
                                           LeaveCase{"ESC", AreaExit::ToSelection, false},
                                           // F2 writes even an unchanged list,
                                           // and it counts as unchanged after.
                                           LeaveCase{"F2 ESC", AreaExit::ToSelection, true},
                                           LeaveCase{"CTRL-X CTRL-S ESC", AreaExit::ToSelection, true},
                                           LeaveCase{"CTRL-X ALT-X", AreaExit::LeaveProgram, true},
                                           LeaveCase{"CTRL-X ALT-S", AreaExit::ToSelection, true}));

// The save shows its notice on row 1 and leaves it there a moment.
TEST_F(EditAreaTest, SaveShowsTheWritingNotice) {
  MakeArea({Line("A.ZIP", "Alpha")});
  EditAreaState s;
  s.area = *ReadFileCfgRecord(FileCfgPath(), 1);
  ReadFilesBbs(s.list, s.area.listPath, s.area.dateFormat, s.layout, FilesBbsRulesOf(g_settings));
  const int64_t before = sb->clockMs;
  ASSERT_TRUE(SaveEditedArea(s, false));
  EXPECT_EQ(ScreenRow(1), "\xDD Writing FILES.BBS...");
  EXPECT_EQ(AttrAt(1, 1), 0x0C);
  EXPECT_EQ(AttrAt(80, 1), 0x4F);
  EXPECT_EQ(sb->clockMs - before, 250);
}

struct AutoSortCase {
  const char* keys;
  const char* file;
};
void PrintTo(const AutoSortCase& c, std::ostream* os) { *os << '"' << c.keys << '"'; }

class AutoSortOnSave : public EditAreaTest, public ::testing::WithParamInterface<AutoSortCase> {};

TEST_P(AutoSortOnSave, SortsOnlyWhenLeaving) {
  // Out of name order on purpose, so that a sorted file can be told from one saved as it was.
  MakeArea({Line("C.ZIP", "Gamma"), Line("A.ZIP", "Alpha"), Line("B.ZIP", "Beta")});
  g_settings.AutoSort = 1;
  // The changed entry keeps its description via the clipboard round trip.
  ASSERT_TRUE(Run(std::string("CTRL-X CTRL-V ") + GetParam().keys));
  EXPECT_EQ(FilesBbs(), GetParam().file);
}

// The first three sequences save on the way out and sort first. F2 saves in the order C, A, B and
// stays; ESC then has no change to save, so the file remains unsorted.
INSTANTIATE_TEST_SUITE_P(
    Keys, AutoSortOnSave,
    ::testing::Values(
        AutoSortCase{"ALT-S", "A.ZIP        Alpha\r\nB.ZIP        Beta\r\nC.ZIP        Gamma\r\n"},
        AutoSortCase{"ALT-X", "A.ZIP        Alpha\r\nB.ZIP        Beta\r\nC.ZIP        Gamma\r\n"},
        AutoSortCase{"ESC Y", "A.ZIP        Alpha\r\nB.ZIP        Beta\r\nC.ZIP        Gamma\r\n"},
        AutoSortCase{"F2 ESC", "C.ZIP        Gamma\r\nA.ZIP        Alpha\r\nB.ZIP        Beta\r\n"}));

TEST_F(EditAreaTest, FailedSaveKeepsTheChangesAndTheArea) {
  MakeArea({Line("A.ZIP", "Alpha"), Line("B.ZIP", "Beta")});
  const std::string before = FilesBbs();
  g_settings.BackupFILESBBS = true;
  fs::create_directories(dir / "LIST" / "FILES.BAK");  // the backup cannot be made
  ASSERT_FALSE(Run("CTRL-X ALT-S"));
  EXPECT_EQ(FilesBbs(), before);
  const std::string row25 = ScreenRow(25);
  EXPECT_NE(row25.find("Cannot save"), std::string::npos) << row25;
  EXPECT_NE(row25.find("FILES.BAK"), std::string::npos) << row25;
  EXPECT_EQ(AttrAt(1, 25), 0x04);
  EXPECT_EQ(CharAt(80, 1), 15);

  // Still in the area with the change once ENTER took the error: ESC asks to save it.
  ASSERT_FALSE(Run("CTRL-X F2 ENTER ESC"));
  EXPECT_EQ(ScreenRow(25).substr(0, 27), "Save changes before exiting");
  EXPECT_EQ(FilesBbs(), before);
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(dir / "LIST")) files += e.is_regular_file();
  EXPECT_EQ(files, 1u);  // no temporary left behind
}

TEST_F(EditAreaTest, FailedSaveNamesTheFileOfALongPath) {
  listDir = "LIST/ARCHIVES/UTILITIES";
  MakeArea({Line("A.ZIP", "Alpha")});
  g_settings.BackupFILESBBS = true;
  fs::create_directories(dir / listDir / "FILES.BAK");
  ASSERT_GT(ListPath().size(), 40u);
  ASSERT_FALSE(Run("CTRL-X F2"));
  const std::string row25 = ScreenRow(25);
  EXPECT_NE(row25.find("/FILES.BAK: "), std::string::npos) << row25;
  EXPECT_TRUE(row25.ends_with("to continue")) << row25;
  EXPECT_LE(row25.size(), 79u);
}

TEST_F(EditAreaTest, OverfullFilesBbsIsNeverSavedOver) {
  MakeArea(NumberedEntries(5001));
  const std::string before = FilesBbs();
  ASSERT_FALSE(Run(""));
  EXPECT_NE(ScreenRow(25).find("Over 5000 entries: first 5000 shown, no saving!"), std::string::npos)
      << ScreenRow(25);
  ASSERT_FALSE(Run("ENTER CTRL-END CTRL-X F2"));
  EXPECT_EQ(Header(), " Entry 5000 of 5000 ");
  EXPECT_NE(ScreenRow(25).find("not saved"), std::string::npos) << ScreenRow(25);
  ASSERT_FALSE(Run("ENTER CTRL-X ALT-X"));
  EXPECT_EQ(FilesBbs(), before);
  ASSERT_TRUE(Run("ENTER CTRL-X ESC N"));
  EXPECT_EQ(FilesBbs(), before);
}

TEST_F(EditAreaTest, UnreadableFilesBbsIsNeverSavedOver) {
  MakeArea({Line("A.ZIP", "Alpha")});
  // Something that is there but cannot be read as a FILES.BBS: a directory
  // (a file without read rights behaves the same for a sysop who is not root).
  fs::remove(ListPath());
  fs::create_directories(fs::path(ListPath()) / "KEEP");
  ASSERT_FALSE(Run(""));
  EXPECT_NE(ScreenRow(25).find("cannot be read: saving is off"), std::string::npos) << ScreenRow(25);
  ASSERT_FALSE(Run("ENTER F2"));
  EXPECT_NE(ScreenRow(25).find("not saved: it could not be read"), std::string::npos) << ScreenRow(25);
  EXPECT_TRUE(fs::is_directory(fs::path(ListPath()) / "KEEP"));
}

struct PathCase {
  const char* keys;
  bool opens;
};
void PrintTo(const PathCase& c, std::ostream* os) { *os << '"' << c.keys << '"'; }

class MissingAreaPath : public EditAreaTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(MissingAreaPath, OffersToCreateIt) {
  MakeArea({Line("A.ZIP", "Alpha")}, false);
  const PathCase& c = GetParam();
  // After a yes the area opens and the keys run out in it, so Run gives false. After N or ESC
  // EditArea returns, and Run gives true.
  EXPECT_EQ(Run(c.keys), !c.opens);
  EXPECT_EQ(fs::is_directory(FileDir()), c.opens);
}

INSTANTIATE_TEST_SUITE_P(Answers, MissingAreaPath,
                         ::testing::Values(PathCase{"Y", true}, PathCase{"ENTER", true}, PathCase{"N", false},
                                           PathCase{"ESC", false}));

TEST_F(EditAreaTest, MissingAreaPathQuestion) {
  MakeArea({Line("A.ZIP", "Alpha")}, false);
  // With no key to answer it, the question is what remains on row 25.
  ASSERT_FALSE(Run(""));
  EXPECT_EQ(ScreenRow(25), "\xC4\xC4 Path not found \xC4\xC4  Create the directory now ?");
}

// The busy line of a command that works on many entries reaches the
// terminal before the work starts, not only the picture after it.
TEST_F(EditAreaTest, BusyLinesAreShownBeforeTheWork) {
  struct Case {
    const char* keys;
    const char* notice;
    uint8_t autoSort;
  };
  for (const Case& c :
       {Case{"S M", " Selecting files...", 0}, Case{"ALT-W DOWN ENTER", " Sorting files...", 0},
        Case{"O A N A", " Sorting files...", 0}, Case{"INS ALT-S", " Sorting files...", 1}}) {
    SCOPED_TRACE(c.keys);
    g_settings.AutoSort = c.autoSort;
    MakeArea({"B.ZIP        second", "A.ZIP        first"});
    sb->presentedTopRows.clear();
    Run(c.keys);
    bool shown = false;
    for (const std::string& row : sb->presentedTopRows)
      shown = shown || row.find(c.notice) != std::string::npos;
    EXPECT_TRUE(shown);
  }
}

}  // namespace
