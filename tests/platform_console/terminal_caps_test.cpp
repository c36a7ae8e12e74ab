// What the terminfo entries of real terminals give the full screen, and how
// the screen's colours come out with 16, 8 and no colours.
#include <gtest/gtest.h>

#include <string>

#include "platform/terminal.h"
#include "tests/support/sgr_colours.h"

namespace {

using plat::CapsForTerm;
using plat::TermCaps;

TEST(TerminalCaps, FromTheTerminfoEntriesOfRealTerminals) {
  struct Case {
    const char* term;
    bool alternateScreen;
    int colours;
    bool mouse;
    bool shapes;
  };
  const Case kCases[] = {
      {"xterm-256color", true, 16, true, true},
      {"tmux-256color", true, 16, true, true},
      {"screen", true, 8, true, false},
      {"linux", false, 8, false, true},  // the console's own CSI ? n c shapes
      {"vt100", false, 0, false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.term);
    const TermCaps caps = CapsForTerm(c.term);
    if (!caps.known) GTEST_SKIP() << "no terminfo entry for " << c.term << " (ncurses-base)";
    EXPECT_TRUE(caps.placesCursor);
    EXPECT_EQ(plat::CursorTo(caps, 7, 3), "\x1b[3;7H");  // vt100's delay marks are dropped
    EXPECT_EQ(!caps.enterAlt.empty(), c.alternateScreen);
    EXPECT_EQ(caps.colours, c.colours);
    EXPECT_EQ(!caps.mouseOn.empty(), c.mouse);
    EXPECT_EQ(!caps.mouseOff.empty(), c.mouse);
    EXPECT_EQ(!caps.underline.empty(), c.shapes);
    if (c.mouse) {
      EXPECT_NE(caps.mouseOn.find("1006"), std::string::npos) << "SGR reports";
    }
  }
  // The Linux console's shapes and the xterm ones.
  EXPECT_EQ(CapsForTerm("linux").underline, "\x1b[?2c");
  EXPECT_EQ(CapsForTerm("xterm-256color").block, "\x1b[1 q");
}

TEST(TerminalCaps, DumbAndEmptyPlaceNoCursorUnknownGetsTheXtermSet) {
  EXPECT_FALSE(CapsForTerm("dumb").placesCursor);
  EXPECT_FALSE(CapsForTerm("").placesCursor);
  const TermCaps unknown = CapsForTerm("no-such-terminal-here");
  EXPECT_FALSE(unknown.known);
  EXPECT_TRUE(unknown.placesCursor);
  EXPECT_EQ(unknown.enterAlt, "\x1b[?1049h");
  EXPECT_EQ(unknown.colours, 16);
  EXPECT_TRUE(unknown.mouseOn.empty());
}

TEST(TerminalCaps, UserChoicesTakeColoursAndMouseAway) {
  TermCaps caps = CapsForTerm("xterm-256color");
  plat::ApplyUserChoices(caps, /*noColour=*/false, /*noMouse=*/false);
  EXPECT_EQ(caps.colours, 16);
  EXPECT_FALSE(caps.mouseOn.empty());
  plat::ApplyUserChoices(caps, true, true);
  EXPECT_EQ(caps.colours, 0);
  EXPECT_TRUE(caps.mouseOn.empty());
  EXPECT_TRUE(caps.mouseOff.empty());
}

TEST(ScreenPainter, ColoursByWhatTheTerminalHas) {
  struct Case {
    int colours;
    uint8_t attr;
    const char* screen;
    const char* line;
  };
  const Case kCases[] = {
      {16, 0x1E, "\x1b[0;93;44m", "\x1b[0;93;44m"},     // yellow on blue
      {16, 0x07, "\x1b[0;37;40m", "\x1b[0m"},           // the line default is the terminal's
      {16, 0x8C, "\x1b[0;91;40;5m", "\x1b[0;91;5m"},    // blink
      {8, 0x1E, "\x1b[0;1;33;44m", "\x1b[0;1;33;44m"},  // bright as bold
      // Monochrome: bright is bold, a coloured background reverse, no blink.
      {0, 0x1E, "\x1b[0;1;7m", "\x1b[0;1;7m"},
      {0, 0x70, "\x1b[0;7m", "\x1b[0;7m"},
      {0, 0x0F, "\x1b[0;1m", "\x1b[0;1m"},
      {0, 0x07, "\x1b[0m", "\x1b[0m"},
      {0, 0x8C, "\x1b[0;1m", "\x1b[0;1m"},
  };
  for (const Case& c : kCases) {
    TermCaps caps = CapsForTerm("xterm-256color");
    caps.colours = c.colours;
    const plat::ScreenPainter p(caps, plat::Charset::Utf8);
    EXPECT_EQ(p.ScreenSgr(c.attr), c.screen) << c.colours << " " << int(c.attr);
    EXPECT_EQ(p.LineSgr(c.attr), c.line) << c.colours << " " << int(c.attr);
  }
}

// NO_COLOR: a whole screen in every attribute sets no colour at all.
TEST(ScreenPainter, NoColourScreenHoldsNoColourSequence) {
  TermCaps caps = CapsForTerm("xterm-256color");
  plat::ApplyUserChoices(caps, /*noColour=*/true, false);
  plat::ScreenPainter p(caps, plat::Charset::Utf8);
  plat::Screen s;
  for (int i = 0; i < plat::kCols * plat::kRows; ++i)
    s.cells[static_cast<size_t>(i)] = plat::Cell{'x', static_cast<uint8_t>(i % 256)};
  std::string out = p.EnterSequence();
  p.Paint(out, s);
  std::vector<plat::Cell> line;
  for (int a = 0; a < 256; ++a) line.push_back(plat::Cell{'y', static_cast<uint8_t>(a)});
  p.Line(out, line);
  EXPECT_FALSE(SetsAColour(out));
  EXPECT_NE(out.find("\x1b[0;1;7m"), std::string::npos);
  // The same screen with colours does set them: the check can fail.
  caps.colours = 16;
  plat::ScreenPainter coloured(caps, plat::Charset::Utf8);
  std::string withColours;
  coloured.Paint(withColours, s);
  EXPECT_TRUE(SetsAColour(withColours));
}

}  // namespace
