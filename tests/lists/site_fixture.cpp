/*
 * Builds a small DOS-style board on disk for the web site tests and wraps one run of
 * WriteHtmlSite. SetUp fills the global settings, then writes the page head and foot, the area
 * configuration and four areas with their listings and files. A test calls Run and looks at the
 * result through SiteFile, Snapshot or Kept.
 */
#include "tests/lists/site_fixture.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "common/settings.h"
#include "duv/state.h"
#include "platform/dosfs.h"
#include "tests/support/file_bytes.h"
#include "tools/pbgen/pbgen.h"

namespace fs = std::filesystem;

namespace {

// The one directory name gives both paths: GAMES has its listing at C:\FILES\GAMES\FILES.BBS and
// its files beside it.
pbgen::AreaDesc Area(std::string name, std::string dir, uint16_t level) {
  pbgen::AreaDesc a;
  a.name = std::move(name);
  a.listPath = "C:\\FILES\\" + dir + "\\FILES.BBS";
  a.filePath = "C:\\FILES\\" + dir + "\\";
  a.level = level;
  return a;
}

}  // namespace

void SiteTest::SetUp() {
  HtmlPageTest::SetUp();
  g_state.systemDir = "C:\\PB\\";
  Settings& s = g_settings;
  s.AllFilesMissingString = "missing";
  s.HTMLNewDays = 3;
  s.HTMLHead = "HEAD.INC";
  s.HTMLFoot = "FOOT.INC";
  // The table starts at byte 127, so 0x82 (130) is entry 3 and 0x8A (138) is entry 11.
  s.HighAsciiTable[0x82 - 127] = 'e';
  s.HighAsciiTable[0x8A - 127] = 'e';
  for (int c = 0xB0; c <= 0xB2; ++c) s.HighAsciiTable[static_cast<size_t>(c - 127)] = '#';
  File("DUV/HEAD.INC",
       "<html><head><title>~@@@@@@@@@@@@@@@@@@@@@@@@@@@@d</title></head><body>\r\n"
       "<h1>~@@@@@@@@@@@@@@@@@@@@@@@@@@@@d</h1>\r\n");
  File("DUV/FOOT.INC", "<p>~@@@a files</p></body></html>\r\n");

  // Number 4 gets no area, so the area numbers have a gap.
  pbgen::BoardDesc board;
  board.areas[1] = Area("@X0EUtilities & <Tools>", "UTILS", 0);
  board.areas[2] = Area("Games", "GAMES", 0);
  board.areas[3] = Area("Sysop only", "SYSOP", 10);
  board.areas[5] = Area("Docs", "DOCS", 5);
  File("PB/FILECFG.PRO", pbgen::BuildFileCfg(board));

  File("FILES/UTILS/FILES.BBS",
       " Text line with <b> & stuff\r\n"
       "NEWFILE.ZIP  [05] New file <script>document.title='owned'</script>\r\n"
       "R&D.ZIP      [01] Tools\"><img src=x onerror=alert(1)>\r\n"
       "CAFE.TXT     [00] Caf\x82 & cr\x8Ame \xB0\xB1\xB2 menu\r\n"
       "             +a second line\r\n"
       "GONE.ZIP     [07] Not on the disk\r\n");
  File("FILES/UTILS/NEWFILE.ZIP", std::string(1234, 'n'), 2024, 6, 14);
  File("FILES/UTILS/R&D.ZIP", std::string(2048, 'r'), 2024, 6, 10);
  File("FILES/UTILS/CAFE.TXT", std::string(100, 'c'), 2020, 1, 1);
  File("FILES/GAMES/FILES.BBS",
       "DOOM.ZIP     [10] Shareware shooter, the zebra edition\r\n"
       "TETRIS.ZIP   [02] Falling blocks\r\n");
  File("FILES/GAMES/DOOM.ZIP", std::string(5000, 'd'), 2024, 6, 12);
  File("FILES/GAMES/TETRIS.ZIP", std::string(300, 't'), 2023, 1, 1);
  File("FILES/SYSOP/FILES.BBS", "SECRET.TXT   [00] The sysop's secret\r\n");
  File("FILES/SYSOP/SECRET.TXT", "s", 2024, 6, 15);
  File("FILES/DOCS/FILES.BBS", "MANUAL.TXT   [00] The manual\r\n");
  File("FILES/DOCS/MANUAL.TXT", "m", 2024, 6, 13);
  fs::create_directories(root() / "WWW");
}

void SiteTest::TearDown() {
  // Goes first, so that a fault hook set by a test is not in force while the base fixture tears
  // down, nor in the next test.
  plat::SetFsFaultHook(nullptr);
  HtmlPageTest::TearDown();
}

int SiteTest::Run(int maxLevel, ListDay today, const std::string& dir) {
  HtmlSiteOptions o;
  o.dir = dir;
  o.baseUrl = kBaseUrl;
  o.maxLevel = maxLevel;
  return WriteHtmlSite(o, g_settings, today);
}

std::map<std::string, std::string> SiteTest::Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  // A missing directory counts as an empty tree; the recursive iterator would throw on it.
  if (!fs::exists(dir)) return files;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) files[fs::relative(e.path(), dir).string()] = FileBytes(e.path());
  return files;
}

bool SiteTest::Kept(const std::string& name) const {
  struct stat now {
  }, before{};
  // Both files must exist before the inodes are compared. The old copy is looked up in FILES.old,
  // so a page counts as kept only when both names lead to one inode, not when equal bytes were
  // written again.
  return stat((Site() / name).c_str(), &now) == 0 &&
         stat((root() / "WWW/FILES.old" / name).c_str(), &before) == 0 && now.st_ino == before.st_ino;
}

std::string SiteTest::SiteFile(const std::string& name) const { return FileBytes(Site() / name); }
