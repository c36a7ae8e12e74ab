#include <gtest/gtest.h>

#include <string>

#include "duv/ui/frame_window.h"
#include "platform/console.h"
#include "tests/support/screen_text.h"

namespace {

class FrameWindowTest : public ScriptedScreenTest {};

TEST_F(FrameWindowTest, TitleBarEdgesAndSides) {
  plat::Con().screen.ClearScreen();
  DrawFramedWindow("Select entries", 6, 12);

  // Title bar: 221 in 0Bh, then a blank and the title in 30h up to 67 columns.
  EXPECT_EQ(CharAt(8, 6), 0xDD);
  EXPECT_EQ(AttrAt(8, 6), 0x0B);
  EXPECT_EQ(ScreenText(9, 6, 15), " Select entries");
  EXPECT_EQ(AttrAt(9, 6), 0x30);
  EXPECT_EQ(AttrAt(74, 6), 0x30);  // padded to the last column of the window
  EXPECT_EQ(CharAt(74, 6), ' ');
  EXPECT_EQ(CharAt(75, 6), ' ');
  EXPECT_EQ(AttrAt(75, 6), 0x07);  // nothing beyond it
  EXPECT_EQ(CharAt(7, 6), ' ');

  // Edges: corner and one line bright, two lines cyan, 59 dim, mirrored.
  struct Edge {
    int row;
    uint8_t left, right;
  };
  for (Edge e : {Edge{7, 0xDA, 0xBF}, Edge{12, 0xC0, 0xD9}}) {
    SCOPED_TRACE(e.row);
    EXPECT_EQ(CharAt(8, e.row), e.left);
    EXPECT_EQ(CharAt(74, e.row), e.right);
    for (int col = 9; col <= 73; ++col) EXPECT_EQ(CharAt(col, e.row), 0xC4) << col;
    EXPECT_EQ(AttrAt(8, e.row), 0x0B);
    EXPECT_EQ(AttrAt(9, e.row), 0x0B);
    EXPECT_EQ(AttrAt(10, e.row), 0x03);
    EXPECT_EQ(AttrAt(11, e.row), 0x03);
    EXPECT_EQ(AttrAt(12, e.row), 0x08);
    EXPECT_EQ(AttrAt(70, e.row), 0x08);
    EXPECT_EQ(AttrAt(71, e.row), 0x03);
    EXPECT_EQ(AttrAt(72, e.row), 0x03);
    EXPECT_EQ(AttrAt(73, e.row), 0x0B);
    EXPECT_EQ(AttrAt(74, e.row), 0x0B);
  }

  // Sides: cyan on the rows next to the edges, dark grey between.
  for (int row = 8; row <= 11; ++row) {
    SCOPED_TRACE(row);
    const uint8_t attr = (row == 8 || row == 11) ? 0x03 : 0x08;
    EXPECT_EQ(CharAt(8, row), 0xB3);
    EXPECT_EQ(CharAt(74, row), 0xB3);
    EXPECT_EQ(AttrAt(8, row), attr);
    EXPECT_EQ(AttrAt(74, row), attr);
    EXPECT_EQ(ScreenText(9, row, 65), std::string(65, ' '));
  }
}

TEST_F(FrameWindowTest, ClearBlanksTheInsideOnly) {
  DrawFramedWindow("Tagged entries info", 7, 17);
  plat::Con().screen.GotoXY(10, 9);
  plat::Con().screen.Write("some text");
  ClearFramedWindow(7, 17);
  EXPECT_EQ(ScreenText(9, 9, 65), std::string(65, ' '));
  EXPECT_EQ(CharAt(8, 9), 0xB3);
  EXPECT_EQ(CharAt(8, 8), 0xDA);  // edges stay
  EXPECT_EQ(CharAt(8, 17), 0xC0);
  EXPECT_EQ(ScreenText(10, 7, 19), "Tagged entries info");
}

}  // namespace
