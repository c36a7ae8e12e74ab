// The HTML page opened in a real browser (headless Chromium): the DOM it
// builds holds the links, shows the markup of descriptions as text, and has
// no script or image element an uploader could have smuggled in.
#include <filesystem>
#include <optional>
#include <string>

#include "tests/lists/browser.h"
#include "tests/lists/html_fixture.h"

namespace {

TEST_F(HtmlPageTest, BrowserBuildsTheLinksAndNoScript) {
  const std::optional<std::string> browser = FindBrowser();
  if (!browser)
    GTEST_SKIP() << "no headless Chromium on PATH (chromium-headless-shell or chromium; "
                    "scripts/deps.sh installs it)";

  MakeArea({"NEWFILE.ZIP  [05] New file <script>document.title='owned'</script>",
            "R&D.ZIP      [01] Tools</pre><img src=x onerror=alert(1)><pre>",
            "OLDFILE.TXT  [00] A & B <b>not bold</b>", "GONE.ZIP     [07] Missing file"});
  File("FILES/UTILS/NEWFILE.ZIP", "n", Stamp(2024, 6, 10));
  File("FILES/UTILS/R&D.ZIP", "r", Stamp(2024, 6, 10));
  File("FILES/UTILS/OLDFILE.TXT", "o", Stamp(2020, 1, 1));
  ASSERT_TRUE(Write());

  const std::optional<std::string> dumped = DumpDom(*browser, "file://" + (root() / "OUT/PAGE.HTM").string(),
                                                    (root() / "profile").string());
  ASSERT_TRUE(dumped) << *browser << " failed";
  const std::string& dom = *dumped;
  ASSERT_NE(dom.find("<pre>"), std::string::npos) << dom;

  // Three links, one per present file, with the name encoded in the target.
  EXPECT_EQ(Occurrences(dom, "<a "), 3u) << dom;
  EXPECT_NE(dom.find("<a href=\"http://bbs/f/NEWFILE.ZIP\">NEWFILE.ZIP</a>"), std::string::npos);
  EXPECT_NE(dom.find("<a href=\"http://bbs/f/R%26D.ZIP\">R&amp;D.ZIP</a>"), std::string::npos);
  // The uploaders' markup is text of the page; nothing of it became an element.
  EXPECT_NE(dom.find("&lt;script&gt;document.title='owned'&lt;/script&gt;"), std::string::npos) << dom;
  EXPECT_NE(dom.find("Tools&lt;/pre&gt;&lt;img src=x onerror=alert(1)&gt;&lt;pre&gt;"), std::string::npos);
  EXPECT_NE(dom.find("A &amp; B &lt;b&gt;not bold&lt;/b&gt;"), std::string::npos);
  EXPECT_EQ(dom.find("<script"), std::string::npos);
  EXPECT_EQ(dom.find("<img"), std::string::npos);
  EXPECT_EQ(Occurrences(dom, "<pre>"), 1u);
  EXPECT_EQ(dom.find("owned</title>"), std::string::npos);
}

}  // namespace
