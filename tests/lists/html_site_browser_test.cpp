// The web site in a real browser (headless Chromium): from index.html to
// every area page and back, the file links, no script but the search's, the
// uploaders' markup shown as text, and the search finding a file by a word
// of its description.
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "duv/lists/html_listing.h"
#include "tests/lists/browser.h"
#include "tests/lists/site_fixture.h"

namespace {

// The href targets of the DOM, with the text of each link.
std::vector<std::pair<std::string, std::string>> Links(const std::string& dom) {
  std::vector<std::pair<std::string, std::string>> links;
  static const std::regex kLink("<a href=\"([^\"]*)\">([^<]*)</a>");
  for (auto it = std::sregex_iterator(dom.begin(), dom.end(), kLink); it != std::sregex_iterator(); ++it)
    links.emplace_back((*it)[1].str(), (*it)[2].str());
  return links;
}

std::string Unescape(std::string text) {
  for (const auto& [entity, c] :
       {std::pair<std::string, std::string>{"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}})
    for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
      text.replace(at, entity.size(), c);
  return text;
}

TEST_F(SiteTest, BrowserWalksTheSite) {
  const std::optional<std::string> browser = FindBrowser();
  if (!browser)
    GTEST_SKIP() << "no headless Chromium on PATH (chromium-headless-shell or chromium; "
                    "scripts/deps.sh installs it)";
  ASSERT_EQ(Run(), kListOk);
  const std::string site = "file://" + Site().string() + "/";
  const std::string profile = (root() / "profile").string();
  const auto dom = [&](const std::string& page, bool scripts = false) {
    std::optional<std::string> d = DumpDom(*browser, site + page, profile, scripts);
    EXPECT_TRUE(d) << page;
    return d.value_or("");
  };

  const std::string index = dom("index.html");
  std::vector<std::string> areas;
  for (const auto& [href, text] : Links(index))
    if (href.rfind("AREA", 0) == 0) areas.push_back(href);
  ASSERT_EQ(areas, (std::vector<std::string>{"AREA0001.HTM", "AREA0002.HTM"}));
  EXPECT_EQ(index.find("<script"), std::string::npos);

  size_t fileLinks = 0;
  for (const std::string& area : areas) {
    const std::string page = dom(area);
    EXPECT_EQ(page.find("<script"), std::string::npos) << area;
    EXPECT_EQ(page.find("<img"), std::string::npos) << area;
    bool back = false;
    for (const auto& [href, text] : Links(page)) {
      if (href == "index.html") back = true;
      if (href.rfind("http://", 0) != 0) continue;
      ++fileLinks;
      EXPECT_EQ(href, kBaseUrl + PercentEncode(Unescape(text))) << area;
    }
    EXPECT_TRUE(back) << area << " has no way back";
  }
  EXPECT_EQ(fileLinks, 5u);  // every present file: three of area 1, two of area 2

  // The uploaders' markup is text; code page 437 letters show translated.
  const std::string utils = dom("AREA0001.HTM");
  EXPECT_NE(utils.find("&lt;script&gt;document.title='owned'&lt;/script&gt;"), std::string::npos) << utils;
  EXPECT_NE(utils.find("Tools\"&gt;&lt;img src=x onerror=alert(1)&gt;"), std::string::npos);
  EXPECT_NE(utils.find("Cafe &amp; creme ### menu"), std::string::npos);
  EXPECT_EQ(utils.find("owned</title>"), std::string::npos);
  const std::string fresh = dom("new.html");
  EXPECT_EQ(fresh.find("<script"), std::string::npos);
  EXPECT_NE(fresh.find("&lt;script&gt;document.title"), std::string::npos);

  // The search, run by the browser over files.json.
  const std::string found = dom("search.html?q=ZEBRA", true);
  EXPECT_NE(found.find("data-hits=\"1\""), std::string::npos) << found;
  EXPECT_NE(found.find("<a href=\"http://bbs/f/DOOM.ZIP\">DOOM.ZIP</a>"), std::string::npos) << found;
  const std::string hostile = dom("search.html?q=onerror", true);
  EXPECT_NE(hostile.find("data-hits=\"1\""), std::string::npos) << hostile;
  EXPECT_EQ(hostile.find("<img"), std::string::npos);
}

}  // namespace
