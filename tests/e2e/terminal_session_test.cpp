// The real duv binary in terminals of other kinds: without cursor addressing,
// in another character set, without colour, with the mouse, too small,
// taller, resized.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/pty_session.h"
#include "tests/support/sgr_colours.h"

namespace fs = std::filesystem;

namespace {

using TerminalSession = SampleBoardTest;

// TERM=dumb (and an unset TERM) refuse the menu with the message and exit 1,
// without a single cursor move; a batch action still runs.
TEST_F(TerminalSession, TerminalWithoutCursorAddressingRefusesTheMenuOnly) {
  for (const char* term : {"dumb", ""}) {
    SCOPED_TRACE(term);
    PtySession s;
    PtyOptions o;
    o.term = term;
    o.until = "";
    ASSERT_TRUE(s.Start(board, o));
    EXPECT_EQ(s.Wait(), 1);
    EXPECT_NE(s.Output().find("duv: this terminal (TERM=" + std::string(term) +
                              ") cannot place the cursor; the batch actions work"),
              std::string::npos)
        << s.Output();
    EXPECT_EQ(s.Output().find("\x1b["), std::string::npos) << "escape sequences on a dumb terminal";
  }
  PtySession s;
  PtyOptions o;
  o.term = "dumb";
  o.until = "";
  o.args = {"M"};
  ASSERT_TRUE(s.Start(board, o));
  EXPECT_EQ(s.Wait(), 0) << s.Output();
  EXPECT_EQ(s.Output().find("\x1b["), std::string::npos);
  EXPECT_TRUE(fs::exists(board / "LISTS" / "MISSING.TXT")) << s.Output();
}

// The locale decides the character set, DUV_CHARSET overrides it: the menu's
// frame line (character 196) as UTF-8, as the raw byte, as "-".
TEST_F(TerminalSession, CharsetFromTheLocaleOrDuvCharset) {
  struct Case {
    const char* lang;
    const char* charset;
    std::string frame;  // in the output
    std::string notThere;
  };
  const Case kCases[] = {
      {"C.UTF-8", "", "\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80", "\xc4\xc4"},
      {"C", "", "\xc4\xc4\xc4", "\xe2\x94\x80"},
      {"C.UTF-8", "cp437", "\xc4\xc4\xc4", "\xe2\x94\x80"},
      {"C", "utf8", "\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80", "\xc4\xc4"},
      {"C.UTF-8", "ascii", "---", "\xe2\x94\x80"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.lang) + " " + c.charset);
    PtySession s;
    PtyOptions o;
    o.lang = c.lang;
    if (*c.charset) o.env = {{"DUV_CHARSET", c.charset}};
    o.until = "";
    ASSERT_TRUE(s.Start(board, o));
    ASSERT_TRUE(s.AwaitOutput("Edit areas"));
    ASSERT_TRUE(s.AwaitOutput(c.frame));
    s.Send("x");
    EXPECT_EQ(s.Wait(), 0);
    EXPECT_EQ(s.Output().find(c.notThere), std::string::npos);
    if (std::string(c.charset) == "ascii") {
      for (unsigned char ch : s.Output()) ASSERT_LT(ch, 0x80) << "a byte above 127 in the ASCII output";
    }
  }
}

// NO_COLOR: the menu, the area selection and the edit area without a
// colour sequence, still with the highlight in reverse video.
TEST_F(TerminalSession, NoColorDrawsEveryScreenWithoutColour) {
  PtySession s;
  PtyOptions o;
  o.env = {{"NO_COLOR", "1"}};
  ASSERT_TRUE(s.Start(board, o));
  ASSERT_TRUE(s.Press("e", "Select an area to edit"));
  ASSERT_TRUE(s.Press("\r", "Entry"));
  ASSERT_TRUE(s.Press("\x1b", "Select an area to edit"));
  ASSERT_TRUE(s.Press("\x1b", "Main menu"));
  s.SendLast("x");
  EXPECT_EQ(s.Wait(), 0);
  EXPECT_FALSE(SetsAColour(s.Output()));
  EXPECT_NE(s.Output().find(";7m"), std::string::npos) << "no reverse video";

  // Without NO_COLOR the same run does set colours.
  PtySession coloured;
  ASSERT_TRUE(coloured.Start(board));
  coloured.SendLast("x");
  EXPECT_EQ(coloured.Wait(), 0);
  EXPECT_TRUE(SetsAColour(coloured.Output()));
}

// SGR mouse reports of a left click (press and release) on a cell.
std::string Click(int col, int row) {
  const std::string at = std::to_string(col) + ";" + std::to_string(row);
  return "\x1b[<0;" + at + "M\x1b[<0;" + at + "m";
}

PtySession::Condition Entry(int n) {
  const std::string text = "Entry" + std::string(n < 10 ? 4 : 3, ' ') + std::to_string(n) + " of";
  return [text](const TerminalScreen& s) { return s.Row(1).find(text) != std::string::npos; };
}

constexpr char kMouseOn[] = "\x1b[?1006;1000h";
constexpr char kMouseOff[] = "\x1b[?1006;1000l";

// The mouse through the terminal: a double click opens the area, a click
// and the wheel move the current entry, a click on F1 of the status bar
// opens the help; reports are off again at the end.
TEST_F(TerminalSession, MouseClicksDoubleClicksWheelAndHotkeys) {
  PtySession s;
  ASSERT_TRUE(s.Start(board));
  EXPECT_NE(s.Output().find(kMouseOn), std::string::npos);
  ASSERT_TRUE(s.Press("e", "Select an area to edit"));
  ASSERT_TRUE(s.Press(Click(10, 3) + Click(10, 3), "entry 1", Entry(1)));  // double click: ENTER
  ASSERT_TRUE(s.Press(Click(5, 5), "entry 3", Entry(3)));
  ASSERT_TRUE(s.Press("\x1b[<65;5;5M", "entry 6", Entry(6)));  // wheel down
  ASSERT_TRUE(s.Press("\x1b[<64;5;5M", "entry 3", Entry(3)));  // wheel up
  ASSERT_TRUE(s.Press(Click(3, 25), "Edit area help"));        // F1 of status bar 1
  ASSERT_TRUE(s.Press("\x1b", "entry 3", Entry(3)));
  ASSERT_TRUE(s.Press("\x1b", "Select an area to edit"));
  ASSERT_TRUE(s.Press("\x1b", "Main menu"));
  s.SendLast("x");
  EXPECT_EQ(s.Wait(), 0);
  EXPECT_GT(s.Output().rfind(kMouseOff), s.Output().rfind(kMouseOn));

  // DUV_MOUSE=0: no reports asked for.
  PtySession off;
  PtyOptions o;
  o.env = {{"DUV_MOUSE", "0"}};
  ASSERT_TRUE(off.Start(board, o));
  off.SendLast("x");
  EXPECT_EQ(off.Wait(), 0);
  EXPECT_EQ(off.Output().find("1000h"), std::string::npos);
}

// Mouse reports are off while a child program runs (the shell of ALT-J) and
// on again after it; SIGTERM switches them off too.
TEST_F(TerminalSession, MouseIsOffForAChildAndAfterSigterm) {
  PtySession s;
  PtyOptions o;
  o.env = {{"SHELL", "/bin/sh"}, {"PS1", "child$ "}};
  ASSERT_TRUE(s.Start(board, o));
  const size_t before = s.Output().size();
  s.Send("\x1bj");  // ALT-J: the command shell
  ASSERT_TRUE(s.AwaitOutput("child$ "));
  const std::string toChild = s.Output().substr(before);
  const size_t prompt = toChild.find("child$ ");
  const size_t off = toChild.rfind(kMouseOff, prompt);
  ASSERT_NE(off, std::string::npos) << "mouse reports on while the child runs";
  EXPECT_EQ(toChild.find(kMouseOn, off), std::string::npos);
  s.Send("EXIT\r");
  ASSERT_TRUE(s.Await("Main menu", [](const TerminalScreen& t) { return t.Shows("Main menu"); }));
  ASSERT_TRUE(s.AwaitOutput(std::string(kMouseOn)));
  const size_t mark = s.Output().rfind(kMouseOn);
  kill(s.Pid(), SIGTERM);
  s.Wait();
  EXPECT_NE(s.Output().find(kMouseOff, mark), std::string::npos) << "mouse reports left on after SIGTERM";
  EXPECT_TRUE(s.TerminalRestored());
}

// Below 80 x 25 the message stays; ESC, ALT-X and CTRL-C still act on the
// screen underneath, other keys wait. With changes, ESC asks the save
// question, which shows once the window is large enough again.
TEST_F(TerminalSession, TooSmallTerminalStillLeavesWithEscAndAltX) {
  auto tooSmall = [](const TerminalScreen& t) { return t.Shows("Please enlarge this window to 80 x 25"); };
  {
    PtySession s;
    PtyOptions o;
    o.cols = 60;
    o.rows = 20;
    o.until = "Please enlarge this window to 80 x 25 (now 60 x 20).";
    ASSERT_TRUE(s.Start(board, o));
    s.Send("e");         // waits: nothing opens
    s.SendLast("\x1b");  // ESC on the main menu leaves the program
    EXPECT_EQ(s.Wait(), 0);
    EXPECT_TRUE(s.TerminalRestored());
  }
  PtySession s;
  ASSERT_TRUE(s.Start(board));
  ASSERT_TRUE(s.Press("e", "Select an area to edit"));
  ASSERT_TRUE(s.Press("\r", "entry 1", Entry(1)));
  ASSERT_TRUE(s.Press("\x1b[B\x18", "the changed mark", [](const TerminalScreen& t) {
    return t.Row(1).find("\u263C") != std::string::npos;
  }));  // CTRL-X on entry 2
  ASSERT_TRUE(s.Resize(60, 20, "the enlarge message", tooSmall));
  s.Send("\x1b");  // the save question, not seen yet
  ASSERT_TRUE(s.Resize(80, 25, "the save question",
                       [](const TerminalScreen& t) { return t.Shows("Save changes before exiting"); }));
  ASSERT_TRUE(s.Press("n", "Select an area to edit"));
  ASSERT_TRUE(s.Resize(60, 20, "the enlarge message", tooSmall));
  s.SendLast("\x1bx");  // ALT-X in the area selection leaves the program
  EXPECT_EQ(s.Wait(), 0);
  EXPECT_TRUE(s.TerminalRestored());
}

// The Utilities area with 50 more entries: 60 in all, FILE0001.ZIP being
// entry 11.
void AddEntries(const fs::path& board) {
  std::string more;
  for (int i = 1; i <= 50; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "FILE%04d.ZIP [00] Test file %d\r\n", i, i);
    more += line;
  }
  std::ofstream(board / "FILES" / "UTILS" / "FILES.BBS", std::ios::binary | std::ios::app) << more;
}

PtySession::Condition RowStarts(int row, const std::string& text) {
  return [row, text](const TerminalScreen& t) { return t.Row(row).rfind(text, 0) == 0; };
}

// Both: a screen is drawn from the top row down, and its output may come in
// pieces, so a test waits for the lowest row it reads.
PtySession::Condition Both(PtySession::Condition a, PtySession::Condition b) {
  return [a, b](const TerminalScreen& t) { return a(t) && b(t); };
}

// 100 x 40: 36 list rows, PgDn moves 36, the frame and the status bar on the
// last two rows, the 80 columns at the left; the help and a question where
// they belong.
TEST_F(TerminalSession, TallTerminalShowsThirtySixRowsAndPagesByThem) {
  AddEntries(board);
  PtySession s;
  PtyOptions o;
  o.cols = 100;
  o.rows = 40;
  ASSERT_TRUE(s.Start(board, o));
  ASSERT_TRUE(s.Press("e", "the area selection's status bar on row 40", RowStarts(40, "ENTER Select")));
  EXPECT_TRUE(RowStarts(39, "\u2500 Level ")(s.Screen())) << s.Screen().Text();
  ASSERT_TRUE(s.Press("\r", "entry 1 and the status bar", Both(Entry(1), RowStarts(40, " F1/? Help"))));
  EXPECT_TRUE(RowStarts(38, "  FILE0026 ZIP")(s.Screen())) << s.Screen().Text();
  EXPECT_TRUE(RowStarts(39, "\u2500\u2500\u2500")(s.Screen())) << s.Screen().Text();
  EXPECT_TRUE(RowStarts(40, " F1/? Help")(s.Screen())) << s.Screen().Text();
  EXPECT_EQ(s.Screen().Row(20).substr(s.Screen().Row(20).size() - 20), std::string(20, ' '));
  ASSERT_TRUE(
      s.Press("\x1b[6~", "entry 37 on row 3", Both(Entry(37), RowStarts(3, "  FILE0027 ZIP"))));  // PgDn
  ASSERT_TRUE(s.Press("\x1bOP", "the help's status bar on row 40", RowStarts(40, " PageUp Previous page")));
  EXPECT_NE(s.Screen().Row(5).find("Edit area help"), std::string::npos);
  ASSERT_TRUE(s.Press("\x1b", "entry 37", Entry(37)));
  ASSERT_TRUE(s.Press("l", "the locate question on row 40", [](const TerminalScreen& t) {
    return t.Row(40).find("ildcard to look for") != std::string::npos;
  }));
  ASSERT_TRUE(s.Press("\x1b", "the status bar again", RowStarts(40, " F1/? Help")));
  ASSERT_TRUE(s.Press("\x1b", "Select an area to edit"));
  ASSERT_TRUE(s.Press("\x1b", "Main menu"));
  s.SendLast("x");
  EXPECT_EQ(s.Wait(), 0);
}

// A live resize from 80 x 25 to 120 x 50 and back redraws to each height
// and keeps the current entry on the screen.
TEST_F(TerminalSession, LiveResizeRedrawsToTheNewHeightKeepingTheEntry) {
  AddEntries(board);
  PtySession s;
  ASSERT_TRUE(s.Start(board));
  ASSERT_TRUE(s.Press("e", "Select an area to edit"));
  ASSERT_TRUE(s.Press("\r", "entry 1", Entry(1)));
  ASSERT_TRUE(s.Press("\x1b[6~", "entry 22", Entry(22)));
  ASSERT_TRUE(s.Resize(120, 50, "the status bar on row 50", RowStarts(50, " F1/? Help")));
  EXPECT_TRUE(RowStarts(41, "  FILE0050 ZIP")(s.Screen())) << s.Screen().Text();
  EXPECT_TRUE(RowStarts(3, "  FILE0012 ZIP")(s.Screen())) << s.Screen().Text();
  EXPECT_TRUE(RowStarts(48, std::string(34, ' ') + "\u2502")(s.Screen())) << s.Screen().Text();
  EXPECT_TRUE(RowStarts(49, "\u2500\u2500\u2500")(s.Screen())) << s.Screen().Text();
  EXPECT_TRUE(RowStarts(50, " F1/? Help")(s.Screen())) << s.Screen().Text();
  EXPECT_TRUE(Entry(22)(s.Screen()));
  ASSERT_TRUE(s.Press("\x1b[F", "entry 60", Entry(60)));  // End: the last on the page
  ASSERT_TRUE(s.Resize(80, 25, "the frame on row 24 and the status bar",
                       Both(RowStarts(24, "\u2500\u2500\u2500"), RowStarts(25, " F1/? Help"))));
  EXPECT_TRUE(Entry(60)(s.Screen()));
  EXPECT_TRUE(RowStarts(3, "  FILE0030 ZIP")(s.Screen())) << s.Screen().Text();
  EXPECT_TRUE(RowStarts(23, "  FILE0050 ZIP")(s.Screen())) << s.Screen().Text();
  EXPECT_TRUE(RowStarts(25, " F1/? Help")(s.Screen())) << s.Screen().Text();
  ASSERT_TRUE(s.Press("\x1b", "Select an area to edit"));
  ASSERT_TRUE(s.Press("\x1b", "Main menu"));
  s.SendLast("x");
  EXPECT_EQ(s.Wait(), 0);
}

}  // namespace
