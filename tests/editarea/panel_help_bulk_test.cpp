/*
 * Draws the description panel and the help pages onto a scripted screen and reads characters and
 * attributes back; the bulk commands run on an area read from its own FILES.BBS. A parameter case
 * holds the input and the rows expected from it, and one test body per suite serves its cases.
 * Help tests queue their keys, the closing one included, before the call, because ShowEditAreaHelp
 * takes them from the script and returns when the help is closed. Settings, console height and the
 * record of handled entries are globals, so a test sets what it depends on first.
 */
#include <algorithm>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "common/settings.h"
#include "duv/areas/area_table.h"
#include "duv/editarea/commands.h"
#include "duv/editarea/desc_panel.h"
#include "duv/editarea/edit_state.h"
#include "duv/editarea/help.h"
#include "duv/filesbbs/entries.h"
#include "duv/state.h"
#include "tests/editarea/edit_area_fixture.h"
#include "tests/support/listing_files.h"
#include "tests/support/screen_text.h"

namespace {

constexpr char kLine = '\xC4';

struct PanelCase {
  int lines;
  bool text;
  // The marker follows the last line shown: 3 lines on rows 3 to 5 put it on row 6. From 21 lines
  // on, which fill rows 3 to 23, it stays on row 24.
  int markerRow;
  std::string marker;  // the 45 columns of the marker row
};
// GoogleTest finds this overload through the namespace of its argument, so it has to stay in the
// same namespace as PanelCase.
void PrintTo(const PanelCase& c, std::ostream* os) { *os << c.lines << (c.text ? " text lines" : " lines"); }

class DescriptionPanel : public ScriptedScreenTest, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(DescriptionPanel, LinesAndEndMarker) {
  // Three different colours, so that an attribute read back tells which setting drew the cell.
  g_settings.EADescColor = 0x06;
  g_settings.EAFrameColor = 0x08;
  g_settings.EADLCountColor = 0x0D;
  const PanelCase& c = GetParam();
  FileEntry e;
  e.flags = c.text ? kEntryText : kEntryPresent;
  e.downloadCounter = 5;
  for (int i = 1; i <= c.lines; ++i) e.lines.push_back("line " + std::to_string(i));
  e.lines.insert(e.lines.begin(), std::string(50, 'x'));  // cut at 45
  e.lines.pop_back();
  DrawDescriptionPanel(e);

  if (c.lines > 0) {
    EXPECT_EQ(ScreenText(36, 3, 45), std::string(45, 'x'));
  }
  const int shown = std::min(c.lines, 21);
  for (int row = 4; row < 3 + shown; ++row) EXPECT_EQ(ScreenText(36, row, 45).substr(0, 5), "line ") << row;
  // Row 3 + shown is left out because the marker stands there: with 3 lines that is row 6, and
  // rows 7 to 23 must be blank. With 21 lines shown the loop has no row to check.
  for (int row = 3 + shown + 1; row <= 23; ++row)
    EXPECT_EQ(ScreenText(36, row, 45), std::string(45, ' ')) << row;
  EXPECT_EQ(ScreenText(36, c.markerRow, 45), c.marker);
  if (c.markerRow != 24) {
    EXPECT_EQ(ScreenText(36, 24, 45), std::string(45, kLine));
  }
  // An entry without lines has its marker on row 3, so this cell takes the frame colour instead of
  // the description colour.
  EXPECT_EQ(AttrAt(36, 3), c.lines > 0 ? 0x06 : 0x08);
}

// The left part of a marker is 30 columns, here 1 + 5 + 1 + 23, and 15 more complete the 45. The
// std::string around the literal is needed: a char added to a bare literal would move a pointer,
// not join text.
const std::string kEod = kLine + std::string("[EOD]") + kLine + std::string(23, kLine);
// The arrow sign is two columns shorter than "[EOD]", so three line characters follow it instead
// of one: 1 + 3 + 3 + 23 is 30 again.
const std::string kMore = kLine + std::string("[\x1F]") + std::string(3, kLine) + std::string(23, kLine);
// 14 columns of text and one line character; the counter of 5 is padded to two digits. A text
// entry has 15 line characters here instead.
const std::string kCounter = " 05 downloads " + std::string(1, kLine);

// 21 and 22 lines are the two sides of the limit: 21 just fit and end with [EOD], one more turns
// the marker into the arrow.
INSTANTIATE_TEST_SUITE_P(Entries, DescriptionPanel,
                         ::testing::Values(PanelCase{0, false, 3, kEod + kCounter},
                                           PanelCase{3, false, 6, kEod + kCounter},
                                           PanelCase{3, true, 6, kEod + std::string(15, kLine)},
                                           PanelCase{21, false, 24, kEod + kCounter},
                                           PanelCase{22, false, 24, kMore + kCounter},
                                           PanelCase{60, true, 24, kMore + std::string(15, kLine)}));

TEST_F(ScriptedScreenTest, DownloadCounterColour) {
  g_settings.EADLCountColor = 0x0D;
  g_settings.EAFrameColor = 0x08;
  FileEntry e;
  e.downloadCounter = 42;
  // Without lines the marker is on row 3, and its counter part starts at column 36 + 30 = 66: a
  // blank, the digits in 67 and 68, then a blank in the frame colour again.
  DrawDescriptionPanel(e);
  EXPECT_EQ(ScreenText(66, 3, 3), " 42");
  EXPECT_EQ(AttrAt(66, 3), 0x08);
  EXPECT_EQ(AttrAt(67, 3), 0x0D);
  EXPECT_EQ(AttrAt(69, 3), 0x08);
}

struct HelpCase {
  const char* keys;
  char page;
  const char* row8;
};
void PrintTo(const HelpCase& c, std::ostream* os) { *os << '"' << c.keys << '"'; }

class HelpScreen : public ScriptedScreenTest, public ::testing::WithParamInterface<HelpCase> {};

TEST_P(HelpScreen, PagesWrapAround) {
  g_settings.CtrlFHelp[0] = "Scan with the virus checker";
  // ESC closes the help after the keys of the case. Had one of those closed it earlier, ESC would
  // be left over and the check for an empty script would fail.
  sb->Push(std::string(GetParam().keys) + " ESC");
  ShowEditAreaHelp();
  EXPECT_EQ(CharAt(77, 5), GetParam().page);
  EXPECT_EQ(ScreenText(78, 5, 2), "/5");
  EXPECT_EQ(ScreenRow(8), GetParam().row8);
  EXPECT_TRUE(sb->keys.empty());
}

// LEFT on page 1 wraps to page 5, and a second PGUP goes on to 4. Five PGDN pass page 5 and come
// back to 1, while x and DOWN turn no page.
INSTANTIATE_TEST_SUITE_P(
    Keys, HelpScreen,
    ::testing::Values(HelpCase{"", '1', "    ENTER  View file and edit description"},
                      HelpCase{"LEFT", '5', " CTRL-F1   Scan with the virus checker"},
                      HelpCase{"PGUP PGUP", '4', "   CTRL-H  Create HTML listing"},
                      HelpCase{"PGDN RIGHT", '3', "    Space  Tag entry"},
                      HelpCase{"PGDN PGDN PGDN PGDN PGDN", '1', "    ENTER  View file and edit description"},
                      HelpCase{"x DOWN", '1', "    ENTER  View file and edit description"}));

TEST_F(ScriptedScreenTest, HelpPageLayout) {
  // ENTER has to close the help as ESC does, since no other key is queued.
  sb->Push("ENTER");
  ShowEditAreaHelp();
  // find counts from 0 and screen columns from 1, so title + 3 is the column of the "E", after the
  // two leading blanks.
  const size_t title = ScreenRow(5).find("  Edit area help");
  ASSERT_NE(title, std::string::npos);
  EXPECT_GT(title, 10u);  // right of the logo
  EXPECT_EQ(AttrAt(static_cast<int>(title) + 3, 5), 0x70);
  // The title is 16 characters long, so title + 17 is the first column after it; 60 - title blanks
  // from there end at column 76, just before the page number.
  EXPECT_EQ(ScreenText(static_cast<int>(title) + 17, 5, 60 - static_cast<int>(title)),
            std::string(60 - title, ' '));
  EXPECT_EQ(AttrAt(76, 5), 0x70);
  EXPECT_EQ(AttrAt(77, 5), 0x79);
  EXPECT_EQ(AttrAt(78, 5), 0x71);
  EXPECT_EQ(ScreenRow(7), std::string(80, kLine));
  EXPECT_EQ(AttrAt(1, 24), 0x08);
  // The empty row after "U" on page 1, and the colours of a line.
  EXPECT_EQ(ScreenRow(14).substr(0, 11), "        U  ");
  EXPECT_EQ(ScreenRow(15), "");
  EXPECT_EQ(ScreenRow(16).substr(0, 11), "      Del  ");
  EXPECT_EQ(AttrAt(5, 8), 0x0F);
  EXPECT_EQ(AttrAt(12, 8), 0x07);
  EXPECT_EQ(ScreenRow(25).substr(0, 22), " PageUp Previous page ");
  // Page 1 has 15 lines and one gap: it ends on row 23.
  EXPECT_EQ(ScreenRow(23).substr(0, 11), "        A  ");
}

// A taller terminal: the help rows run to the row above the lower frame,
// whole sections sharing a page when they fit, an empty row between them.
struct TallHelpCase {
  int rows;
  const char* keys;
  const char* indicator;  // "page/pages" on row 5
  int sectionRow;         // where a second section starts on the page (0: none)
  const char* sectionLine;
  int lastRow;  // the last line of the page
};
void PrintTo(const TallHelpCase& c, std::ostream* os) { *os << c.rows << " rows \"" << c.keys << '"'; }

class TallHelp : public ScriptedScreenTest, public ::testing::WithParamInterface<TallHelpCase> {};

TEST_P(TallHelp, PagesFillTheHeight) {
  const TallHelpCase& c = GetParam();
  g_settings.CtrlFHelp[0] = "Scan with the virus checker";
  // The terminal and the console's own idea of its height must agree here; HelpTakesAResize sets
  // them apart on purpose.
  sb->rows = c.rows;
  plat::Con().screen.rows = c.rows;
  sb->Push(std::string(c.keys) + " ESC");
  ShowEditAreaHelp();
  EXPECT_EQ(ScreenText(77, 5, 3), c.indicator);
  if (c.sectionRow != 0) {
    EXPECT_EQ(ScreenRow(c.sectionRow - 1), "");
    EXPECT_EQ(ScreenRow(c.sectionRow), c.sectionLine);
  }
  EXPECT_NE(ScreenRow(c.lastRow), "");
  for (int row = c.lastRow + 1; row <= c.rows - 2; ++row) EXPECT_EQ(ScreenRow(row), "") << row;
  EXPECT_EQ(ScreenRow(c.rows - 1), std::string(80, kLine));
  EXPECT_EQ(ScreenRow(c.rows).substr(0, 22), " PageUp Previous page ");
  EXPECT_TRUE(sb->keys.empty());
}

// The sections take 16, 16, 16, 13 and 10 rows. On 40 rows the first two would need 16 + 1 + 16 =
// 33 of the 31 help rows and stay apart, while 16 + 1 + 13 = 30 lets sections 3 and 4 share a
// page.
INSTANTIATE_TEST_SUITE_P(
    Heights, TallHelp,
    ::testing::Values(
        // 31 help rows: sections 3 and 4 share page 3, 5 is alone.
        TallHelpCase{40, "", "1/4", 0, "", 23},
        TallHelpCase{40, "PGDN PGDN", "3/4", 25, "   CTRL-H  Create HTML listing", 37},
        TallHelpCase{40, "PGUP", "4/4", 0, "", 17},
        // 41 help rows: page 2 holds sections 3 to 5 down to row 48 exactly.
        TallHelpCase{50, "", "1/2", 25, "        !  Rescan area (will re-read size and date info)", 40},
        TallHelpCase{50, "PGDN", "2/2", 39, " CTRL-F1   Scan with the virus checker", 48},
        TallHelpCase{50, "PGDN PGDN", "1/2", 25, "        !  Rescan area (will re-read size and date info)",
                     40},
        // 75 help rows: every section on one page.
        TallHelpCase{84, "", "1/1", 73, " CTRL-F1   Scan with the virus checker", 82}));

// A resize while the help is open lays the pages out for the new height and
// stays on the page of the first line shown.
TEST_F(ScriptedScreenTest, HelpTakesAResize) {
  struct Case {
    int fromRows, toRows;
    const char* keys;
    const char* indicator;
  };
  const Case kCases[] = {
      {25, 50, "PGDN PGDN", "2/2"},  // section 3 is on page 2 of 50 rows
      {50, 25, "PGDN", "3/5"},       // and back on its own page
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.keys);
    sb->keys.clear();
    // The console still has the old height while the terminal has the new one, so the keys before
    // the resize key turn pages of the old layout.
    plat::Con().screen.rows = c.fromRows;
    sb->rows = c.toRows;
    sb->Push(c.keys);
    sb->PushKey(plat::Key{0, plat::kScanResize});
    sb->Push("ESC");
    ShowEditAreaHelp();
    EXPECT_EQ(plat::Rows(), c.toRows);
    EXPECT_EQ(ScreenText(77, 5, 3), c.indicator);
    // Both cases stand on section 3 when the resize comes, so its first line must still head the
    // page, whatever number the page now has.
    EXPECT_EQ(ScreenRow(8), "    Space  Tag entry");
    EXPECT_EQ(ScreenRow(c.toRows - 1), std::string(80, kLine));
    EXPECT_EQ(ScreenRow(c.toRows).substr(0, 22), " PageUp Previous page ");
  }
}

// The bulk rule, with an operation that records what it was given.
std::vector<std::string> g_handled;
// A text entry has no name and is recorded as ":7" when the argument is 7.
void Record(EditAreaState&, FileEntry& e, int argument) {
  g_handled.push_back(e.name + ":" + std::to_string(argument));
}

struct BulkCase {
  std::vector<int> tagged;  // entry indexes
  bool filesOnly;
  // While marking is on the command does not run, whether entries are tagged or not.
  bool marking;
  int current;
  bool runs;
  std::vector<std::string> handled;
  const char* notice;  // row 1 after the command; "" when none
};
void PrintTo(const BulkCase& c, std::ostream* os) {
  *os << "current " << c.current << ", " << c.tagged.size() << " tagged";
}

class BulkRule : public EditAreaTest, public ::testing::WithParamInterface<BulkCase> {};

// Entries: A (file present), B (missing), a text entry, C (present).
TEST_P(BulkRule, TaggedEntriesOrTheCurrentOne) {
  MakeArea({"A.ZIP        one", "B.ZIP        two", " comment", "C.ZIP        three"});
  for (const char* name : {"A.ZIP", "C.ZIP"}) std::ofstream(FileDir() + "/" + name) << "data";
  const BulkCase& c = GetParam();
  EditAreaState s;
  s.area = *ReadFileCfgRecord(FileCfgPath(), 1);
  s.layout = FilesBbsLayout::FE;
  ReadFilesBbs(s.list, s.area.listPath, s.area.dateFormat, s.layout, FilesBbsRulesOf(g_settings));
  for (int i : c.tagged) {
    s.list[i].flags |= kEntryTagged;
    // The count is kept beside the flags, so a tag set by hand has to raise it too.
    ++s.list.taggedCount;
  }
  s.marking = c.marking;
  s.cursor.current = c.current;
  // The record outlives a case; names left from the one before would spoil the comparison.
  g_handled.clear();
  BulkCommand command{" Doing them...", " Doing it...", c.filesOnly, false, Record, 7};
  EXPECT_EQ(RunBulkCommand(s, command), c.runs);
  EXPECT_EQ(g_handled, c.handled);
  EXPECT_EQ(ScreenRow(1).substr(0, std::string(c.notice).size()), c.notice);
  // An empty notice matches any row in the prefix comparison above, so the row itself has to be
  // checked.
  if (!*c.notice) {
    EXPECT_EQ(ScreenRow(1), "");
  }
  // The walk checked the tagged entries it met; the others stay unchecked.
  if (c.filesOnly && !c.tagged.empty() && !c.marking) {
    // Entry 1 is B, whose file is not created; it counts as missing only after the command has
    // looked for it. Of the cases below only the first gets here.
    const bool bTagged = std::find(c.tagged.begin(), c.tagged.end(), 1) != c.tagged.end();
    EXPECT_EQ(s.list[1].IsMissing(), bTagged);
  }
}

// In the first case B is tagged but missing, so filesOnly passes over it. In the second B and the
// text entry are handled too, but not A, which is current and untagged.
INSTANTIATE_TEST_SUITE_P(
    Cases, BulkRule,
    ::testing::Values(BulkCase{{0, 1, 3}, true, false, 0, true, {"A:7", "C:7"}, "\xDD Doing them..."},
                      BulkCase{{1, 2, 3}, false, false, 0, true, {"B:7", ":7", "C:7"}, "\xDD Doing them..."},
                      BulkCase{{}, true, false, 3, true, {"C:7"}, "\xDD Doing it..."},
                      BulkCase{{}, true, false, 1, false, {}, ""},
                      BulkCase{{}, true, false, 2, false, {}, ""},
                      BulkCase{{}, false, false, 2, true, {":7"}, "\xDD Doing it..."},
                      BulkCase{{0}, true, true, 0, false, {}, ""},
                      BulkCase{{}, true, true, 0, false, {}, ""}));

TEST_F(EditAreaTest, BulkNoticeColours) {
  MakeArea({"A.ZIP        one"});
  std::ofstream(FileDir() + "/A.ZIP") << "data";
  EditAreaState s;
  s.area = *ReadFileCfgRecord(FileCfgPath(), 1);
  ReadFilesBbs(s.list, s.area.listPath, s.area.dateFormat, s.layout, FilesBbsRulesOf(g_settings));
  // Nothing is tagged, so the second notice is the one shown and the first can stay empty.
  BulkCommand command{"", " Formatting description...", false, false, Record, 0};
  ASSERT_TRUE(RunBulkCommand(s, command));
  EXPECT_EQ(ScreenRow(1), "\xDD Formatting description...");
  EXPECT_EQ(AttrAt(1, 1), 0x0C);
  EXPECT_EQ(AttrAt(2, 1), 0x4F);
  EXPECT_EQ(AttrAt(80, 1), 0x4F);
  // The clock is the script's, so the pause can be checked to the millisecond.
  EXPECT_EQ(sb->clockMs, 250);
}

}  // namespace
