// Every row-25 error of the edit-area screen: the error beep, the framed line
// within 79 columns, and a wait for ENTER, so that the ENTER a sysop presses
// after an error never views the file.

#include <filesystem>
#include <fstream>
#include <string>

#include "common/settings.h"
#include "tests/editarea/edit_area_fixture.h"
#include "tests/support/small_tmpfs.h"

namespace fs = std::filesystem;

namespace {

const std::string kWaitPrompt =
    "Hit \xDD"
    "ENTER\xDE to continue";

class ErrorLine : public EditAreaTest {
 protected:
  // The error on row 25 after the keys: framed, waiting, the screen intact.
  void ExpectWaitingError(const std::string& keys, const std::string& says,
                          const std::string& alsoSays = "") {
    SCOPED_TRACE(keys);
    sb->tones.clear();
    ASSERT_FALSE(Run(keys));
    const std::string row25 = ScreenRow(25);
    EXPECT_NE(row25.find(says), std::string::npos) << row25;
    EXPECT_NE(row25.find(alsoSays), std::string::npos) << row25;
    EXPECT_TRUE(row25.starts_with("\xC4\xC4 ")) << row25;
    EXPECT_TRUE(row25.ends_with(kWaitPrompt)) << row25;
    EXPECT_LE(row25.size(), 79u) << row25;
    EXPECT_EQ(AttrAt(1, 25), 0x04);
    EXPECT_TRUE(ScreenRow(1).starts_with(" Area 1 : Test area")) << ScreenRow(1);  // nothing scrolled
    EXPECT_FALSE(sb->tones.empty());                                               // the error beep

    // The ENTER after it only takes the error away: no viewer runs, the
    // status bar is back.
    ASSERT_FALSE(Run(keys + " ENTER"));
    EXPECT_EQ(sb->children, 0);
    EXPECT_TRUE(ScreenRow(25).starts_with(" F1/? Help")) << ScreenRow(25);
  }
};

TEST_F(ErrorLine, EveryErrorWaitsForEnter) {
  g_settings.BeepError = true;
  MakeArea({"OLD.ZIP      first"});
  std::ofstream(fs::path(FileDir()) / "OLD.ZIP") << "old";
  g_settings.DefaultViewerCmd = "true";
  struct Case {
    std::string keys, says;
  };
  const Case cases[] = {
      {"R CTRL-Y 'A*B.ZIP' ENTER", "Not a DOS file name"},
      {"T CTRL-Y '31.02.99' ENTER", "31.02.99 is not a day of the calendar!"},
      {"T CTRL-Y '1.1.79' ENTER", "Not a valid date (1980 to 2107)!"},
      {"C P '" + FileDir() + "' ENTER", "OLD.ZIP is in the target directory already!"},
  };
  for (const Case& c : cases) ExpectWaitingError(c.keys, c.says);

  // A command line that would pass 255 characters: refused before it runs.
  g_settings.viewers[0] = {"ZIP", std::string(100, 'x') + std::string("~p~p~p~p~p~p~p~p~p~p~p~p")};
  g_settings.ViewerCount = 1;
  ExpectWaitingError("V", "Command not run: longer than 255 characters!");
}

TEST_F(ErrorLine, ALongValueIsCutAtItsStart) {
  // The area's FILES.BBS path is long; its save fails: the end of the path,
  // which names the file, stays on the line.
  listDir = "LIST/A_RATHER_LONG_FOLDER/AND_ANOTHER_ONE";
  MakeArea({"OLD.ZIP      first"});
  g_settings.BeepError = true;
  g_settings.BackupFILESBBS = true;
  fs::create_directories(fs::path(ListPath()).parent_path() / "FILES.BAK");
  ExpectWaitingError("CTRL-X F2", "/FILES.BAK: not a regular file!", "Cannot save ...");
}

// Six hurls into a file system that fills up: one line with the count and the
// last reason, one wait.
TEST_F(ErrorLine, ABulkCommandShowsOneLineWithTheCount) {
  const fs::path full = dir / "T";
  const SmallTmpfs tmpfs(full, "64k");
  if (!tmpfs.Mounted()) GTEST_SKIP() << "mounting a small tmpfs needs root";
  g_settings.BeepError = true;
  // Sizes from the listing (FDSE): each passes the space test, the files do not fit.
  std::vector<std::string> lines;
  for (int i = 1; i <= 6; ++i) lines.push_back("F" + std::to_string(i) + ".ZIP       29-07-97       10 f");
  MakeArea(lines);
  for (int i = 1; i <= 6; ++i) {
    const fs::path f = fs::path(FileDir()) / ("F" + std::to_string(i) + ".ZIP");
    std::ofstream(f).close();
    fs::resize_file(f, 40000);
  }
  ExpectWaitingError("CTRL-A H P '" + full.string() + "' ENTER", "No space left on device!", " not hurled: ");
}

// CTRL-G on three tagged archives with a TempPath that is gone: one line, the
// count and the last reason, one wait.
TEST_F(ErrorLine, TaggedEntriesThatAllFailMakeOneLine) {
  g_settings.BeepError = true;
  MakeArea({"A.ZIP        a", "B.ZIP        b", "C.ZIP        c"});
  for (const char* f : {"A.ZIP", "B.ZIP", "C.ZIP"}) std::ofstream(fs::path(FileDir()) / f) << "PK";
  g_settings.archivers[0] = {"ZIP", "true", ""};
  g_settings.ArchiverCount = 1;
  g_settings.TempPath = (dir / "GONE").string() + "/";
  ExpectWaitingError("CTRL-A CTRL-G", "3 failed, the last: Cannot use TempPath");
}

}  // namespace
