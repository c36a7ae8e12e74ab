// The description editor under scripted keys: typing, wrapping, the keys,
// the limits, the screen, and the write-back into the entry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/settings.h"
#include "duv/editarea/desc_editor.h"
#include "duv/filesbbs/entries.h"
#include "duv/filesbbs/reader.h"
#include "duv/filesbbs/writer.h"
#include "platform/console.h"
#include "tests/editarea/edit_area_fixture.h"
#include "tests/support/screen_text.h"

namespace {

using Lines = std::vector<std::string>;

constexpr uint8_t kDesc = 0x1E, kEod = 0x4F, kEodLine = 0x0C, kName = 0x0B, kMissing = 0x0D;
constexpr uint8_t kNumbers = 0x0E, kRest = 0x03, kFrame = 0x08, kXY = 0x2F;
constexpr int kBellHz = 896, kNormalHz = 440;

class DescEditorTest : public ScriptedScreenTest {
 protected:
  void SetUp() override {
    ScriptedScreenTest::SetUp();
    Settings s;
    s.EDDescColor = kDesc;
    s.EDEODColor = kEod;
    s.EDEODLineColor = kEodLine;
    s.EDLine1FilenameColor = kName;
    s.EDLine1MissingColor = kMissing;
    s.EDLine1NumbersColor = kNumbers;
    s.EDLine1RestColor = kRest;
    s.EDFrameColor = kFrame;
    s.EDXYColor = kXY;
    s.StatusNormalColor = 0x30;
    s.StatusHighColor = 0x3F;
    s.BeepNormal = true;
    s.DateFormat = 0;
    g_settings = s;
    entry.name = "DUV";
    entry.extension = "ZIP";
    entry.flags = kEntryPresent;
    entry.size = 123456;
    entry.day = 24;
    entry.month = 12;
    entry.year = 98;
    entry.downloadCounter = 7;
  }

  // Runs the editor with the keys; they must end it.
  void Edit(const std::string& keys) {
    sb->Push(keys);
    changed = false;
    ASSERT_NO_THROW(EditDescription(entry, changed, "")) << keys;
    EXPECT_TRUE(sb->keys.empty()) << "the editor ended before its keys did";
  }
  int Tones(int hz) const {
    int n = 0;
    for (auto [h, ms] : sb->tones) n += h == hz;
    return n;
  }

  FileEntry entry;
  bool changed = false;
};

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST_F(DescEditorTest, TypingPastTheWidthWrapsAndTheSaveWritesContinuations) {
  // 9 words of 5 characters: 53 characters, the last word starts at column 49.
  entry.lines.clear();
  Edit("'" + Repeat("word ", 9) + "tail' ESC");
  ASSERT_EQ(entry.lines, (Lines{Repeat("word ", 8) + "word", "tail"}));
  EXPECT_TRUE(changed);
  g_settings.ExtendedDescChar = '+';
  g_settings.WriteDLCounters = false;
  EXPECT_EQ(FormatEntry(entry, 0, FilesBbsLayout::FE, FilesBbsRulesOf(g_settings)),
            "DUV.ZIP      " + Repeat("word ", 8) + "word\r\n+tail\r\n");
}

TEST_F(DescEditorTest, WrapCascade) {
  struct Case {
    const char* what;
    Lines before;
    std::string keys;
    Lines after;
  };
  const std::string forty(40, 'a');
  const std::string long60(60, 'L');  // a loaded line longer than the window, without a blank
  const Case cases[] = {
      {"carried words join the next line, which wraps in turn",
       {forty + " bbbb", "ccccc " + forty, "dd"},
       "END 'x'",
       {forty, "bbbbx ccccc", forty + " dd"}},
      {"an empty line ends the paragraph",
       {forty + " bbb", "", "next"},
       "END 'xx'",
       {forty, "bbbxx", "", "next"}},
      {"the cascade stops at a long loaded line and leaves it",
       {forty + " bbbb", long60},
       "END 'x'",
       {forty, "bbbbx", long60}},
      {"carried words that the next line cannot take stay on their own line",
       {"a " + std::string(50, 'Z'), "next"},
       "END 'x'",
       {"a", std::string(50, 'Z') + "x", "next"}},
      {"a word without a blank cannot pass the width",
       {},
       "'" + std::string(46, 'z') + "'",
       {std::string(45, 'z')}},
      {"typing into a long loaded line without a blank is refused", {long60}, "END 'q'", {long60}},
      {"overwrite mode replaces, and never a line break", {"abc", "def"}, "INS 'XYZW'", {"XYZW", "def"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    entry.lines = c.before;
    sb->tones.clear();
    Edit(c.keys + " ESC");
    EXPECT_EQ(entry.lines, c.after);
  }
  // The refused 46th character beeps (normal beep), once.
  entry.lines.clear();
  sb->tones.clear();
  Edit("'" + std::string(46, 'z') + "' ESC");
  EXPECT_EQ(Tones(kNormalHz), 1);
}

TEST_F(DescEditorTest, EditingKeys) {
  struct Case {
    const char* what;
    Lines before;
    std::string keys;
    Lines after;
  };
  const Case cases[] = {
      {"Backspace at a line start joins it to the line before", {"one", "two"}, "DOWN BS", {"onetwo"}},
      {"Backspace at the start of the text does nothing", {"one"}, "BS", {"one"}},
      {"Del joins at a line end", {"ab", "cd"}, "END DEL", {"abcd"}},
      {"CTRL-K on the only line leaves one empty line", {"only"}, "CTRL-K", {""}},
      {"CTRL-Y kills a middle line with its break", {"a", "b", "c"}, "DOWN RIGHT CTRL-Y", {"a", "c"}},
      {"CTRL-K on the last line keeps the empty line", {"a", "b"}, "DOWN CTRL-K", {"a", ""}},
      {"ENTER at the end adds an empty last line", {"a"}, "CTRL-END ENTER", {"a", ""}},
      {"ENTER moves after the break, CTRL-I stays in front",
       {"abcd"},
       "RIGHT RIGHT ENTER 'x' CTRL-I 'y'",
       {"ab", "xy", "cd"}},
      {"Up keeps the column, or goes to a shorter line's end",
       {"ab", "wxyz"},
       "DOWN END UP 'Q'",
       {"abQ", "wxyz"}},
      {"Up on the first line leaves the cursor where it is", {"abc"}, "RIGHT RIGHT UP 'Q'", {"abQc"}},
      {"Down on the last line does nothing", {"abc"}, "RIGHT DOWN 'Q'", {"aQbc"}},
      {"Home, End, CTRL-HOME, CTRL-PGDN",
       {"ab", "cd"},
       "DOWN END 'e' HOME 'f' CTRL-HOME 'g' CTRL-PGDN 'h'",
       {"gab", "fcdeh"}},
      {"PgDn moves 21 lines, PgUp back", Lines(30, "x"), "PGDN 'a' PGUP 'b'",
       [] {
         Lines l(30, "x");
         l[0] = "xb";
         l[21] = "ax";
         return l;
       }()},
      {"Left and Right stop at the ends", {"ab"}, "LEFT 'p' CTRL-END RIGHT 'q'", {"pabq"}},
      {"control characters and other keys are ignored", {"ab"}, "CTRL-B F5 ALT-Q", {"ab"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    entry.lines = c.before;
    Edit(c.keys + " ESC");
    EXPECT_EQ(entry.lines, c.after);
  }
}

TEST_F(DescEditorTest, LeavingKeysKeepTheTextAndUnchangedKeepsTheFlag) {
  for (const char* leave : {"ESC", "F2", "CTRL-ENTER"}) {
    SCOPED_TRACE(leave);
    entry.lines = {"first"};
    Edit(std::string("END 'X' ") + leave);
    EXPECT_EQ(entry.lines, Lines{"firstX"});
    EXPECT_TRUE(changed);
  }
  // Moving about and typing something back leaves the lines as they were.
  entry.lines = {"alpha", "", "beta"};
  const std::string* first = &entry.lines[0];
  Edit("DOWN DOWN END 'x' BS ENTER BS ESC");
  EXPECT_EQ(entry.lines, (Lines{"alpha", "", "beta"}));
  EXPECT_FALSE(changed);
  EXPECT_EQ(first, &entry.lines[0]);  // the old lines are kept, not copies
  // Opening and leaving an entry without description gives it one empty line.
  entry.lines.clear();
  Edit("ESC");
  EXPECT_EQ(entry.lines, Lines{""});
  EXPECT_TRUE(changed);
}

TEST_F(DescEditorTest, SixtyLinesAtMost) {
  entry.lines = Lines(60, "w");
  for (const char* key : {"ENTER", "CTRL-I"}) {
    SCOPED_TRACE(key);
    sb->tones.clear();
    Edit(std::string("CTRL-END ") + key + " ESC");
    EXPECT_EQ(entry.lines, Lines(60, "w"));
    EXPECT_EQ(Tones(kBellHz), 1);
  }
  // A wrap on the last line that would start a 61st line is refused too.
  Lines full(59, "w");
  full.push_back(std::string(44, 'y') + " ");
  entry.lines = full;
  sb->tones.clear();
  Edit("CTRL-END 'z' ESC");
  EXPECT_EQ(entry.lines, full);
  EXPECT_EQ(Tones(kBellHz), 1);
}

TEST_F(DescEditorTest, LongDescriptionIsNeverCutAndAFullBufferBeeps) {
  // 60 text lines of 79: 4,799 characters, far beyond the 2,760 of the buffer.
  entry.flags = kEntryText;
  Lines big(60, std::string(78, 't') + " ");
  big[59] = std::string(70, 'e');
  entry.lines = big;
  Edit("ESC");
  EXPECT_EQ(entry.lines, big);
  EXPECT_FALSE(changed);

  // Typing into it beeps: the text is as long as it may get.
  sb->tones.clear();
  Edit("CTRL-HOME 'x' ENTER ESC");
  EXPECT_EQ(entry.lines, big);
  EXPECT_EQ(Tones(kBellHz), 2);

  // Otherwise the buffer takes 2,760 characters: 34 lines of 79 with their
  // breaks are 2,720, then 40 more fit and the 41st beeps.
  Lines lines(34, std::string(79, 'f'));
  lines.push_back("");
  entry.lines = lines;
  sb->tones.clear();
  Edit("CTRL-END '" + std::string(41, 'g') + "' ENTER ESC");
  lines.back() = std::string(40, 'g');
  EXPECT_EQ(entry.lines, lines);
  EXPECT_EQ(Tones(kBellHz), 2);
  EXPECT_EQ(JoinDescription(entry.lines).size(), kDescBufferSize);
}

TEST_F(DescEditorTest, ScreenRowsFramesMarkerAndCursor) {
  entry.lines = {"first line", "second"};
  sb->Push("DOWN END");
  EXPECT_THROW(EditDescription(entry, changed, ""), plat::ScriptExhausted);  // still open

  // Row 1: name, then size, date, counter from column 40.
  EXPECT_EQ(ScreenText(2, 1, 7), "DUV.ZIP");
  EXPECT_EQ(AttrAt(2, 1), kName);
  EXPECT_EQ(AttrAt(1, 1), kRest);
  EXPECT_EQ(ScreenText(40, 1, 39), "   123456 bytes, 24.12.98,  7 downloads");
  EXPECT_EQ(AttrAt(40, 1), kNumbers);
  EXPECT_EQ(AttrAt(50, 1), kRest);  // " bytes"
  EXPECT_EQ(AttrAt(57, 1), kNumbers);
  EXPECT_EQ(AttrAt(59, 1), kRest);  // "."
  EXPECT_EQ(AttrAt(80, 1), kRest);
  // Frames with the tee at column 46.
  EXPECT_EQ(CharAt(45, 2), 0xC4);
  EXPECT_EQ(CharAt(46, 2), 0xC2);
  EXPECT_EQ(CharAt(46, 24), 0xC1);
  EXPECT_EQ(CharAt(80, 24), 0xC4);
  EXPECT_EQ(AttrAt(46, 2), kFrame);
  // The lines padded to column 45, then the end marker, then blank rows.
  EXPECT_EQ(ScreenText(1, 3, 45), "first line" + std::string(35, ' '));
  EXPECT_EQ(AttrAt(45, 3), kDesc);
  EXPECT_EQ(ScreenText(1, 5, 45), std::string(39, '\xC4') + "[EOD]\xC4");
  EXPECT_EQ(AttrAt(39, 5), kEodLine);
  EXPECT_EQ(AttrAt(41, 5), kEod);
  EXPECT_EQ(AttrAt(44, 5), kEodLine);
  EXPECT_EQ(ScreenRow(6), "");
  // Position indicator and the cursor at the end of line 2, underline.
  EXPECT_EQ(ScreenText(1, 25, 6), "7, 2  ");
  EXPECT_EQ(AttrAt(1, 25), kXY);
  EXPECT_EQ(ScreenText(21, 25, 13), "ALT-J Shell  ");
  EXPECT_EQ(plat::Con().screen.x, 7);
  EXPECT_EQ(plat::Con().screen.y, 4);
  EXPECT_EQ(plat::Con().screen.cursorShape, plat::kCursorNormal);

  // Overwrite mode shows a block; a text entry is 79 wide and says "Text".
  entry.flags = kEntryText;
  entry.lines = {"t"};
  sb->keys.clear();
  sb->Push("INS");
  EXPECT_THROW(EditDescription(entry, changed, ""), plat::ScriptExhausted);
  EXPECT_EQ(plat::Con().screen.cursorShape, plat::kCursorBlock);
  EXPECT_EQ(ScreenText(2, 1, 5), "Text ");
  EXPECT_EQ(ScreenRow(1), " Text");  // no size or date
  EXPECT_EQ(ScreenText(1, 4, 79), std::string(73, '\xC4') + "[EOD]\xC4");

  // A missing file says so.
  entry.flags = kEntryMissing;
  sb->keys.clear();
  sb->Push("HOME");
  EXPECT_THROW(EditDescription(entry, changed, ""), plat::ScriptExhausted);
  EXPECT_EQ(ScreenText(40, 1, 8), "MISSING ");
  EXPECT_EQ(AttrAt(40, 1), kMissing);
}

TEST_F(DescEditorTest, WindowScrollsToTheCursor) {
  Lines many;
  for (int i = 1; i <= 30; ++i) many.push_back("line " + std::to_string(i));
  entry.lines = many;
  sb->Push("CTRL-END");
  EXPECT_THROW(EditDescription(entry, changed, ""), plat::ScriptExhausted);
  EXPECT_EQ(ScreenRow(3), "line 10");
  EXPECT_EQ(ScreenRow(23), "line 30");
  EXPECT_EQ(ScreenText(1, 25, 6), "8, 30 ");
  sb->keys.clear();
  sb->Push("CTRL-END PGUP UP");
  EXPECT_THROW(EditDescription(entry, changed, ""), plat::ScriptExhausted);
  EXPECT_EQ(ScreenRow(3), "line 8");
}

// A resize while the editor is open draws it again for the new height, the
// cursor's line still in the window.
TEST_F(DescEditorTest, ResizeKeepsTheCursorLineInTheWindow) {
  struct Case {
    int fromRows, toRows;
    const char* row3;
    int endMarkerRow;  // 0: the lines fill the window
  };
  const Case kCases[] = {
      {25, 40, "line 10", 24},
      {40, 25, "line 10", 0},
      {25, 25, "line 10", 0},
  };
  Lines many;
  for (int i = 1; i <= 30; ++i) many.push_back("line " + std::to_string(i));
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.fromRows) + " to " + std::to_string(c.toRows));
    entry.lines = many;
    sb->keys.clear();
    plat::Con().screen.rows = c.fromRows;
    sb->rows = c.toRows;
    sb->Push("CTRL-END");
    sb->PushKey(plat::Key{0, plat::kScanResize});
    EXPECT_THROW(EditDescription(entry, changed, ""), plat::ScriptExhausted);
    EXPECT_EQ(plat::Rows(), c.toRows);
    EXPECT_EQ(ScreenRow(3), c.row3);
    EXPECT_EQ(ScreenRow(23), "line 30");
    if (c.endMarkerRow != 0) {
      EXPECT_EQ(ScreenText(40, c.endMarkerRow, 5), "[EOD]");
    }
    EXPECT_EQ(CharAt(46, c.toRows - 1), 0xC1);
    EXPECT_EQ(ScreenText(1, c.toRows, 6), "8, 30 ");
    EXPECT_EQ(plat::Con().screen.y, 23);
  }
}

TEST(DescriptionText, SplitAndJoin) {
  EXPECT_EQ(SplitDescription(""), Lines{""});
  EXPECT_EQ(SplitDescription("a\r"), (Lines{"a", ""}));
  EXPECT_EQ(SplitDescription("a\r\rb"), (Lines{"a", "", "b"}));
  EXPECT_EQ(JoinDescription({"a", "", "b"}), "a\r\rb");
  EXPECT_EQ(JoinDescription({}), "");
}

}  // namespace

// The keys of the edit-area screen that open the editor, and the save after it.
TEST_F(EditAreaTest, EditKeysOpenTheEditorOnTheCurrentEntry) {
  g_settings.ExtendedDescChar = '+';
  MakeArea({"ONE.ZIP      First", "TWO.ZIP      Second"});
  const std::string words = "' " + std::string(38, 'w') + " tail' ESC";
  ASSERT_TRUE(Run("DOWN E END " + words + " F2 ESC"));
  EXPECT_EQ(FilesBbs(),
            "ONE.ZIP      First\r\nTWO.ZIP      Second " + std::string(38, 'w') + "\r\n+tail\r\n");
  // TAB and lower-case e as well; an unchanged description leaves the area unchanged.
  for (const char* key : {"TAB", "e"}) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(Run(std::string(key) + " ESC ESC"));  // no save question
  }
  // On an empty list the keys do nothing.
  MakeArea({});
  ASSERT_FALSE(Run("E"));
  EXPECT_NE(ScreenRow(3).find("Empty FILES.BBS"), std::string::npos);
}
