/*
 * Drives the line editor with scripted keys and checks the text it returns, the key that ended it,
 * the paste buffer and the cells it draws. The keys are queued before each LineInput call, which
 * takes them one by one until one of them ends the input. A script without an ending key makes the
 * call throw ScriptExhausted; two tests use this to look at the screen and the cursor in the
 * middle of an edit. The cursor starts behind the initial text, and that text starts as a marked
 * block.
 */
#include <gtest/gtest.h>

#include <string>

#include "duv/ui/line_input.h"
#include "duv/ui/output.h"
#include "platform/console.h"
#include "tests/support/screen_text.h"

namespace {

class LineInputTest : public ScriptedScreenTest {
 protected:
  void SetUp() override {
    ScriptedScreenTest::SetUp();
    // The buffer carries text from one call to the next, so without this a test could paste what
    // an earlier one had cut.
    PasteBuffer().clear();
  }
};

TEST_F(LineInputTest, KeySequences) {
  struct Case {
    const char* start;
    int width;
    InputMode mode;
    const char* keys;
    const char* text;
    InputExit code;
  };
  // With LEFT first, "OLD" loses its mark and the cursor steps in front of the D, so 'N' gives
  // "OLND". In "ABCDE" the initial block runs from 0 to the cursor at 5: two SHIFT-LEFT shrink it
  // to "ABC", and DEL leaves "DE". With END first the mark is gone, so the same keys mark a new
  // block "DE" and DEL leaves "ABC".
  const Case cases[] = {
      // The initial text is marked: typing replaces it, a cursor key keeps it.
      {"OLD", 10, InputMode::Any, "'N' ENTER", "N", InputExit::Enter},
      {"OLD", 10, InputMode::Any, "END 'N' ENTER", "OLDN", InputExit::Enter},
      {"OLD", 10, InputMode::Any, "LEFT 'N' ENTER", "OLND", InputExit::Enter},
      {"OLD", 10, InputMode::Any, "HOME 'N' ENTER", "NOLD", InputExit::Enter},
      // Digits only, width 2.
      {"", 2, InputMode::Digits, "'a' '1' 'b' '2' '3' ENTER", "12", InputExit::Enter},
      {"", 5, InputMode::None, "'a' '1' ENTER", "", InputExit::Enter},
      {"", 5, InputMode::Any, "'a' '\xE1' ENTER", "a\xE1", InputExit::Enter},  // high ASCII accepted
      // Overwrite mode: replaces, appends at the end, a full field ignores characters.
      {"ABCD", 10, InputMode::Any, "HOME INS 'x' 'y' ENTER", "xyCD", InputExit::Enter},
      {"AB", 10, InputMode::Any, "END INS 'x' ENTER", "ABx", InputExit::Enter},
      {"ABC", 3, InputMode::Any, "HOME INS 'x' ENTER", "ABC", InputExit::Enter},
      {"ABC", 3, InputMode::Any, "HOME 'x' ENTER", "ABC", InputExit::Enter},
      {"ABC", 3, InputMode::Any, "'x' ENTER", "x", InputExit::Enter},  // the block makes room
      // Deleting.
      {"", 5, InputMode::Any, "DEL", "", InputExit::Delete},
      {"AB", 5, InputMode::Any, "END DEL ENTER", "AB", InputExit::Enter},
      {"AB", 5, InputMode::Any, "HOME DEL ENTER", "B", InputExit::Enter},
      {"AB", 5, InputMode::Any, "DEL ESC", "", InputExit::Esc},  // the marked block goes
      {"AB", 5, InputMode::Any, "DEL DEL", "", InputExit::Delete},
      {"ABC", 5, InputMode::Any, "BS ENTER", "AB", InputExit::Enter},  // only one character, block dropped
      {"ABC", 5, InputMode::Any, "BS 'x' ENTER", "ABx", InputExit::Enter},
      {"ABC", 5, InputMode::Any, "HOME BS ENTER", "ABC", InputExit::Enter},
      {"ABC", 5, InputMode::Any, "CTRL-Y 'q' ENTER", "q", InputExit::Enter},
      // Shift-marked blocks.
      {"ABCDE", 9, InputMode::Any, "END SHIFT-LEFT SHIFT-LEFT DEL ENTER", "ABC", InputExit::Enter},
      {"ABCDE", 9, InputMode::Any, "SHIFT-LEFT SHIFT-LEFT DEL ENTER", "DE",
       InputExit::Enter},  // shrinks the initial block
      {"ABCDE", 9, InputMode::Any, "HOME SHIFT-RIGHT SHIFT-RIGHT 'z' ENTER", "zCDE", InputExit::Enter},
      {"ABCDE", 9, InputMode::Any, "HOME SHIFT-RIGHT SHIFT-RIGHT SHIFT-LEFT DEL ENTER", "BCDE",
       InputExit::Enter},
      {"ABCDE", 9, InputMode::Any, "LEFT LEFT SHIFT-HOME DEL ENTER", "DE", InputExit::Enter},
      {"ABCDE", 9, InputMode::Any, "HOME RIGHT SHIFT-END DEL ENTER", "A", InputExit::Enter},
      {"ABCDE", 9, InputMode::Any, "SHIFT-LEFT RIGHT DEL ENTER", "ABCDE", InputExit::Enter},  // unmarked
      // The exit keys; ESC keeps the edits.
      {"AB", 5, InputMode::Any, "END 'c' ESC", "ABc", InputExit::Esc},
      {"", 5, InputMode::Any, "UP", "", InputExit::Up},
      {"", 5, InputMode::Any, "DOWN", "", InputExit::Down},
      {"", 5, InputMode::Any, "PGUP", "", InputExit::PgUp},
      {"", 5, InputMode::Any, "PGDN", "", InputExit::PgDn},
      {"", 5, InputMode::Any, "TAB", "", InputExit::Tab},
      {"", 5, InputMode::Any, "CTRL-ENTER", "", InputExit::CtrlEnter},
      {"AB", 5, InputMode::Any, "CTRL-K", "AB", InputExit::Delete},
      {"", 5, InputMode::Any, "F2", "", InputExit::F2},
      {"", 5, InputMode::Any, "F1 F3 CTRL-HOME 'a' ENTER", "a",
       InputExit::Enter},  // other extended keys ignored
      // A text longer than the field is cut to it.
      {"ABCDEFG", 4, InputMode::Any, "ENTER", "ABCD", InputExit::Enter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " / " + c.keys);
    // Keys left over by a failed case would otherwise be read by the next one.
    sb->keys.clear();
    sb->Push(c.keys);
    const InputResult r = LineInput({10, 25, c.width, c.mode}, c.start);
    EXPECT_EQ(r.text, c.text);
    EXPECT_EQ(r.exit, c.code);
    // The exit key has to be the last one read; an input that ended too early shows up here even
    // if its text and code happen to match.
    EXPECT_TRUE(sb->keys.empty());
  }
}

TEST_F(LineInputTest, PasteBufferIsSharedBetweenFields) {
  std::string first = "HELLO WORLD";
  // Six steps from the start mark "HELLO " with its blank, so the cut leaves "WORLD" without a
  // leading one.
  sb->Push("HOME SHIFT-RIGHT SHIFT-RIGHT SHIFT-RIGHT SHIFT-RIGHT SHIFT-RIGHT SHIFT-RIGHT CTRL-X ENTER");
  first = LineInput({1, 25, 20}, first).text;
  EXPECT_EQ(first, "WORLD");
  EXPECT_EQ(PasteBuffer(), "HELLO ");

  // CTRL-V inserts at the cursor, which stays in front of the inserted text.
  std::string second = "say";
  // END drops the initial mark and keeps "say". The 'x' is a probe for the cursor: it lands at
  // offset 3, before the pasted text.
  sb->Push("END CTRL-V 'x' ENTER");
  second = LineInput({1, 25, 20}, second).text;
  EXPECT_EQ(second, "sayxHELLO ");

  // CTRL-C copies without cutting.
  std::string third = "copy me";
  // No cursor key comes first, so the block is still the whole initial text and all of it is
  // copied.
  sb->Push("CTRL-C ESC");
  third = LineInput({1, 25, 20}, third).text;
  EXPECT_EQ(third, "copy me");
  EXPECT_EQ(PasteBuffer(), "copy me");
}

// Typing may fill a field up to its width, but a paste is refused as a whole unless the text plus
// the buffer stays shorter than the width. Even an empty field of width 2 refuses two characters.
TEST_F(LineInputTest, PasteNeedsRoomBelowTheWidth) {
  struct Case {
    const char* start;
    int width;
    const char* text;
  };
  // Buffer "ab": 3 + 2 reaches width 5 and is refused; width 6 takes it.
  const Case cases[] = {{"xyz", 5, "xyz"}, {"xyz", 6, "xyzab"}, {"", 2, ""}, {"", 3, "ab"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    PasteBuffer() = "ab";
    std::string text = c.start;
    sb->Push("END CTRL-V ENTER");
    text = LineInput({1, 25, c.width}, text).text;
    EXPECT_EQ(text, c.text);
  }
}

TEST_F(LineInputTest, CopyWithoutBlockKeepsTheBuffer) {
  PasteBuffer() = "kept";
  std::string text = "abc";
  // END drops the initial mark, so both keys find no block; they must not replace the buffer with
  // an empty string.
  sb->Push("END CTRL-C CTRL-X ENTER");
  text = LineInput({1, 25, 10}, text).text;
  EXPECT_EQ(text, "abc");
  EXPECT_EQ(PasteBuffer(), "kept");
}

TEST_F(LineInputTest, DrawsFieldBlockAndFill) {
  std::string text = "ABC";
  sb->Push("LEFT SHIFT-LEFT");  // block "B", cursor on it
  std::string paste;
  GotoXY(1, 1);
  plat::Screen& s = plat::Con().screen;
  // A marker in the first column after the field, 65 + 5 = 70, to show a fill that runs too far.
  s.At(70, 25) = plat::Cell{'#', 0x47};
  // Hidden beforehand, so the underline checked at the end must come from the call itself.
  SetCursorShape(kCursorOff);
  EXPECT_THROW(LineInput({65, 25, 5, InputMode::Any, 0x1E, 0x70, 0x13}, text, paste), plat::ScriptExhausted);
  // Drawn before the next key was awaited: "A" text, "B" block, "C" text, two fill cells.
  EXPECT_EQ(ScreenText(65, 25, 5), "ABC\xB1\xB1");
  const uint8_t attrs[] = {0x1E, 0x70, 0x1E, 0x13, 0x13};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(AttrAt(65 + i, 25), attrs[i]) << i;
  EXPECT_EQ(CharAt(70, 25), '#');  // nothing outside the field
  // Field column 65 plus cursor offset 1, the place of the "B".
  EXPECT_EQ(s.x, 66);
  EXPECT_EQ(s.y, 25);
  EXPECT_EQ(GetCursorShape(), kCursorUnderline);
}

TEST_F(LineInputTest, FieldAtTheLastColumnDoesNotScroll) {
  plat::Screen& s = plat::Con().screen;
  s.At(1, 1) = plat::Cell{'T', 0x07};
  // The field covers columns 76 to 80 of the last row. A console that moves on after writing the
  // bottom right cell scrolls everything up a row, and the 'T' in the top left corner would be
  // lost.
  std::string text = "xyz";
  sb->Push("ENTER");
  text = LineInput({76, 25, 5}, text).text;
  EXPECT_EQ(CharAt(1, 1), 'T');
  EXPECT_EQ(ScreenText(76, 25, 5), "xyz\xB1\xB1");
}

TEST_F(LineInputTest, CursorShapeFollowsInsertAndIsRestored) {
  std::string text;
  SetCursorShape(kCursorOff);
  sb->Push("INS");
  std::string paste;
  // The script runs out after INS, so the shape seen next is the one shown during overwrite mode.
  EXPECT_THROW(LineInput({1, 25, 5, InputMode::Any, 0x1E, 0x70, 0x13}, text, paste), plat::ScriptExhausted);
  EXPECT_EQ(GetCursorShape(), kCursorBlock);

  // The throw above left the block shape in place, so the starting shape has to be set again.
  SetCursorShape(kCursorOff);
  // The second INS goes back to insert mode; after ENTER the caller's hidden cursor must return,
  // not the shape of either mode.
  sb->Push("INS INS ENTER");
  text = LineInput({1, 25, 5}, text).text;
  EXPECT_EQ(GetCursorShape(), kCursorOff);
}

}  // namespace
