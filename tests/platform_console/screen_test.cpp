#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/keys.h"
#include "tests/support/screen_text.h"

namespace {

using plat::Con;

class ScreenModel : public ScriptedScreenTest {};

TEST_F(ScreenModel, WritesInCurrentAttributeAndAdvances) {
  auto& s = Con().screen;
  s.GotoXY(5, 3);
  s.attr = 0x1E;
  s.Write("ab");
  s.attr = 0x4F;
  s.Write("c");
  EXPECT_EQ(ScreenText(5, 3, 3), "abc");
  EXPECT_EQ(AttrAt(5, 3), 0x1E);
  EXPECT_EQ(AttrAt(6, 3), 0x1E);
  EXPECT_EQ(AttrAt(7, 3), 0x4F);
  EXPECT_EQ(AttrAt(8, 3), 0x07);  // untouched
  EXPECT_EQ(s.x, 8);
  EXPECT_EQ(s.y, 3);
}

TEST_F(ScreenModel, ControlCharacters) {
  auto& s = Con().screen;
  s.GotoXY(10, 4);
  // "abc" fills columns 10 to 12. Two backspaces go back to column 11 without erasing, so X
  // replaces b and c survives. CR then puts Y in column 1.
  s.Write("abc\b\bX\rY\nZ");
  EXPECT_EQ(ScreenRow(4), "Y        aXc");
  // LF keeps the column: Z lands below Y's successor position.
  EXPECT_EQ(ScreenText(2, 5, 1), "Z");
  s.Write("\a");
  ASSERT_EQ(sb->tones.size(), 1u);
  EXPECT_EQ(ScreenText(3, 5, 1), " ");  // BEL stores nothing
  s.GotoXY(1, 6);
  s.Write("\b");
  EXPECT_EQ(s.x, 1);  // BS stops at column 1
}

TEST_F(ScreenModel, WrapsAtColumn80AndScrollsAtLastRow) {
  auto& s = Con().screen;
  s.GotoXY(1, 1);
  s.Write("top");
  s.GotoXY(79, 24);
  // A and B take columns 79 and 80 of row 24, and C wraps to column 1 of row 25.
  s.Write("ABC");
  EXPECT_EQ(ScreenText(79, 24, 2), "AB");
  EXPECT_EQ(ScreenRow(25), "C");
  EXPECT_EQ(s.x, 2);
  EXPECT_EQ(s.y, 25);
  // The last cell of the screen scrolls everything up one row.
  s.attr = 0x1F;
  s.GotoXY(80, 25);
  s.Write("Z");
  EXPECT_EQ(ScreenRow(1), "");  // "top" scrolled off
  EXPECT_EQ(ScreenText(79, 23, 2), "AB");
  EXPECT_EQ(ScreenText(80, 24, 1), "Z");
  EXPECT_EQ(ScreenRow(25), "");
  EXPECT_EQ(AttrAt(1, 25), 0x1F);  // new row in the current attribute
  EXPECT_EQ(s.x, 1);
  EXPECT_EQ(s.y, 25);
  s.Write("\n");
  EXPECT_EQ(ScreenText(80, 23, 1), "Z");  // LF on the last row scrolls too
}

TEST_F(ScreenModel, ClearScreenAndClearToEol) {
  auto& s = Con().screen;
  s.GotoXY(1, 2);
  s.Write("0123456789");
  s.GotoXY(4, 2);
  s.attr = 0x30;
  // The cell under the cursor is cleared too: column 3 keeps 0x07, while 4 to 80 take 0x30.
  s.ClearToEol();
  EXPECT_EQ(ScreenRow(2), "012");
  EXPECT_EQ(AttrAt(3, 2), 0x07);
  EXPECT_EQ(AttrAt(4, 2), 0x30);
  EXPECT_EQ(AttrAt(80, 2), 0x30);
  EXPECT_EQ(s.x, 4);
  s.attr = 0x17;
  s.ClearScreen();
  EXPECT_EQ(ScreenRow(2), "");
  EXPECT_EQ(AttrAt(40, 13), 0x17);
  EXPECT_EQ(s.x, 1);
  EXPECT_EQ(s.y, 1);
  s.GotoXY(0, 5);
  s.GotoXY(81, 5);
  EXPECT_EQ(s.x, 1);  // out-of-range positions ignored
}

TEST_F(ScreenModel, SaveAndRestore) {
  auto& s = Con().screen;
  s.Write("keep");
  plat::ScreenImage saved = plat::SaveScreen();
  s.ClearScreen();
  s.Write("gone");
  plat::RestoreScreen(saved);
  EXPECT_EQ(ScreenRow(1), "keep");
}

TEST(ConsoleLines, OutsideFullScreenWritesBecomeLines) {
  auto& sb = plat::UseScriptedBackend();
  auto& s = Con().screen;
  s.Write("Compiling DUV.CFG...\r\n");
  s.Write("Error : ");
  plat::Flush();
  // Flush shows the unfinished line without ending it, so "bad" still joins it below.
  EXPECT_EQ(sb.openLine, "Error : ");
  s.Write("bad\r\n");
  EXPECT_EQ(sb.lines, (std::vector<std::string>{"Compiling DUV.CFG...", "Error : bad"}));
  plat::EnterFullScreen();
  s.Write("picture\r\n");
  // In full screen the text goes to the cells alone, so the count stays at two.
  EXPECT_EQ(sb.lines.size(), 2u);
}

TEST(ConsoleKeys, KeysComeWholeWithTheirShiftState) {
  auto& sb = plat::UseScriptedBackend();
  sb.Push("'a ' DOWN SHIFT-RIGHT CTRL-Y ALT-X CTRL-F10 CTRL-ENTER ENTER");
  struct Want {
    int ch, scan;
    uint8_t shift;
  };
  const Want expected[] = {{'a', 0, 0},
                           {' ', 0, 0},
                           {0, plat::kScanDown, 0},
                           {0, plat::kScanRight, plat::kShiftLeft},
                           {25, 0, 0},
                           {0, 45, 0},
                           {0, 103, 0},
                           {10, 0, 0},
                           {13, 0, 0}};
  for (const Want& e : expected) {
    SCOPED_TRACE(e.ch * 1000 + e.scan);
    ASSERT_TRUE(plat::KeyPressed());
    const plat::Key k = plat::ReadKey();
    EXPECT_EQ(k.ch, e.ch);
    EXPECT_EQ(k.scan, e.scan);
    EXPECT_EQ(k.shift & plat::kShiftLeft, e.shift);
    EXPECT_EQ(k.Shifted(), e.shift != 0);
  }
  // Which key it is, not the shift state, makes two keys equal.
  EXPECT_EQ((plat::Key{0, plat::kScanRight, plat::kShiftLeft}), plat::ScanKey(plat::kScanRight));
  EXPECT_NE(plat::ScanKey(plat::kScanRight), plat::ScanKey(plat::kScanLeft));
  EXPECT_NE(plat::CharKey('S'), plat::ScanKey('S'));
  EXPECT_FALSE(plat::KeyPressed());
  EXPECT_THROW(plat::ReadKey(), plat::ScriptExhausted);
  EXPECT_THROW(sb.Push("NOSUCHKEY"), std::invalid_argument);
}

// A click on a click zone comes as the zone's key while its cells still show
// what they showed; elsewhere, or once they changed, as the mouse key.
TEST(ConsoleKeys, ClickZonesGiveTheirKeyWhileTheirCellsStay) {
  auto& sb = plat::UseScriptedBackend();
  auto& s = Con().screen;
  s.GotoXY(10, 25);
  s.Write("F1 Help");
  plat::AddClickZone(10, 25, 2, plat::ScanKey(plat::kScanF1));
  sb.Push("CLICK:10,25 DCLICK:11,25 CLICK:12,25 CLICK:10,24 WHEELDOWN:10,25");
  EXPECT_EQ(plat::ReadKey(), plat::ScanKey(plat::kScanF1));
  EXPECT_EQ(plat::ReadKey(), plat::ScanKey(plat::kScanF1));
  for (plat::MouseAction a :
       {plat::MouseAction::Click, plat::MouseAction::Click, plat::MouseAction::WheelDown}) {
    const plat::Key k = plat::ReadKey();
    EXPECT_TRUE(k.IsMouse());
    EXPECT_EQ(k.mouse, a);
  }
  // Another text on the cells: the zone is gone.
  s.GotoXY(10, 25);
  s.Write("F2");
  sb.Push("CLICK:10,25");
  EXPECT_TRUE(plat::ReadKey().IsMouse());
  // A new zone over an old one replaces it.
  plat::AddClickZone(10, 25, 2, plat::ScanKey(plat::kScanF1 + 1));
  plat::AddClickZone(11, 25, 5, plat::CharKey('H'));
  sb.Push("CLICK:10,25 CLICK:15,25");
  EXPECT_TRUE(plat::ReadKey().IsMouse());
  EXPECT_EQ(plat::ReadKey(), plat::CharKey('H'));
}

TEST(ConsoleClock, DelaysAndTonesUseTheVirtualClock) {
  auto& sb = plat::UseScriptedBackend();
  int64_t t0 = plat::NowMs();
  plat::Delay(700);
  plat::SoundTone(440, 200);
  // The tone's 200 ms count as well as the delay's 700.
  EXPECT_EQ(plat::NowMs() - t0, 900);
  EXPECT_EQ(sb.tones, (std::vector<std::pair<int, int>>{{440, 200}}));
}

}  // namespace
