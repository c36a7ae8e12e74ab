// The main menu and the list chooser, driven with scripted keys.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "common/settings.h"
#include "duv/areas/area_table.h"
#include "duv/startup/main_menu.h"
#include "duv/state.h"
#include "duv/ui/pictures.h"
#include "tests/support/screen_text.h"
#include "tools/pbgen/pbgen.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// The menu and the list chooser run inside the test process on a scripted console, and the tests
// then read characters, colours and the cursor from its screen. RunMenu queues the keys and tells
// whether the menu returned by itself or stopped for want of keys. The settings, the program state
// and the console are global, so the fixtures fill them before a test, and cases in a loop take a
// new scripted backend through sb. MenuWithAreas adds a real area table for tests that go beyond
// the menu itself.
class MainMenuTest : public ScriptedScreenTest {
 protected:
  void SetUp() override {
    ScriptedScreenTest::SetUp();
    // The chooser test counts the beep for an unknown tag, so sounds have to be switched on.
    g_settings.BeepNormal = true;
  }

  // A definition goes into the slot that the count points to, then the count grows. The order of
  // the calls thus gives the index the chooser returns: 0 for the first, 1 for the second.
  void AddAllFiles(char tag, const std::string& fn) {
    g_settings.allfiles[g_settings.AllFilesCount].Tag = tag;
    g_settings.allfiles[g_settings.AllFilesCount].fn = fn;
    ++g_settings.AllFilesCount;
  }

  // Runs the menu with the keys; the script may run out inside the menu, then
  // the screen shows where it stopped.
  bool RunMenu(std::string_view keys, MenuItem selected = MenuItem::EditAreas, bool atOnce = false) {
    sb->Push(keys);
    try {
      MainMenu(selected, atOnce);
    } catch (const plat::ScriptExhausted&) {
      // The exception is the way out of the menu's key loop when no key is left. False therefore
      // means that the menu was still waiting, and true that it ended by itself.
      return false;
    }
    return true;
  }
};

// Row 10 must be empty because the menu has its first item there, so a menu still on the screen
// does not pass as the banner.
bool IsExitBanner() {
  // The banner's bar on row 5 and the cursor on row 8, column 1.
  return ScreenRow(5).find("DUV") != std::string::npos && plat::Con().screen.y == 8 &&
         plat::Con().screen.x == 1 && ScreenRow(10).empty();
}

TEST_F(MainMenuTest, DrawsItemsVersionAndYear) {
  // With no keys at all the menu is drawn once and stops at its first wait.
  EXPECT_FALSE(RunMenu(""));
  EXPECT_EQ(ScreenText(24, 5, 3), "1.2");
  EXPECT_EQ(AttrAt(24, 5), 0x79);
  EXPECT_EQ(AttrAt(26, 5), 0x79);
  EXPECT_EQ(ScreenText(51, 5, 4), "1998");
  EXPECT_EQ(AttrAt(51, 5), 0x70);
  EXPECT_EQ(ScreenText(29, 10, 23), "  E  Edit areas        ");
  EXPECT_EQ(ScreenText(29, 17, 23), "  X  Exit              ");
  EXPECT_EQ(AttrAt(29, 10), 0x5B);  // selected item
  EXPECT_EQ(AttrAt(34, 10), 0x5E);
  EXPECT_EQ(AttrAt(29, 11), 0x0B);
  EXPECT_EQ(AttrAt(34, 11), 0x07);
  EXPECT_EQ(plat::Con().screen.cursorShape, 0x2000);
}

TEST_F(MainMenuTest, ArrowsWrapAround) {
  struct Case {
    const char* keys;
    int selectedRow;
  };
  // The eight items stand on rows 10 to 17 and each run starts on the first. UP therefore wraps to
  // 17, and a second UP goes to 16.
  for (Case c :
       {Case{"UP", 17}, Case{"DOWN", 11}, Case{"UP DOWN DOWN", 11}, Case{"UP UP", 16}, Case{"UP DOWN", 10}}) {
    SCOPED_TRACE(c.keys);
    sb = &plat::UseScriptedBackend();
    EXPECT_FALSE(RunMenu(c.keys));
    // All rows are checked, so a highlight left behind on an old item fails as well.
    for (int row = 10; row <= 17; ++row)
      EXPECT_EQ(AttrAt(29, row), row == c.selectedRow ? 0x5B : 0x0B) << row;
  }
}

TEST_F(MainMenuTest, LeavingDrawsTheExitBanner) {
  // CLICK:40,17 is a click on the Exit item; beside the items a click does nothing.
  for (const char* keys :
       {"'X'", "'x'", "ESC", "ALT-X", "UP ENTER", "CLICK:40,17", "CLICK:60,17 CLICK:29,17"}) {
    SCOPED_TRACE(keys);
    sb = &plat::UseScriptedBackend();
    EXPECT_TRUE(RunMenu(keys));
    EXPECT_TRUE(IsExitBanner());
  }
}

TEST_F(MainMenuTest, ExitBannerBarColours) {
  // The screen is first filled with another colour, so the 0x07 found at the edges below must come
  // from the banner's own clearing.
  plat::Con().screen.attr = 0x1F;
  plat::Con().screen.ClearScreen();
  DrawExitBanner();
  struct Case {
    int col;
    const char* text;
    uint8_t attr;
  };
  for (Case c : {Case{20, "DUV", 0x79}, Case{24, "1", 0x79}, Case{25, ".", 0x71}, Case{26, "2", 0x79},
                 Case{56, "KWZ", 0x78}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ScreenText(c.col, 5, static_cast<int>(std::strlen(c.text))), c.text);
    for (int i = 0; c.text[i]; ++i) EXPECT_EQ(AttrAt(c.col + i, 5), c.attr);
  }
  // find counts from 0 and screen columns from 1, hence the + 1 below. The year must lie to the
  // right of the version, which ends in column 26.
  const std::size_t year = ScreenRow(5).find("1998");
  ASSERT_NE(year, std::string::npos);
  EXPECT_GT(year, 26u);
  EXPECT_EQ(AttrAt(static_cast<int>(year) + 1, 5), 0x70);
  EXPECT_EQ(CharAt(80, 4), 0xC4);
  EXPECT_EQ(CharAt(80, 6), 0xC4);
  EXPECT_EQ(AttrAt(1, 7), 0x07);  // the rest was cleared in light grey
  EXPECT_EQ(AttrAt(80, 25), 0x07);
  EXPECT_TRUE(IsExitBanner());
}

TEST_F(MainMenuTest, ChooserPicksByTagAndBeepsOnUnknown) {
  AddAllFiles('A', "C:\\LISTS\\ALLA.TXT");
  AddAllFiles('B', "C:\\LISTS\\ALLFILESB.LST");
  sb->Push("'b'");
  EXPECT_EQ(ChooseListDefinition(ListKind::AllFiles), 1);
  EXPECT_EQ(ScreenText(31, 5, 8), "AllFiles");
  EXPECT_EQ(ScreenText(31, 8, 19), "  A  ALLA.TXT      ");
  EXPECT_EQ(ScreenText(31, 9, 19), "  B  ALLFILESB.LS  ");  // first 12 characters

  sb = &plat::UseScriptedBackend();
  // No definition has the tag z, so the chooser beeps once and stays open until ESC, which gives
  // -1.
  sb->Push("'z' ESC");
  EXPECT_EQ(ChooseListDefinition(ListKind::AllFiles), -1);
  EXPECT_EQ(sb->tones.size(), 1u);

  sb = &plat::UseScriptedBackend();
  // From index 0 the three steps go to 1, 0 and 1.
  sb->Push("DOWN DOWN DOWN ENTER");  // wraps from the last to the first
  EXPECT_EQ(ChooseListDefinition(ListKind::AllFiles), 1);

  sb = &plat::UseScriptedBackend();
  // Column 70 is beside the list, so the first click changes nothing.
  sb->Push("CLICK:70,9 DCLICK:40,9");  // a click on a definition picks it
  EXPECT_EQ(ChooseListDefinition(ListKind::AllFiles), 1);
}

TEST_F(MainMenuTest, ChooserWithOneOrNoDefinitionShowsNothing) {
  // Nothing to choose from gives -1. A single definition is taken at once as index 0, with no key
  // queued and nothing drawn.
  EXPECT_EQ(ChooseListDefinition(ListKind::NewFiles), -1);
  AddAllFiles('Q', "ALL.TXT");
  EXPECT_EQ(ChooseListDefinition(ListKind::AllFiles), 0);
  EXPECT_EQ(sb->presents, 0);
  EXPECT_TRUE(ScreenRow(5).empty());
}

class MenuWithAreas : public MainMenuTest {
 protected:
  const TempDir temp{"duv-menu"};
  const fs::path& dir = temp.path();
  void SetUp() override {
    MainMenuTest::SetUp();
    pbgen::BoardDesc board;
    pbgen::AreaDesc a;
    a.name = "Utilities";
    a.listPath = (dir / "FILES.BBS").string();
    a.filePath = dir.string() + "/";
    board.areas[1] = a;
    // The unnamed stream is closed at the end of this statement, so the file is complete when
    // BuildAreaTable reads it.
    std::ofstream(dir / "FILECFG.PRO", std::ios::binary) << pbgen::BuildFileCfg(board);
    ASSERT_TRUE(BuildAreaTable((dir / "FILECFG.PRO").string(), g_settings));
  }
  void TearDown() override {
    // The area table is released before the base class tears down what it set up.
    ReleaseAreaTable();
    MainMenuTest::TearDown();
  }
};

TEST_F(MenuWithAreas, StartAtOnceOpensTheAreaSelectionAndEscShowsTheMenu) {
  // Starting at once opens the area selection without a menu key. ESC closes only that, and the
  // menu behind it then runs out of keys, hence false.
  EXPECT_FALSE(RunMenu("ESC", MenuItem::EditAreas, true));
  EXPECT_EQ(ScreenText(29, 10, 23), "  E  Edit areas        ");
  EXPECT_EQ(AttrAt(29, 10), 0x5B);
}

TEST_F(MenuWithAreas, AltXInTheAreaSelectionLeavesWithoutTheMenu) {
  // The script holds no key for the menu after ALT-X, so true proves that the selection passes the
  // wish to leave on to it.
  EXPECT_TRUE(RunMenu("'e' ALT-X"));
  EXPECT_TRUE(IsExitBanner());
  EXPECT_EQ(g_state.areaIndex, -2);
}

TEST_F(MainMenuTest, UpdateFilebaseLeavesOnlyWithExitAfterUpdate) {
  const TempDir temp("duv-menu-upd");
  const fs::path& dir = temp.path();
  const fs::path mark = dir / "ran.txt";
  // The batch file leaves a mark on disk, which shows that it really ran and not merely that the
  // menu reacted.
  std::ofstream(dir / "DUVUPDAT.BAT") << "echo run >> '" << mark.string() << "'\n";
  g_state.comspec = "C:\\COMMAND.COM";
  g_state.startDir = fs::current_path().string();
  for (bool exitAfter : {true, false}) {
    SCOPED_TRACE(exitAfter);
    sb = &plat::UseScriptedBackend();
    g_settings.DUVPath = dir.string() + "/";
    g_settings.ExitAfterUpdate = exitAfter;
    fs::remove(mark);
    // Both outcomes follow from the setting: with it on, the menu returns after the update; with
    // it off, the script runs out there and U stays selected.
    EXPECT_EQ(RunMenu("'u'"), exitAfter);  // without it the menu waits for the next key
    EXPECT_TRUE(fs::exists(mark));
    if (exitAfter) {
      EXPECT_TRUE(IsExitBanner());
    } else {
      EXPECT_EQ(ScreenText(29, 16, 23), "  U  Update filebase   ");
      EXPECT_EQ(AttrAt(29, 16), 0x5B);
    }
  }
  // The program state is global, so the changed values are reset for the tests that follow.
  g_state = ProgramState{};
}

}  // namespace

namespace {

TEST_F(MenuWithAreas, FailedCompileWaitsForEnterBeforeTheMenuReturns) {
  // A mapping for Q: in the tester's environment could let the compile succeed, so it is removed
  // first.
  unsetenv("DUV_DRIVE_Q");
  g_settings.MissingList_fn = "Q:\\NOPE\\MISSING.TXT";  // an unmapped drive
  // The script ends while the error message waits for ENTER, so the prompt is still on row 12.
  EXPECT_FALSE(RunMenu("'m'"));
  EXPECT_NE(ScreenRow(12).find("ENTER"), std::string::npos) << ScreenRow(12);
  sb = &plat::UseScriptedBackend();
  // ENTER answers the prompt, and only then does 'x' reach the menu and leave it.
  EXPECT_TRUE(RunMenu("'m' ENTER 'x'"));
  EXPECT_TRUE(IsExitBanner());
}

}  // namespace
