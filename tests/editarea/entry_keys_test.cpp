// The entry commands reached through their keys on the edit-area screen.
#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "common/settings.h"
#include "tests/editarea/edit_area_fixture.h"
#include "tests/support/file_bytes.h"

namespace fs = std::filesystem;

namespace {

TEST_F(EditAreaTest, KeysOfTheEntryCommandsReachTheirOperations) {
  MakeArea({"ONE.ZIP      first", "TWO.ZIP      second", "THREE.ZIP    third"});
  for (const char* f : {"ONE.ZIP", "TWO.ZIP", "THREE.ZIP", "NEW.ZIP"})
    std::ofstream(fs::path(FileDir()) / f) << f;
  // Tag ONE and TWO, kill them; Ins a text line; A adopts NEW.ZIP; F2 saves.
  ASSERT_TRUE(Run("SPACE SPACE K Y INS A F2 ESC"));
  EXPECT_FALSE(fs::exists(fs::path(FileDir()) / "ONE.ZIP"));
  EXPECT_FALSE(fs::exists(fs::path(FileDir()) / "TWO.ZIP"));
  EXPECT_EQ(FilesBbs(), " \r\nTHREE.ZIP    third\r\nNEW.ZIP      \r\n");
}

TEST_F(EditAreaTest, RenameShowsTheCutNameOnItsRow) {
  MakeArea({"OLD.ZIP      first"});
  std::ofstream(fs::path(FileDir()) / "OLD.ZIP") << "old";
  ASSERT_FALSE(Run("R CTRL-Y 'longername.z' ENTER"));
  EXPECT_EQ(ScreenText(3, 3, 12), "LONGERNA Z  ");
  EXPECT_TRUE(fs::exists(fs::path(FileDir()) / "LONGERNA.Z"));
  EXPECT_FALSE(fs::exists(fs::path(FileDir()) / "OLD.ZIP"));
}

TEST_F(EditAreaTest, CopyHurlAndHurlWizardOnAnEmptyListAskAndEndHarmlessly) {
  for (const char* key : {"C", "H"}) {
    SCOPED_TRACE(key);
    MakeArea({});
    const fs::path target = dir / (std::string("NEW") + key);
    // The questions come as on any list: the kind of target, the path, and
    // the offer to create a missing directory, which Y takes.
    ASSERT_FALSE(Run(std::string(key) + " P '" + target.string() + "' ENTER"));
    EXPECT_NE(ScreenRow(25).find("Path not found"), std::string::npos) << ScreenRow(25);
    ASSERT_FALSE(Run(std::string(key) + " P '" + target.string() + "' ENTER Y"));
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_TRUE(fs::is_empty(target));  // no FILES.BBS, no file
    EXPECT_EQ(ScreenText(1, 3, 16), " Empty FILES.BBS");
    EXPECT_EQ(FilesBbs(), "");
    // To an area: the area selection opens; leaving it ends the command.
    ASSERT_FALSE(Run(std::string(key) + " A"));
    EXPECT_NE(ScreenRow(1).find(std::string(key) == "C" ? "to copy to" : "to hurl to"), std::string::npos)
        << ScreenRow(1);
  }
  MakeArea({});
  sb->presentedTopRows.clear();
  ASSERT_FALSE(Run("W"));
  bool shown = false;
  for (const std::string& row : sb->presentedTopRows)
    shown = shown || row.find(" HurlWizard...") != std::string::npos;
  EXPECT_TRUE(shown);
  EXPECT_EQ(ScreenText(1, 3, 16), " Empty FILES.BBS");
}

// Touch, and adopt with TouchAdopted, set a link's own time: the file it
// points to, here outside the area, keeps its date.
TEST_F(EditAreaTest, TouchAndAdoptNeverFollowALinkOutOfTheArea) {
  const fs::path outside = dir / "OUTSIDE";
  fs::create_directories(outside);
  for (const char* f : {"SECRET.ZIP", "OTHER.ZIP"}) std::ofstream(outside / f) << "private";
  struct timespec old[2] = {{0, UTIME_OMIT}, {946684800, 0}};  // 1 January 2000
  for (const char* f : {"SECRET.ZIP", "OTHER.ZIP"})
    ASSERT_EQ(utimensat(AT_FDCWD, (outside / f).c_str(), old, 0), 0);
  const auto mtime = [](const fs::path& p, bool follow) {
    struct stat st {};
    EXPECT_EQ(follow ? stat(p.c_str(), &st) : lstat(p.c_str(), &st), 0) << p;
    return st.st_mtime;
  };
  const auto year = [](std::time_t t) { return localtime(&t)->tm_year + 1900; };

  MakeArea({"LINK.ZIP     a link"});
  fs::create_symlink(outside / "SECRET.ZIP", fs::path(FileDir()) / "LINK.ZIP");
  fs::create_symlink(outside / "OTHER.ZIP", fs::path(FileDir()) / "NEW.ZIP");
  g_settings.TouchAdopted = true;
  ASSERT_FALSE(Run("T CTRL-Y '01.02.03' ENTER A"));
  EXPECT_EQ(mtime(outside / "SECRET.ZIP", true), 946684800);
  EXPECT_EQ(mtime(outside / "OTHER.ZIP", true), 946684800);
  EXPECT_EQ(year(mtime(fs::path(FileDir()) / "LINK.ZIP", false)), 2003);
  EXPECT_NE(year(mtime(fs::path(FileDir()) / "NEW.ZIP", false)), 2000);  // today's date, its own
}

// A (adopt) counts the uploads whose names DOS cannot hold and, on Y, gives
// each a free DOS name, never replacing a file, with its old name as the
// first description line; N adopts only the others.
TEST_F(EditAreaTest, AdoptGivesDosNamesToFilesDosCannotName) {
  const auto put = [&](const char* name, const char* text) {
    std::ofstream(fs::path(FileDir()) / name) << text;
  };
  for (const char* answer : {"N", "Y"}) {
    SCOPED_TRACE(answer);
    MakeArea({});
    for (const auto& e : fs::directory_iterator(FileDir())) fs::remove(e.path());
    put("a long name.txt", "long");
    put("x.tar.gz", "tar");
    put("ALONGNAM.TXT", "taken");  // the first choice of a name is taken
    ASSERT_FALSE(Run("A"));
    EXPECT_NE(ScreenRow(25).find("2 files have names DOS cannot hold: give them DOS names ?"),
              std::string::npos)
        << ScreenRow(25);
    ASSERT_FALSE(Run(std::string("A ") + answer + " F2"));
    const bool yes = std::string(answer) == "Y";
    EXPECT_EQ(FilesBbs(), yes ? "ALONGNAM.TXT \r\nALONGN~1.TXT a long name.txt\r\nXTAR.GZ      x.tar.gz\r\n"
                              : "ALONGNAM.TXT \r\n");
    EXPECT_EQ(fs::exists(fs::path(FileDir()) / "a long name.txt"), !yes);
    EXPECT_EQ(fs::exists(fs::path(FileDir()) / "x.tar.gz"), !yes);
    if (yes) {
      EXPECT_EQ(FileBytes(fs::path(FileDir()) / "ALONGN~1.TXT"), "long");
      EXPECT_EQ(FileBytes(fs::path(FileDir()) / "XTAR.GZ"), "tar");
    }
    EXPECT_EQ(FileBytes(fs::path(FileDir()) / "ALONGNAM.TXT"), "taken");
  }
}

}  // namespace
