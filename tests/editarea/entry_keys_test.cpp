// The entry commands reached through their keys on the edit-area screen.
#include <filesystem>
#include <fstream>

#include "tests/editarea/edit_area_fixture.h"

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
  for (const std::string& row : sb->presentedTopRows) shown = shown || row.find(" HurlWizard...") != std::string::npos;
  EXPECT_TRUE(shown);
  EXPECT_EQ(ScreenText(1, 3, 16), " Empty FILES.BBS");
}

}  // namespace
