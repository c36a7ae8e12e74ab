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
    PasteBuffer().clear();
  }
};

TEST_F(LineInputTest, KeySequences) {
  struct Case {
    const char* start;
    int width;
    int mode;
    const char* keys;
    const char* text;
    uint8_t code;
  };
  const Case cases[] = {
      // The initial text is marked: typing replaces it, a cursor key keeps it.
      {"OLD", 10, kInputAny, "'N' ENTER", "N", kExitEnter},
      {"OLD", 10, kInputAny, "END 'N' ENTER", "OLDN", kExitEnter},
      {"OLD", 10, kInputAny, "LEFT 'N' ENTER", "OLND", kExitEnter},
      {"OLD", 10, kInputAny, "HOME 'N' ENTER", "NOLD", kExitEnter},
      // Digits only, width 2.
      {"", 2, kInputDigits, "'a' '1' 'b' '2' '3' ENTER", "12", kExitEnter},
      {"", 5, kInputNone, "'a' '1' ENTER", "", kExitEnter},
      {"", 5, kInputAny, "'a' '\xE1' ENTER", "a\xE1", kExitEnter},  // high ASCII accepted
      // Overwrite mode: replaces, appends at the end, a full field ignores characters.
      {"ABCD", 10, kInputAny, "HOME INS 'x' 'y' ENTER", "xyCD", kExitEnter},
      {"AB", 10, kInputAny, "END INS 'x' ENTER", "ABx", kExitEnter},
      {"ABC", 3, kInputAny, "HOME INS 'x' ENTER", "ABC", kExitEnter},
      {"ABC", 3, kInputAny, "HOME 'x' ENTER", "ABC", kExitEnter},
      {"ABC", 3, kInputAny, "'x' ENTER", "x", kExitEnter},  // the block makes room
      // Deleting.
      {"", 5, kInputAny, "DEL", "", kExitDelete},
      {"AB", 5, kInputAny, "END DEL ENTER", "AB", kExitEnter},
      {"AB", 5, kInputAny, "HOME DEL ENTER", "B", kExitEnter},
      {"AB", 5, kInputAny, "DEL ESC", "", kExitEsc},  // the marked block goes
      {"AB", 5, kInputAny, "DEL DEL", "", kExitDelete},
      {"ABC", 5, kInputAny, "BS ENTER", "AB", kExitEnter},  // only one character, block dropped
      {"ABC", 5, kInputAny, "BS 'x' ENTER", "ABx", kExitEnter},
      {"ABC", 5, kInputAny, "HOME BS ENTER", "ABC", kExitEnter},
      {"ABC", 5, kInputAny, "CTRL-Y 'q' ENTER", "q", kExitEnter},
      // Shift-marked blocks.
      {"ABCDE", 9, kInputAny, "END SHIFT-LEFT SHIFT-LEFT DEL ENTER", "ABC", kExitEnter},
      {"ABCDE", 9, kInputAny, "SHIFT-LEFT SHIFT-LEFT DEL ENTER", "DE", kExitEnter},  // shrinks the initial block
      {"ABCDE", 9, kInputAny, "HOME SHIFT-RIGHT SHIFT-RIGHT 'z' ENTER", "zCDE", kExitEnter},
      {"ABCDE", 9, kInputAny, "HOME SHIFT-RIGHT SHIFT-RIGHT SHIFT-LEFT DEL ENTER", "BCDE", kExitEnter},
      {"ABCDE", 9, kInputAny, "LEFT LEFT SHIFT-HOME DEL ENTER", "DE", kExitEnter},
      {"ABCDE", 9, kInputAny, "HOME RIGHT SHIFT-END DEL ENTER", "A", kExitEnter},
      {"ABCDE", 9, kInputAny, "SHIFT-LEFT RIGHT DEL ENTER", "ABCDE", kExitEnter},  // unmarked
      // The exit keys; ESC keeps the edits.
      {"AB", 5, kInputAny, "END 'c' ESC", "ABc", kExitEsc},
      {"", 5, kInputAny, "UP", "", kExitUp},
      {"", 5, kInputAny, "DOWN", "", kExitDown},
      {"", 5, kInputAny, "PGUP", "", kExitPgUp},
      {"", 5, kInputAny, "PGDN", "", kExitPgDn},
      {"", 5, kInputAny, "TAB", "", kExitTab},
      {"", 5, kInputAny, "CTRL-ENTER", "", kExitCtrlEnter},
      {"AB", 5, kInputAny, "CTRL-K", "AB", kExitDelete},
      {"", 5, kInputAny, "F2", "", kExitF2},
      {"", 5, kInputAny, "F1 F3 CTRL-HOME 'a' ENTER", "a", kExitEnter},  // other extended keys ignored
      // A text longer than the field is cut to it.
      {"ABCDEFG", 4, kInputAny, "ENTER", "ABCD", kExitEnter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " / " + c.keys);
    sb->keys.clear();
    sb->Push(c.keys);
    std::string text = c.start;
    const uint8_t code = LineInput(10, 25, text, c.width, c.mode);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(code, c.code);
    EXPECT_TRUE(sb->keys.empty());
  }
}

TEST_F(LineInputTest, PasteBufferIsSharedBetweenFields) {
  std::string first = "HELLO WORLD";
  sb->Push("HOME SHIFT-RIGHT SHIFT-RIGHT SHIFT-RIGHT SHIFT-RIGHT SHIFT-RIGHT SHIFT-RIGHT CTRL-X ENTER");
  LineInput(1, 25, first, 20, kInputAny);
  EXPECT_EQ(first, "WORLD");
  EXPECT_EQ(PasteBuffer(), "HELLO ");

  // CTRL-V inserts at the cursor, which stays in front of the inserted text.
  std::string second = "say";
  sb->Push("END CTRL-V 'x' ENTER");
  LineInput(1, 25, second, 20, kInputAny);
  EXPECT_EQ(second, "sayxHELLO ");

  // CTRL-C copies without cutting.
  std::string third = "copy me";
  sb->Push("CTRL-C ESC");
  LineInput(1, 25, third, 20, kInputAny);
  EXPECT_EQ(third, "copy me");
  EXPECT_EQ(PasteBuffer(), "copy me");
}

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
    LineInput(1, 25, text, c.width, kInputAny);
    EXPECT_EQ(text, c.text);
  }
}

TEST_F(LineInputTest, CopyWithoutBlockKeepsTheBuffer) {
  PasteBuffer() = "kept";
  std::string text = "abc";
  sb->Push("END CTRL-C CTRL-X ENTER");
  LineInput(1, 25, text, 10, kInputAny);
  EXPECT_EQ(text, "abc");
  EXPECT_EQ(PasteBuffer(), "kept");
}

TEST_F(LineInputTest, DrawsFieldBlockAndFill) {
  std::string text = "ABC";
  sb->Push("LEFT SHIFT-LEFT");  // block "B", cursor on it
  uint8_t code = 0;
  std::string paste;
  GotoXY(1, 1);
  plat::Screen& s = plat::Con().screen;
  s.At(70, 25) = plat::Cell{'#', 0x47};
  SetCursorShape(kCursorOff);
  EXPECT_THROW(LineInput(65, 25, text, 5, 0x1E, 0x70, 0x13, kInputAny, code, paste), plat::ScriptExhausted);
  // Drawn before the next key was awaited: "A" text, "B" block, "C" text, two fill cells.
  EXPECT_EQ(ScreenText(65, 25, 5), "ABC\xB1\xB1");
  const uint8_t attrs[] = {0x1E, 0x70, 0x1E, 0x13, 0x13};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(AttrAt(65 + i, 25), attrs[i]) << i;
  EXPECT_EQ(CharAt(70, 25), '#');  // nothing outside the field
  EXPECT_EQ(s.x, 66);
  EXPECT_EQ(s.y, 25);
  EXPECT_EQ(GetCursorShape(), kCursorUnderline);
}

TEST_F(LineInputTest, FieldAtTheLastColumnDoesNotScroll) {
  plat::Screen& s = plat::Con().screen;
  s.At(1, 1) = plat::Cell{'T', 0x07};
  std::string text = "xyz";
  sb->Push("ENTER");
  LineInput(76, 25, text, 5, kInputAny);
  EXPECT_EQ(CharAt(1, 1), 'T');
  EXPECT_EQ(ScreenText(76, 25, 5), "xyz\xB1\xB1");
}

TEST_F(LineInputTest, CursorShapeFollowsInsertAndIsRestored) {
  std::string text;
  SetCursorShape(kCursorOff);
  sb->Push("INS");
  uint8_t code = 0;
  std::string paste;
  EXPECT_THROW(LineInput(1, 25, text, 5, 0x1E, 0x70, 0x13, kInputAny, code, paste), plat::ScriptExhausted);
  EXPECT_EQ(GetCursorShape(), kCursorBlock);

  SetCursorShape(kCursorOff);
  sb->Push("INS INS ENTER");
  LineInput(1, 25, text, 5, kInputAny);
  EXPECT_EQ(GetCursorShape(), kCursorOff);
}

}  // namespace
