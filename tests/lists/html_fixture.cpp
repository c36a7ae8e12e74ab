/*
 * Builds a board with one area on a temporary drive C: and runs the page writer over it. SetUp
 * fixes the settings, the include files and the area record; MakeArea then writes FILES.BBS and
 * parses the same text into list, and Write or RunCommand turns list, area and layout into a page.
 * Settings that parsing reads have to be changed before MakeArea.
 */
#include "tests/lists/html_fixture.h"

#include <cstdlib>
#include <fstream>

#include "common/settings.h"
#include "duv/lists/html_listing.h"
#include "duv/state.h"
#include "platform/dosfs.h"

namespace fs = std::filesystem;

void HtmlPageTest::SetUp() {
  ScriptedScreenTest::SetUp();
  // Pins the local time zone, so that the dates on the page don't depend on the host's zone.
  setenv("TZ", "UTC", 1);
  tzset();
  Settings& s = g_settings;
  s.DUVPath = "C:\\DUV\\";
  s.FilterPCB = true;
  s.CommaChar = ',';
  s.AllFilesDateFormat = 0;
  s.AllFilesDateSeparator = '-';
  s.AllFilesMissingString = "<missing>";
  s.HTMLNaming = 0;
  s.HTMLNewDays = 10;
  s.HTMLNewMarker = '*';
  s.HTMLWriteDLCounters = true;
  s.HTMLHead = "HHEAD.INC";
  s.HTMLFoot = "HFOOT.INC";
  g_state.startDir = "C:\\";
  File("DUV/HHEAD.INC", "<h1>~@@@@@@@d</h1>\r\n\r\n<p>Area ~@@@e, level ~@@a</p>\r\n");
  File("DUV/HFOOT.INC", "<p>~@@@a files, ~@@@@b downloads, ~@@@@@@@c bytes, ~@@@f avg</p>\r\n");
  fs::create_directories(root() / "OUT");
  area.recordNumber = 7;
  area.name = "@X0ETools & <More>";
  area.listPath = "C:\\FILES\\UTILS\\FILES.BBS";
  area.filePath = "C:\\FILES\\UTILS\\";
  area.level = 10;
  area.dateFormat = 0;
}

void HtmlPageTest::File(const std::string& rel, std::string_view bytes, uint32_t stamp) {
  board_.Write(rel, bytes);
  if (stamp != 0) {
    std::string dos = "C:\\" + rel;
    for (char& c : dos)
      if (c == '/') c = '\\';
    ASSERT_TRUE(plat::SetFileDosTime(dos, stamp)) << rel;
  }
}

// Packs a DOS date and time at noon: for 2024-06-10 the year field is 44, the month 6, the day 10
// and the hour 12.
uint32_t HtmlPageTest::Stamp(int y, int m, int d) {
  return (static_cast<uint32_t>(y - 1980) << 25) | (static_cast<uint32_t>(m) << 21) |
         (static_cast<uint32_t>(d) << 16) | (12u << 11);
}

void HtmlPageTest::MakeArea(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  File("FILES/UTILS/FILES.BBS", text);
  ReleaseEntries(list);
  ParseFilesBbs(list, text, area.dateFormat, layout, FilesBbsRulesOf(g_settings));
}

void HtmlPageTest::MakeSampleArea() {
  MakeArea({" Text line with <b> & stuff", "NEWFILE.ZIP  [05] New file <script>alert(1)</script>",
            "OLDFILE.TXT  [00] Research & development tools for <everyone> who need them",
            "             +second line", "GONE.ZIP     [07] Not on the disk", "R&D.ZIP      [99]"});
  // The sizes add up to 1234 + 100 + 2048 = 3382 bytes; the counters 5 + 0 + 7 + 99 give 111
  // downloads, or 27.75 for each of four files, the missing one included.
  File("FILES/UTILS/NEWFILE.ZIP", std::string(1234, 'n'), Stamp(2024, 6, 10));
  File("FILES/UTILS/OLDFILE.TXT", std::string(100, 'o'), Stamp(2023, 1, 2));
  File("FILES/UTILS/R&D.ZIP", std::string(2048, 'r'), Stamp(2024, 6, 15));
}

bool HtmlPageTest::Write(const std::string& fileName) {
  return WriteHtmlListing(fileName, list, area, layout, {"http://bbs/f/", kToday, g_settings});
}

void HtmlPageTest::RunCommand() {
  try {
    CreateHtmlListing(list, area, layout, g_settings, g_state.startDir);
  } catch (const plat::ScriptExhausted&) {
  }
}
