// The HTML page of one area: its lines, escaping, the name proposals, and the
// command with its prompts and its error.
#include "duv/lists/html_listing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/settings.h"
#include "duv/areas/area_table.h"
#include "duv/filesbbs/entries.h"
#include "duv/filesbbs/reader.h"
#include "duv/lists/lists.h"
#include "duv/state.h"
#include "platform/dosfs.h"
#include "tests/lists/html_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/screen_text.h"

namespace fs = std::filesystem;

namespace {

// The page's lines without their CR LF.
std::vector<std::string> Lines(const std::string& page) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < page.size()) {
    size_t end = page.find("\r\n", start);
    if (end == std::string::npos) end = page.size();
    out.push_back(page.substr(start, end - start));
    start = end + 2;
  }
  return out;
}

TEST_F(HtmlPageTest, PresentMissingAndTextEntriesWithCounters) {
  MakeSampleArea();
  ASSERT_TRUE(Write());
  const std::vector<std::string> expected = {
      // The area name is cut to its 9-column field first, then escaped.
      "<h1>Tools &amp; &lt;</h1>",
      "<p>Area     7, level   10</p>",
      "<pre>",
      "Text line with &lt;b&gt; &amp; stuff",
      "<a href=\"http://bbs/f/NEWFILE.ZIP\">NEWFILE.ZIP</a>  <i>10-06-24</i><b>*</b> <b>  1k</b> "
      "[05] New file &lt;script&gt;alert(1)&lt;/script&gt;",
      // Wrapped at 45 characters of the text itself: the break falls after
      // "<everyone> " although the escaped text is longer.
      "<a href=\"http://bbs/f/OLDFILE.TXT\">OLDFILE.TXT</a>  <i>02-01-23</i>  <b>100b</b> [00] "
      "Research &amp; development tools for &lt;everyone&gt; ",
      std::string(33, ' ') + "who need them",
      std::string(33, ' ') + "second line",
      "GONE.ZIP     <b>&lt;missing&gt;      </b>[07] Not on the disk",
      "<a href=\"http://bbs/f/R%26D.ZIP\">R&amp;D.ZIP</a>      <i>15-06-24</i><b>*</b> <b>  2k</b> "
      "[99] ",
      "</pre>",
      "<p>    4 files,    111 downloads,     3,382 bytes, 27.75 avg</p>",
  };
  EXPECT_EQ(Lines(Page()), expected);
}

TEST_F(HtmlPageTest, LowerCaseWithoutCounters) {
  g_settings.HTMLLowerCase = true;
  g_settings.HTMLWriteDLCounters = false;
  g_settings.HTMLNewDays = -1;  // nothing is new
  MakeSampleArea();
  ASSERT_TRUE(Write());
  const std::vector<std::string> lines = Lines(Page());
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[4],
            "<a href=\"http://bbs/f/newfile.zip\">newfile.zip</a>  <i>10-06-24</i>  <b>  1k</b> "
            "New file &lt;script&gt;alert(1)&lt;/script&gt;");
  EXPECT_EQ(lines[6], std::string(28, ' ') + "who need them");
  // Without markup a missing line is 28 columns wide, as in the AllFiles list.
  EXPECT_EQ(lines[8], "gone.zip     <b>&lt;missing&gt;      </b>Not on the disk");
  EXPECT_EQ(lines[9],
            "<a href=\"http://bbs/f/r%26d.zip\">r&amp;d.zip</a>      <i>15-06-24</i>  <b>  2k</b> ");
}

TEST_F(HtmlPageTest, EmptyAreaBetweenTheIncludeFiles) {
  MakeArea({});
  ASSERT_TRUE(Write());
  const std::vector<std::string> lines = Lines(Page());
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[2], "<pre>");
  EXPECT_EQ(lines[3], "Empty area.");
  EXPECT_EQ(lines[4], "</pre>");
  EXPECT_EQ(lines[5], "<p>    0 files,      0 downloads,         0 bytes,  0.00 avg</p>");
}

TEST_F(HtmlPageTest, FullLengthNameAndHighAsciiDescription) {
  g_settings.HighAsciiTable[0x82 - 127] = 'e';  // 130 (e acute) -> e
  g_settings.FilterHighASCII = false;           // the page translates anyway
  MakeArea({"TWELVECH.ZIP [01] Caf\x82 menu"});
  File("FILES/UTILS/TWELVECH.ZIP", "z", Stamp(2020, 1, 1));
  ASSERT_TRUE(Write());
  EXPECT_EQ(Lines(Page())[3],
            "<a href=\"http://bbs/f/TWELVECH.ZIP\">TWELVECH.ZIP</a> <i>01-01-20</i>  <b>  1b</b> "
            "[01] Cafe menu");
}

TEST_F(HtmlPageTest, FailedWriteLeavesNoFileAndKeepsTheOldPage) {
  MakeSampleArea();
  // A directory that does not exist.
  EXPECT_FALSE(Write("C:\\NOWHERE\\PAGE.HTM"));
  EXPECT_FALSE(fs::exists(root() / "NOWHERE"));
  // A read-only page: the old one stays as it was, no temporary is left.
  File("OUT/OLD.HTM", "old page");
  ASSERT_EQ(chmod((root() / "OUT/OLD.HTM").c_str(), 0444), 0);
  EXPECT_FALSE(Write("C:\\OUT\\OLD.HTM"));
  EXPECT_EQ(FileBytes(root() / "OUT/OLD.HTM"), "old page");
  EXPECT_EQ(std::distance(fs::directory_iterator(root() / "OUT"), fs::directory_iterator()), 1);
}

TEST(HtmlText, EscapeAndPercentEncode) {
  EXPECT_EQ(HtmlEscape("a<b>&\"c\""), "a&lt;b&gt;&amp;\"c\"");
  EXPECT_EQ(PercentEncode("R&D#1 \"x\".Z~_-"), "R%26D%231%20%22x%22.Z~_-");
  EXPECT_EQ(PercentEncode("\x82.TXT"), "%82.TXT");
}

// Long text is scanned several bytes at a time: a character to escape is found
// at any position, and bytes that differ from one only in a bit are kept.
TEST(HtmlText, EscapeFindsEveryPositionInLongText) {
  const std::string filler = "ab%'\xA6;=\xBC?\xBE.\x80\xFFxyz0123456";
  ASSERT_EQ(HtmlEscape(filler), filler);
  const std::pair<char, std::string> specials[] = {{'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}};
  for (const auto& [c, entity] : specials)
    for (size_t pos = 0; pos <= filler.size(); ++pos) {
      const std::string text = filler.substr(0, pos) + c + filler.substr(pos);
      EXPECT_EQ(HtmlEscape(text), filler.substr(0, pos) + entity + filler.substr(pos)) << c << pos;
    }
  EXPECT_EQ(HtmlEscape("<<<<<<<<&&&&&&&&>"),
            "&lt;&lt;&lt;&lt;&lt;&lt;&lt;&lt;&amp;&amp;&amp;&amp;&amp;&amp;&amp;&amp;&gt;");
}

struct NamingCase {
  int naming;
  const char* startDir;
  int16_t area;
  const char* filePath;
  const char* expected;
};

TEST(HtmlNaming, ProposalsOfEachScheme) {
  const NamingCase cases[] = {
      {0, "C:\\PB", 7, "C:\\FILES\\", "C:\\PB\\AREA0007.HTM"},
      {0, "C:\\", 7, "", "C:\\AREA0007.HTM"},  // a drive root keeps one backslash
      {0, "C:\\PB\\", 12345, "", "C:\\PB\\AREA1234.HTM"},
      {0, "/srv/bbs", 7, "", "/srv/bbs/AREA0007.HTM"},  // a host path joins with "/"
      {0, "/", 7, "", "/AREA0007.HTM"},
      {1, "C:\\PB", 7, "", "C:\\PB\\AREA7.HTM"},
      {1, "/srv/bbs/", 123, "", "/srv/bbs/AREA123.HTM"},
      {2, "C:\\PB", 7, "C:\\FILES\\UTILS\\", "C:\\FILES\\UTILS\\FILES.HTM"},
      {2, "C:\\PB", 7, "C:\\FILES\\UTILS", "C:\\FILES\\UTILS\\FILES.HTM"},
      {2, "C:\\PB", 7, "/srv/files/utils/", "/srv/files/utils/FILES.HTM"},
      {3, "C:\\PB", 7, "C:\\FILES\\", ""},
      {0, "C:\\A23456789\\B23456789\\C23456789\\D23456789\\E23456789\\F23456789\\G2345", 7, "",
       "C:\\A23456789\\B23456789\\C23456789\\D23456789\\E23456789\\F23456789\\G2345\\A"},
  };
  for (const NamingCase& c : cases) {
    FileCfgRecord area;
    area.recordNumber = c.area;
    area.filePath = c.filePath;
    EXPECT_EQ(ProposedHtmlFileName(area, c.startDir, c.naming), c.expected)
        << "naming " << c.naming << " in " << c.startDir;
  }
}

// ---- The command with its prompts ---------------------------------------------------------------

TEST_F(HtmlPageTest, CommandWritesTheProposedPageWithTheTypedBaseUrl) {
  MakeSampleArea();
  g_settings.HTMLNaming = 2;
  sb->Push("ENTER 'http://x/' ENTER");
  RunCommand();
  EXPECT_EQ(ScreenText(1, 1, 17), "\xDD Writing HTML...");
  const std::string page = FileBytes(root() / "FILES/UTILS/FILES.HTM");
  EXPECT_NE(page.find("<a href=\"http://x/NEWFILE.ZIP\">"), std::string::npos);
}

TEST_F(HtmlPageTest, CommandCancels) {
  MakeSampleArea();
  g_settings.HTMLNaming = 2;
  for (const char* keys : {"ESC", "CTRL-Y ENTER", "ENTER ESC"}) {
    sb->Push(keys);
    RunCommand();
    EXPECT_FALSE(fs::exists(root() / "FILES/UTILS/FILES.HTM")) << keys;
    EXPECT_TRUE(sb->keys.empty()) << keys;
  }
}

TEST_F(HtmlPageTest, CommandShowsTheErrorOfAnUnwritableName) {
  MakeSampleArea();
  g_settings.HTMLNaming = 3;  // no proposal
  sb->Push("'C:\\NOWHERE\\A.HTM' ENTER ENTER ENTER");
  RunCommand();
  EXPECT_EQ(ScreenRow(25),
            "\xC4\xC4 Can't write C:\\NOWHERE\\A.HTM ! \xC4\xC4   Hit \xDD"
            "ENTER\xDE to continue");
  EXPECT_EQ(AttrAt(16, 25), 0x0B);
  EXPECT_TRUE(sb->keys.empty());
}

}  // namespace
