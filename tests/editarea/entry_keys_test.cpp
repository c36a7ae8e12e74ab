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

}  // namespace
