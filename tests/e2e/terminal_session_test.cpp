// The real duv binary in terminals of other kinds: no cursor addressing,
// another character set, no colour.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "tests/e2e/pty_session.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

class TerminalSession : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path source = fs::path(DUV_SAMPLE_BOARD);
    ASSERT_TRUE(fs::exists(source / "PB" / "FILECFG.PRO")) << "sample board not built";
    fs::copy(source, board, fs::copy_options::recursive);
  }
  const TempDir temp{"duv-term"};
  const fs::path& board = temp.path();
};

bool SetsAColour(const std::string& out) {
  static const std::regex sgr("\x1b\\[([0-9;]*)m");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), sgr); it != std::sregex_iterator(); ++it) {
    const std::string params = (*it)[1];
    size_t at = 0;
    while (at <= params.size()) {
      const size_t end = std::min(params.find(';', at), params.size());
      const int p = std::atoi(params.substr(at, end - at).c_str());
      if ((p >= 30 && p <= 49) || (p >= 90 && p <= 107)) return true;
      at = end + 1;
    }
  }
  return false;
}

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
    std::string frame;    // in the output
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

}  // namespace
