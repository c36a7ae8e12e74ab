// The board's web site: which areas it publishes, its pages as the page
// writer writes them, files.json against the listings, the swap that never
// shows half a site, and the pages kept from the run before.
#include "duv/lists/html_site.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/settings.h"
#include "duv/areas/area_table.h"
#include "duv/filesbbs/area_directory.h"
#include "duv/filesbbs/entries.h"
#include "duv/filesbbs/reader.h"
#include "duv/lists/html_listing.h"
#include "duv/lists/list_internal.h"
#include "platform/console.h"
#include "platform/dosfs.h"
#include "tests/lists/json_value.h"
#include "tests/lists/site_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/kill_points.h"
#include "tests/support/scripted_backend.h"

namespace fs = std::filesystem;

namespace {

// A console that is no terminal: plain lines only.
struct PipeBackend : plat::ScriptedBackend {
  bool IsInteractive() const override { return false; }
};

// The pages index.html links to, in order.
std::vector<std::string> IndexLinks(const std::string& index) {
  std::vector<std::string> pages;
  for (size_t at = index.find("<a href=\"AREA"); at != std::string::npos;
       at = index.find("<a href=\"AREA", at + 1)) {
    // Skips the 9 characters of <a href=" so that the name starts at AREA and runs to the closing
    // quote.
    const size_t start = at + 9;
    pages.push_back(index.substr(start, index.find('"', start) - start));
  }
  return pages;
}

// Looks at the direct entries of dir only, hidden files included, and not into subdirectories.
std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// Reads the record back from the board's own FILECFG.PRO, so the tests compare with the data the
// run itself uses. An unknown number gives a default record, not a failure.
FileCfgRecord Record(int number) {
  FileCfgRecord found;
  ForEachFileCfgRecord("C:\\PB\\FILECFG.PRO", [&](const FileCfgRecord& r) {
    if (r.recordNumber == number) found = r;
  });
  return found;
}

TEST_F(SiteTest, PublishesTheAreasUpToTheLevel) {
  struct Case {
    int maxLevel;
    std::vector<std::string> pages;
  };
  const Case cases[] = {
      {0, {"AREA0001.HTM", "AREA0002.HTM"}},  // by default only the areas open to everyone
      {5, {"AREA0001.HTM", "AREA0002.HTM", "AREA0005.HTM"}},
      {10, {"AREA0001.HTM", "AREA0002.HTM", "AREA0003.HTM", "AREA0005.HTM"}},
  };
  for (const Case& c : cases) {
    // Each level starts with no site and no previous site, so no page of the level before can be
    // reused or mistaken for a new one.
    fs::remove_all(Site());
    fs::remove_all(root() / "WWW/FILES.old");
    ASSERT_EQ(Run(c.maxLevel), kListOk) << c.maxLevel;
    EXPECT_EQ(IndexLinks(SiteFile("index.html")), c.pages) << c.maxLevel;
    for (const char* page : {"AREA0001.HTM", "AREA0002.HTM", "AREA0003.HTM", "AREA0005.HTM"}) {
      const bool listed = std::find(c.pages.begin(), c.pages.end(), page) != c.pages.end();
      EXPECT_EQ(fs::exists(Site() / page), listed) << page << " at " << c.maxLevel;
    }
    // Checks that a hidden area doesn't leak through the lists that span all areas: SECRET.TXT may
    // turn up in them at level 10 only, not at 0 or 5.
    const std::string everything = SiteFile("files.json") + SiteFile("new.html") + SiteFile("search.html");
    EXPECT_EQ(everything.find("SECRET.TXT") != std::string::npos, c.maxLevel >= 10) << c.maxLevel;
  }
}

// Builds the expected page with WriteHtmlListing and adds the navigation line by hand, so a site
// page may differ from the single page in that line and nothing else.
TEST_F(SiteTest, AreaPageIsTheHtmlPageWithTheSiteNavigation) {
  ASSERT_EQ(Run(), kListOk);
  // The page CTRL-H writes of the same area on the same day.
  const FileCfgRecord area = Record(1);
  EntryList list;
  FilesBbsLayout layout{};
  ASSERT_TRUE(LoadFilesBbs(list, area, layout, FilesBbsRulesOf(g_settings)));
  fs::create_directories(root() / "OUT");
  ASSERT_TRUE(WriteHtmlListing("C:\\OUT\\AREA1.HTM", list, area, layout, {kBaseUrl, kToday, g_settings}));
  std::string expected = FileBytes(root() / "OUT/AREA1.HTM");
  // The first <pre> opens the file listing; the navigation belongs between the head include file
  // and it.
  const size_t afterHead = expected.find("<pre>");
  ASSERT_NE(afterHead, std::string::npos);
  expected.insert(afterHead,
                  "<p><a href=\"index.html\">All areas</a> | <a href=\"new.html\">New files</a> | "
                  "<a href=\"search.html\">Search</a></p>\r\n");
  EXPECT_EQ(SiteFile("AREA0001.HTM"), expected);
  EXPECT_NE(expected.find("&lt;script&gt;document.title='owned'&lt;/script&gt;"), std::string::npos);
}

TEST_F(SiteTest, IndexAndNewFilesList) {
  ASSERT_EQ(Run(), kListOk);
  const std::string index = SiteFile("index.html");
  // The name column is 40 wide and counts the text before escaping: "Utilities & <Tools>" has 19
  // characters, hence 21 spaces, although its markup is longer. The 4 files include the missing
  // one, and the date is that of NEWFILE.ZIP.
  EXPECT_NE(
      index.find("    1  <a href=\"AREA0001.HTM\">Utilities &amp; &lt;Tools&gt;</a>" +
                 std::string(40 - 19, ' ') + "       4 files           3,382 bytes  <i>14-06-24</i>\r\n"),
      std::string::npos)
      << index;
  EXPECT_NE(index.find("    2  <a href=\"AREA0002.HTM\">Games</a>" + std::string(35, ' ') +
                       "       2 files           5,300 bytes  <i>12-06-24</i>\r\n"),
            std::string::npos)
      << index;
  // The total is the 4 files of area 1 plus the 2 of area 2.
  EXPECT_NE(index.find("<p>    6 files</p>"), std::string::npos);

  // New within three days of the 15th, newest first, each with its area.
  const std::string fresh = SiteFile("new.html");
  // Each search string holds the area link and the file link together, so a file listed under the
  // wrong area isn't found.
  const size_t newfile = fresh.find(
      "<a href=\"AREA0001.HTM\">    1</a> <a href=\"http://bbs/f/NEWFILE.ZIP\">");
  const size_t doom = fresh.find("<a href=\"AREA0002.HTM\">    2</a> <a href=\"http://bbs/f/DOOM.ZIP\">");
  ASSERT_NE(newfile, std::string::npos) << fresh;
  ASSERT_NE(doom, std::string::npos) << fresh;
  // Position in the page stands for order: NEWFILE.ZIP of the 14th has to come before DOOM.ZIP of
  // the 12th, which is exactly three days old and still counts as new.
  EXPECT_LT(newfile, doom);
  EXPECT_EQ(fresh.find("R%26D.ZIP"), std::string::npos);  // five days old
  EXPECT_EQ(fresh.find("TETRIS"), std::string::npos);
  EXPECT_NE(fresh.find("<p>    2 files</p>"), std::string::npos);
  // Only the search page has a script.
  for (const char* page : {"index.html", "new.html", "AREA0001.HTM", "AREA0002.HTM"})
    EXPECT_EQ(SiteFile(page).find("<script"), std::string::npos) << page;
  EXPECT_NE(SiteFile("search.html").find("<script>"), std::string::npos);
}

TEST_F(SiteTest, CompileScreenShowsTheSiteAndItsAreas) {
  // The path has 49 characters, but after the label's 10 from column 30 on only 41 columns remain,
  // so its front has to be cut.
  const std::string dir = "C:\\WWW\\THE_WEB_SITE_OF_THE_BOARD_WITH_A_LONG_NAME";
  ASSERT_EQ(Run(0, kToday, dir), kListOk);
  EXPECT_EQ(ScreenText(30, 5, 10), "HTML site ");
  // The label ends at column 80 with the end of the directory's name.
  EXPECT_EQ(ScreenRow(5).size(), 80u);
  // Offset 69 leaves the last 11 columns of the 80, the length of A_LONG_NAME.
  EXPECT_EQ(ScreenRow(5).substr(69), "A_LONG_NAME");
  EXPECT_EQ(ScreenRow(7).substr(6), "2 : Games");  // the last area built
  EXPECT_TRUE(fs::exists(root() / "WWW/THE_WEB_SITE_OF_THE_BOARD_WITH_A_LONG_NAME/index.html"));
}

// Loads every published area again and walks its entries in step with the JSON array, which is
// flat: area after area, and within an area in listing order.
TEST_F(SiteTest, FilesJsonHoldsEveryListedFile) {
  ASSERT_EQ(Run(10), kListOk);
  const std::optional<JsonValue> json = ParseJson(SiteFile("files.json"));
  ASSERT_TRUE(json) << SiteFile("files.json");
  ASSERT_EQ(json->kind, JsonValue::Kind::Array);
  // Runs on across the areas and moves only for file entries, since text entries have no object in
  // the JSON.
  size_t at = 0;
  for (const int number : {1, 2, 3, 5}) {
    const FileCfgRecord area = Record(number);
    EntryList list;
    FilesBbsLayout layout{};
    ASSERT_TRUE(LoadFilesBbs(list, area, layout, FilesBbsRulesOf(g_settings)));
    CheckAreaEntries(list, area, layout);
    for (const auto& ref : list.entries) {
      const FileEntry& e = *ref;
      if (e.IsText()) continue;
      // Stops the test before an index past the end if the JSON holds too few files.
      ASSERT_LT(at, json->items.size());
      const JsonValue& f = json->items[at++];
      EXPECT_EQ(f["area"].number, number);
      EXPECT_EQ(f["areaName"].text, ListAreaName(area, g_settings));
      EXPECT_EQ(f["file"].text, e.FileName());
      EXPECT_EQ(f["missing"].boolean, e.IsMissing()) << e.FileName();
      if (e.IsMissing()) {
        // A missing file keeps its object, but these keys are null rather than 0 or an empty
        // string.
        for (const char* key : {"size", "date", "link"}) EXPECT_EQ(f[key].kind, JsonValue::Kind::Null) << key;
      } else {
        EXPECT_EQ(f["size"].number, e.size);
        char date[16];
        // The entry's year counts from 2000, so 24, 6, 14 becomes 2024-06-14.
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", 2000 + e.year, e.month, e.day);
        EXPECT_EQ(f["date"].text, std::string(date)) << e.FileName();
        EXPECT_EQ(f["link"].text, std::string(kBaseUrl) + PercentEncode(e.FileName()));
      }
      ASSERT_EQ(f["description"].items.size(), e.lines.size()) << e.FileName();
      // CAFE.TXT has code page 437 bytes that turn into longer UTF-8 sequences, so its lines can't
      // equal the entry's; its text is checked after the loop.
      if (e.FileName() != "CAFE.TXT") {  // ASCII: the lines as listed
        for (size_t i = 0; i < e.lines.size(); ++i) EXPECT_EQ(f["description"].items[i].text, e.lines[i]);
      }
    }
  }
  // Every object has been matched with an entry, so the JSON has no extra files either.
  EXPECT_EQ(at, json->items.size());
  // Code page 437 as UTF-8: e acute, e grave, the three shades.
  const std::string cafe = SiteFile("files.json");
  EXPECT_NE(cafe.find("\"Caf\xC3\xA9 & cr\xC3\xA8me \xE2\x96\x91\xE2\x96\x92\xE2\x96\x93 menu\""),
            std::string::npos);
  // JSON needs only the quote escaped; the angle brackets stay as they are, unlike on the HTML
  // pages.
  EXPECT_NE(cafe.find("\"Tools\\\"><img src=x onerror=alert(1)>\""), std::string::npos);
}

TEST_F(SiteTest, JsonStringsAreUtf8WithTheirEscapes) {
  struct Case {
    std::string cp437, json;
  };
  // A tab becomes the escape \t, while byte 0x01 becomes the smiling face U+263A and 0x7F the
  // house U+2302, each as three bytes of UTF-8.
  const Case cases[] = {
      {"plain", "\"plain\""},
      {"a\"b\\c\td", "\"a\\\"b\\\\c\\td\""},
      {"\x01\x7F", "\"\xE2\x98\xBA\xE2\x8C\x82\""},  // the PC's glyphs, never a control
      {"\xE1\xFE", "\"\xC3\x9F\xE2\x96\xA0\""},
  };
  for (const Case& c : cases) {
    std::string out;
    AppendJsonString(out, c.cp437);
    EXPECT_EQ(out, c.json);
    // The exact bytes could match and still be bad JSON, so the parser has to accept them too.
    ASSERT_TRUE(ParseJson(out)) << out;
  }
}

// Changes area 2 so that a new site would differ from the published one, then makes one write fail
// at several depths of the run. Each time the published tree has to stay the same, the staged one
// has to go, and the error has to name it.
TEST_F(SiteTest, FailureHalfwayLeavesThePublishedSiteByteForByte) {
  ASSERT_EQ(Run(), kListOk);
  const auto published = Snapshot(Site());
  ASSERT_FALSE(published.empty());
  File("FILES/GAMES/FILES.BBS", "QUAKE.ZIP    [00] Another shooter\r\n");
  File("FILES/GAMES/QUAKE.ZIP", "q", 2024, 6, 15);
  // Full screen mode is left while the old backend is still in place; after the swap the messages
  // arrive as plain lines that the test can read.
  plat::LeaveFullScreen(false);
  auto pipe = std::make_unique<PipeBackend>();
  // The console takes ownership in the move below, so the plain pointer is taken first and is
  // valid as long as that backend stays installed.
  PipeBackend* p = pipe.get();
  plat::Con().backend = std::move(pipe);
  // Static variables can be used in the hook's lambda without a capture.
  static int writes, failAt;
  for (const int n : {1, 3, 5, 7}) {
    writes = 0;
    failAt = n;
    p->lines.clear();
    // Only write steps are counted, because && stops at other steps. With failAt 3 the first two
    // writes pass, the third gets EIO, and later ones would pass again.
    plat::SetFsFaultHook(
        [](plat::FsStep step) { return step == plat::FsStep::Write && ++writes == failAt ? EIO : 0; });
    EXPECT_EQ(Run(), kListFailed) << n;
    // Removed before anything else touches the files, so that the fault hits the run alone.
    plat::SetFsFaultHook(nullptr);
    EXPECT_EQ(Snapshot(Site()), published) << n;
    EXPECT_FALSE(fs::exists(root() / "WWW/FILES.new")) << n;
    ASSERT_FALSE(p->lines.empty());
    EXPECT_EQ(p->lines.back().rfind("Error : ", 0), 0u) << p->lines.back();
    EXPECT_NE(p->lines.back().find("FILES.new"), std::string::npos) << p->lines.back();
  }
  // The same input without the fault is published, so the failures above came from the fault and
  // left nothing behind that blocks a later run.
  ASSERT_EQ(Run(), kListOk);
  EXPECT_NE(SiteFile("AREA0002.HTM").find("QUAKE.ZIP"), std::string::npos);
}

TEST_F(SiteTest, KilledRunLeavesThePublishedSite) {
  ASSERT_EQ(Run(), kListOk);
  const auto published = Snapshot(Site());
  File("FILES/GAMES/FILES.BBS", "QUAKE.ZIP    [00] Another shooter\r\n");
  File("FILES/GAMES/QUAKE.ZIP", "q", 2024, 6, 15);
  // The check gets 0 for the run that was allowed to finish, and otherwise the step at which the
  // run was killed.
  const int points = ForEachKillPoint(
      [&] { Run(); },
      [&](int n) {
        if (n == 0) {
          EXPECT_NE(SiteFile("AREA0002.HTM").find("QUAKE.ZIP"), std::string::npos);
          // A finished swap keeps the site it replaced, unchanged, as FILES.old.
          EXPECT_EQ(Snapshot(root() / "WWW/FILES.old"), published);
          return;
        }
        EXPECT_EQ(Snapshot(Site()), published) << "killed at step " << n;
        // What is half-written is only ever beside the site.
        for (const std::string& name : Names(root() / "WWW"))
          EXPECT_TRUE(name == "FILES" || name == "FILES.old" || name == "FILES.new") << name;
      });
  // Guards against a test that passes because hardly any kill point was reached.
  EXPECT_GT(points, 5);
  EXPECT_FALSE(fs::exists(root() / "WWW/FILES.new"));
}

// Goes through the inputs of a page one at a time: nothing, the listing, the day and an include
// file. Each run is compared with the site of the run just before it, so the order of the steps
// matters.
TEST_F(SiteTest, UnchangedAreasKeepTheirPages) {
  ASSERT_EQ(Run(), kListOk);

  // Nothing changed: the pages and files.json are the published ones.
  ASSERT_EQ(Run(), kListOk);
  for (const char* name : {"AREA0001.HTM", "AREA0002.HTM", "files.json"}) EXPECT_TRUE(Kept(name)) << name;
  // The index is written anew on each run, even when no area has changed.
  EXPECT_FALSE(Kept("index.html"));
  const auto before = Snapshot(Site());
  // FILES.old now holds the first run's site, so this shows that a run with reused pages gives the
  // same bytes as a full one.
  EXPECT_EQ(Snapshot(root() / "WWW/FILES.old"), before);

  // One area changed: its page, the index, the new list and the JSON follow.
  File("FILES/GAMES/FILES.BBS",
       "DOOM.ZIP     [10] Shareware shooter, the zebra edition\r\n"
       "TETRIS.ZIP   [02] Falling blocks\r\n"
       "QUAKE.ZIP    [00] Another shooter\r\n");
  File("FILES/GAMES/QUAKE.ZIP", "q", 2024, 6, 15);
  ASSERT_EQ(Run(), kListOk);
  EXPECT_TRUE(Kept("AREA0001.HTM"));
  EXPECT_FALSE(Kept("AREA0002.HTM"));
  for (const char* name : {"AREA0002.HTM", "new.html", "files.json"})
    EXPECT_NE(SiteFile(name).find("QUAKE.ZIP"), std::string::npos) << name;
  EXPECT_NE(SiteFile("index.html").find("       3 files"), std::string::npos);
  for (const char* name : {"AREA0001.HTM", "search.html"}) EXPECT_EQ(SiteFile(name), before.at(name)) << name;
  // files.json as a whole run writes it, area 1's part copied from the last one.
  const std::string kept = SiteFile("files.json");
  // With both trees gone there is nothing to copy from, so this run writes files.json in full; it
  // has to match the one put together from old and new parts.
  fs::remove_all(Site());
  fs::remove_all(root() / "WWW/FILES.old");
  ASSERT_EQ(Run(), kListOk);
  EXPECT_EQ(SiteFile("files.json"), kept);

  // The new marker of NEWFILE.ZIP (the 14th) goes after the 17th.
  ASSERT_EQ(Run(0, ListDay{2024, 6, 17}), kListOk);
  EXPECT_TRUE(Kept("AREA0001.HTM"));
  ASSERT_EQ(Run(0, ListDay{2024, 6, 18}), kListOk);
  EXPECT_FALSE(Kept("AREA0001.HTM"));
  EXPECT_EQ(SiteFile("AREA0001.HTM").find("<b>*</b>"), std::string::npos);

  // A changed include file is an input of every page.
  File("DUV/FOOT.INC", "<p>~@@@a files here</p></body></html>\r\n");
  // The day is the same as in the run before, which leaves the include file as the only change.
  ASSERT_EQ(Run(0, ListDay{2024, 6, 18}), kListOk);
  EXPECT_FALSE(Kept("AREA0002.HTM"));
  EXPECT_NE(SiteFile("AREA0002.HTM").find("files here"), std::string::npos);
}

TEST_F(SiteTest, BrokenStateFileBuildsEveryPageAgain) {
  ASSERT_EQ(Run(), kListOk);
  const std::string state = SiteFile(".duv-site");
  // Compares from the line of area 1 on, which leaves out the header and the json line before it.
  const auto areaLines = [](const std::string& text) { return text.substr(text.find("\n1 ")); };
  // Three kinds of damage: an empty file, an area line with an unreadable field, and a valid state
  // whose 10-character header names another version.
  for (const std::string& broken :
       {std::string(), std::string("duv-site 2\njson 1 2 3\n1 zz 1 2\n"), "duv-site 9" + state.substr(10)}) {
    // With the old file unlinked, File creates a new one instead of writing into the existing one.
    ASSERT_EQ(unlink((Site() / ".duv-site").c_str()), 0);
    File("WWW/FILES/.duv-site", broken);
    ASSERT_EQ(Run(), kListOk);
    EXPECT_FALSE(Kept("AREA0001.HTM"));
    EXPECT_EQ(areaLines(SiteFile(".duv-site")), areaLines(state));
  }
  // The parts of files.json are known only in the file the state names.
  ASSERT_EQ(Run(), kListOk);
  // Shows that pages are reused again after the repair; without this the check below would prove
  // nothing.
  ASSERT_TRUE(Kept("AREA0001.HTM"));
  const std::string json = SiteFile("files.json");
  ASSERT_EQ(unlink((Site() / "files.json").c_str()), 0);
  // The bytes are the same as before, so only the file itself is another one, and that alone has
  // to cause the rebuild.
  File("WWW/FILES/files.json", json);
  ASSERT_EQ(Run(), kListOk);
  EXPECT_FALSE(Kept("AREA0001.HTM"));
  // Parsing and formatting have to be exact inverses for a state the program wrote.
  EXPECT_EQ(FormatSiteState(ParseSiteState(state)), state);
}

TEST_F(SiteTest, RefusedTargetsExitWithTheReason) {
  File("WWW/AFILE", "not a directory");
  plat::LeaveFullScreen(false);
  auto pipe = std::make_unique<PipeBackend>();
  PipeBackend* p = pipe.get();
  plat::Con().backend = std::move(pipe);
  struct Case {
    const char* dir;
    const char* reason;
  };
  // The targets fail for different reasons: a parent that doesn't exist, a plain file in the
  // directory's place, and a drive letter with no mapping.
  for (const Case& c : {Case{"C:\\NOWHERE\\FILES", "parent directory"},
                        Case{"C:\\WWW\\AFILE", "not a directory"}, Case{"Q:\\WWW", "not mapped"}}) {
    p->lines.clear();
    EXPECT_EQ(Run(0, kToday, c.dir), kListFailed) << c.dir;
    ASSERT_FALSE(p->lines.empty());
    EXPECT_EQ(p->lines.back().rfind("Error : ", 0), 0u) << p->lines.back();
    EXPECT_NE(p->lines.back().find(c.reason), std::string::npos) << p->lines.back();
  }
  EXPECT_EQ(FileBytes(root() / "WWW/AFILE"), "not a directory");
  EXPECT_FALSE(fs::exists(root() / "NOWHERE"));
  // A refused run leaves no staged tree beside the target either.
  EXPECT_EQ(Names(root() / "WWW"), (std::set<std::string>{"AFILE"}));
}

TEST_F(SiteTest, SecondRunMeanwhileStopsAndLeavesBothTrees) {
  ASSERT_EQ(Run(), kListOk);
  const auto published = Snapshot(Site());
  // A run that is building: its staged tree, locked.
  File("WWW/FILES.new/index.html", "half");
  const int held = open((root() / "WWW/FILES.new").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(held, 0);
  // An flock lock belongs to the open file description, so it also conflicts with a descriptor
  // that Run opens in this same process.
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  plat::LeaveFullScreen(false);
  auto pipe = std::make_unique<PipeBackend>();
  PipeBackend* p = pipe.get();
  plat::Con().backend = std::move(pipe);
  EXPECT_EQ(Run(), kListFailed);
  ASSERT_FALSE(p->lines.empty());
  EXPECT_NE(p->lines.back().find("another run is writing this site"), std::string::npos) << p->lines.back();
  // The run that was turned away must not clear or overwrite the tree the other one is building.
  EXPECT_EQ(FileBytes(root() / "WWW/FILES.new/index.html"), "half");
  EXPECT_EQ(Snapshot(Site()), published);
  // Closing the only descriptor releases the lock; the tree stays on the disk.
  close(held);
  ASSERT_EQ(Run(), kListOk);  // unlocked, it is a leftover
  EXPECT_FALSE(fs::exists(root() / "WWW/FILES.new"));
}

TEST_F(SiteTest, LeftoverOfAKilledRunIsRemovedWithoutFollowingLinks) {
  File("OUTSIDE/KEEP.TXT", "keep");
  fs::create_directories(root() / "WWW/FILES.new/sub");
  // One link lies at the top and one in a subdirectory, so the removal is tested at both depths.
  // Following either would delete KEEP.TXT.
  fs::create_directory_symlink(root() / "OUTSIDE", root() / "WWW/FILES.new/link");
  fs::create_directory_symlink(root() / "OUTSIDE", root() / "WWW/FILES.new/sub/link2");
  ASSERT_EQ(Run(), kListOk);
  EXPECT_EQ(FileBytes(root() / "OUTSIDE/KEEP.TXT"), "keep");
  EXPECT_FALSE(fs::exists(root() / "WWW/FILES.new"));
  EXPECT_TRUE(fs::exists(Site() / "index.html"));
}

// Scheme 0 pads the area number to four digits and scheme 1 doesn't. Scheme 2 takes the name of
// scheme 0, because all pages share one directory.
TEST(SitePageName, NamedByHtmlNaming) {
  FileCfgRecord area;
  area.recordNumber = 7;
  area.filePath = "C:\\FILES\\UTILS\\";
  EXPECT_EQ(SitePageName(area, 0), "AREA0007.HTM");
  EXPECT_EQ(SitePageName(area, 1), "AREA7.HTM");
  EXPECT_EQ(SitePageName(area, 2), "AREA0007.HTM");  // not FILES.HTM for every area
  // Five digits make the name longer than 8.3 allows, but it isn't cut, so areas 1234 and 12345
  // get different pages.
  area.recordNumber = 12345;
  EXPECT_EQ(SitePageName(area, 0), "AREA12345.HTM");  // not the page of area 1234
}

}  // namespace
