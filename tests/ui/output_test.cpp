/*
 * Checks the text output functions on a scripted console: colour codes inside strings, the status
 * and message lines, prompts, key waits and beeps. Tests queue keys where input is needed, call a
 * function, and then read characters and attributes back from the screen, and tones and unread
 * keys from the script. The fixture starts each test on a cleared screen with attribute 07h. The
 * last test does without the fixture, because it needs output from before full screen mode.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/settings.h"
#include "duv/ui/output.h"
#include "platform/console.h"
#include "tests/support/screen_text.h"

namespace {

class OutputTest : public ScriptedScreenTest {
 protected:
  void SetUp() override {
    ScriptedScreenTest::SetUp();
    plat::Screen& s = plat::Con().screen;
    s.attr = 0x07;
    s.ClearScreen();
  }
};

// Characters and attributes from column 1 of row 1.
void ExpectCells(const std::string& chars, const std::vector<uint8_t>& attrs) {
  // The loop reads attrs with the index of chars, so a difference in length has to stop here.
  ASSERT_EQ(chars.size(), attrs.size());
  for (size_t i = 0; i < chars.size(); ++i) {
    const int col = static_cast<int>(i) + 1;
    // Where char is signed, a high character such as DDh would be negative without the cast and
    // not match the screen's byte.
    EXPECT_EQ(CharAt(col, 1), static_cast<uint8_t>(chars[i])) << "column " << col;
    EXPECT_EQ(AttrAt(col, 1), attrs[i]) << "column " << col;
  }
}

TEST_F(OutputTest, WriteColorObeysCodes) {
  struct Case {
    const char* text;
    std::string shown;
    std::vector<uint8_t> attrs;
    uint8_t finalAttr;
  };
  // In "@X0ax" the result 2Ah is 42, which is 'a' - 'A' + 10: the formula for upper case digits
  // applied to a lower case letter.
  const Case cases[] = {
      {"@X1EHi", "Hi", {0x1E, 0x1E}, 0x1E},
      {"ab@X4F", "ab", {0x07, 0x07}, 0x4F},       // code at the end writes nothing
      {"a@b", "ab", {0x07, 0x07}, 0x07},          // "@" dropped
      {"a@@b", "a@b", {0x07, 0x07, 0x07}, 0x07},  // the second "@" is the written one
      {"@X7Fx@X0Fy", "xy", {0x7F, 0x0F}, 0x0F},
      {"@X0ax", "x", {0x2A}, 0x2A},  // lower case is not hex
      {"q@X1", "q", {0x07}, 0x07},   // a cut code sets nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    plat::Screen& s = plat::Con().screen;
    // The case before leaves its last colour behind, and text without a code is written in the
    // current one.
    s.attr = 0x07;
    s.ClearScreen();
    WriteColor(c.text);
    ExpectCells(c.shown, c.attrs);
    EXPECT_EQ(CharAt(static_cast<int>(c.shown.size()) + 1, 1), ' ');
    EXPECT_EQ(TextAttr(), c.finalAttr);
    // Codes take up no column, so the cursor moves by the visible characters only.
    EXPECT_EQ(plat::Con().screen.x, static_cast<int>(c.shown.size()) + 1);
  }
}

TEST_F(OutputTest, UncodedTextIsWrittenAsItStands) {
  for (const std::string text : {"TOM@HOME.TXT", "@X4Fred", "end@", "@@", "plain"}) {
    SCOPED_TRACE(text);
    plat::Screen& s = plat::Con().screen;
    s.attr = 0x07;
    s.ClearScreen();
    // Without Uncoded, "@X4Fred" would come out as "red" in 4Fh and "end@" would lose its last
    // character. The code in front shows that the colour set before the text holds to its end.
    WriteColor("@X0B" + Uncoded(text));
    ExpectCells(text, std::vector<uint8_t>(text.size(), 0x0B));
    EXPECT_EQ(VisibleLength(Uncoded(text)), text.size());
  }
}

TEST_F(OutputTest, StatusBarHighlightsHotkeys) {
  g_settings.StatusNormalColor = 0x30;
  g_settings.StatusHighColor = 0x3F;
  // Each "^" switches between the two colours and fills no cell, so 11 characters give 7 cells.
  // After an even number of them the normal colour is current again.
  WriteStatusBar("^A^ Add ^B^");
  ExpectCells("A Add B", {0x3F, 0x30, 0x30, 0x30, 0x30, 0x30, 0x3F});
  EXPECT_EQ(TextAttr(), 0x30);

  plat::Con().screen.ClearScreen();
  WriteStatusBar("x^yz");  // an odd "^" keeps the highlight to the end
  ExpectCells("xyz", {0x30, 0x3F, 0x3F});
}

TEST_F(OutputTest, ClearMessageLineLeavesCursorAtRow25) {
  GotoXY(1, 25);
  SetTextAttr(0x4F);
  plat::Con().screen.Write("old message");
  // Moved away from row 25, so the final position must come from the call.
  GotoXY(5, 3);
  ClearMessageLine();
  EXPECT_EQ(ScreenRow(25), "");
  EXPECT_EQ(AttrAt(1, 25), 0x07);
  EXPECT_EQ(AttrAt(80, 25), 0x07);
  EXPECT_EQ(plat::Con().screen.x, 1);
  EXPECT_EQ(plat::Con().screen.y, 25);
}

TEST_F(OutputTest, WaitForEnterDiscardsOtherKeys) {
  sb->Push("'x' ESC F1 ENTER 'z'");
  WaitForEnter();
  // The literal is split because a hex escape takes in every hex digit after it, and the E of
  // ENTER is one.
  EXPECT_EQ(ScreenRow(1),
            "Hit \xDD"
            "ENTER\xDE to continue");
  // "Hit " fills columns 1 to 4; the key cap has its left edge at 5, its letters at 6 to 10 and
  // its right edge at 11.
  EXPECT_EQ(AttrAt(5, 1), 0x7F);
  EXPECT_EQ(AttrAt(6, 1), 0x70);
  EXPECT_EQ(AttrAt(11, 1), 0x78);
  EXPECT_EQ(AttrAt(12, 1), 0x07);
  ASSERT_EQ(sb->keys.size(), 1u);  // the key after ENTER is left alone
  EXPECT_EQ(sb->keys.front().ch, 'z');
}

TEST_F(OutputTest, ReadKeyInSetNeverTakesAScanCodeForACharacter) {
  // F1 is 0 and scan code 59 (";"), DEL 0 and 83 ("S").
  sb->Push("'a' F1 DEL ';' 'q'");
  // This call drops 'a', F1 and DEL and stops at the real ';', which leaves 'q' for the next one.
  EXPECT_EQ(ReadKeyInSet(";S"), ';');
  EXPECT_EQ(ReadKeyInSet("q"), 'q');

  // A whole extended key never answers, not even to a set that holds 0.
  sb->Push("F1 'x'");
  // The length is given because a view made from the bare literal would end at the 0 and be empty.
  EXPECT_EQ(ReadKeyInSet(std::string_view("\0x", 2)), 'x');
  EXPECT_TRUE(sb->keys.empty());
}

TEST_F(OutputTest, ExtendedKeysDoNotAnswerYesNo) {
  sb->Push("SHIFT-F6 ALT-2 'n'");  // scan codes 89 ("Y") and 121 ("y")
  // Either scan code taken for a letter would give Yes, so No proves that both keys were skipped.
  EXPECT_EQ(ReadYesNo(true), YesNo::No);
}

TEST_F(OutputTest, BeepsFollowTheirSwitches) {
  using Tones = std::vector<std::pair<int, int>>;
  struct Case {
    BeepKind kind;
    bool on;
    Tones tones;
  };
  const Case cases[] = {
      {BeepKind::Normal, true, {{440, 200}}},
      {BeepKind::Question, true, {{358, 150}, {536, 150}}},
      {BeepKind::Error, true, {{956, 500}, {942, 500}}},
      {BeepKind::Normal, false, {}},
      {BeepKind::Question, false, {}},
      {BeepKind::Error, false, {}},
      {BeepKind::None, true, {}},
      {static_cast<BeepKind>(7), true, {}},  // no kind at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    // All three switches change together here; whether each kind obeys its own is left to the next
    // test.
    g_settings.BeepNormal = g_settings.BeepQuestion = g_settings.BeepError = c.on;
    sb->tones.clear();
    Beep(c.kind);
    EXPECT_EQ(sb->tones, c.tones);
  }
}

TEST_F(OutputTest, BeepSoundsOnlyItsOwnSwitch) {
  // Counts on the other two switches being off when the test starts.
  g_settings.BeepError = true;
  Beep(BeepKind::Normal);
  Beep(BeepKind::Question);
  EXPECT_TRUE(sb->tones.empty());
  Beep(BeepKind::Error);
  EXPECT_EQ(sb->tones.size(), 2u);
}

TEST_F(OutputTest, YesNoAnswers) {
  struct Case {
    bool defaultYes;
    const char* keys;
    bool answer;
  };
  // ENTER gives the default, while ESC means no even when the default is yes. Keys that are no
  // answer are skipped until one comes.
  const Case cases[] = {
      {false, "ENTER", false}, {true, "ENTER", true}, {true, "ESC", false},
      {false, "ESC", false},   {false, "'y'", true},  {true, "'n'", false},
      {true, "'N'", false},    {false, "'Y'", true},  {false, "'x' F1 'j' 'Y'", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    sb->keys.clear();
    sb->Push(c.keys);
    // Hidden beforehand, so a cursor shown for the question and not put back would be noticed.
    SetCursorShape(kCursorOff);
    EXPECT_EQ(AskYesNo("@X0FO@X07verwrite", c.defaultYes), c.answer);
    EXPECT_TRUE(sb->keys.empty());
    EXPECT_EQ(GetCursorShape(), kCursorOff);
  }
}

TEST_F(OutputTest, YesNoKeepsEscApart) {
  sb->Push("ESC 'n' ENTER");
  // AskYesNo turns ESC into a plain no; callers that must tell the two apart need this function.
  EXPECT_EQ(ReadYesNo(true), YesNo::Esc);
  EXPECT_EQ(ReadYesNo(true), YesNo::No);
  EXPECT_EQ(ReadYesNo(false), YesNo::No);
}

TEST_F(OutputTest, YesNoPromptLayoutAndSignal) {
  g_settings.BeepQuestion = true;
  GotoXY(1, 25);
  // Longer than the 13 columns of the prompt, so a line that was not cleared first would show its
  // tail.
  plat::Con().screen.Write("leftover text on the message line");
  sb->Push("ENTER");
  AskYesNo("@X0FS@X07ave", false);
  EXPECT_EQ(ScreenRow(25), "Save? \xC4\xC4Y\xF9N\xC4\xC4");
  EXPECT_EQ(sb->tones.size(), 2u);
  // White "?", widget frame 05h/0Dh, default letter N white, Y grey.
  const uint8_t want[] = {0x0F, 0x07, 0x07, 0x07, 0x0F, 0x0F, 0x05, 0x0D, 0x07, 0x0D, 0x0F, 0x0D, 0x05};
  // The blank in column 6 still has the white of the "?" before it; the widget starts at column 7.
  for (int i = 0; i < 13; ++i) EXPECT_EQ(AttrAt(i + 1, 25), want[i]) << "column " << i + 1;
}

TEST_F(OutputTest, TextBuilders) {
  EXPECT_EQ(ErrorFrame("@X0FU@X07nknown area"), "@X04\xC4@X0C\xC4 @X0FU@X07nknown area @X0C\xC4@X04\xC4");
  EXPECT_EQ(NoticeFrame("x"), "@X05\xC4@X0D\xC4 x @X0D\xC4@X05\xC4");
  EXPECT_EQ(KeyCap("ESC", " Abort"),
            "@X7F\xDD@X70"
            "ESC@X78\xDE@X03 Abort");
  EXPECT_EQ(YesNoWidget(false), "@X05\xC4@X0D\xC4@X07Y@X0D\xF9@X0FN@X0D\xC4@X05\xC4");
  EXPECT_EQ(YesNoWidget(true), "@X05\xC4@X0D\xC4@X0FY@X0D\xF9@X07N@X0D\xC4@X05\xC4");
  // "Hello ab" has 8 characters; the two codes and the lone "@" do not count.
  EXPECT_EQ(VisibleLength("@X0FH@X07ello a@b"), 8u);

  const std::string title = TitleLine("@X30Sort", 20);
  EXPECT_EQ(VisibleLength(title), 20u);
  // Five characters of the string but a single visible one: the code takes four of them.
  EXPECT_EQ(title.substr(0, 5), "@X0B\xDD");
  EXPECT_EQ(VisibleLength(BusyLine(" Sorting files...")), 80u);
}

TEST_F(OutputTest, BusyLineFillsRowOne) {
  ShowBusyLine(" Sorting files...");
  EXPECT_EQ(ScreenRow(1), "\xDD Sorting files...");
  EXPECT_EQ(AttrAt(1, 1), 0x0C);
  EXPECT_EQ(AttrAt(2, 1), 0x4F);
  EXPECT_EQ(AttrAt(80, 1), 0x4F);
  EXPECT_EQ(ScreenRow(2), "");  // nothing wrapped onto row 2
}

TEST_F(OutputTest, ErrorLineClearsBeepsAndFrames) {
  g_settings.BeepError = true;
  g_settings.BeepNormal = true;
  GotoXY(1, 25);
  plat::Con().screen.Write("status bar status bar status bar");
  // Both switches are on, so the single tone shows that the kind passed in decides, although this
  // is an error line.
  ShowErrorLine("@X0FT@X07ext not found", BeepKind::Normal, "  ");
  EXPECT_EQ(ScreenRow(25), "\xC4\xC4 Text not found \xC4\xC4");
  // The frame takes 2 + 1 + 14 + 1 + 2 = 20 columns and the tail two more, so the cursor stands at
  // 23.
  EXPECT_EQ(plat::Con().screen.x, 23);  // the tail follows the frame
  EXPECT_EQ(AttrAt(1, 25), 0x04);
  EXPECT_EQ(AttrAt(2, 25), 0x0C);
  EXPECT_EQ(sb->tones, (std::vector<std::pair<int, int>>{{440, 200}}));
}

TEST(ConsoleLines, WriteColorLnReachesTheTerminalOutsideFullScreen) {
  auto& sb = plat::UseScriptedBackend();
  // Lines go to the terminal only while this is off, and they arrive there without their colour
  // codes.
  plat::Con().fullScreen = false;
  WriteColorLn("@X07Compiling @X0FDUV.CFG...");
  WriteColorLn("");
  plat::EnterFullScreen();
  WriteColorLn("drawn, not a console line");
  // The empty text counts as a line of its own; the one written after EnterFullScreen is not among
  // them.
  ASSERT_EQ(sb.lines.size(), 2u);
  EXPECT_EQ(sb.lines[0], "Compiling DUV.CFG...");
  EXPECT_EQ(sb.lines[1], "");
}

}  // namespace
