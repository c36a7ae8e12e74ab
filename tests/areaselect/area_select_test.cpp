#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/settings.h"
#include "duv/areaselect/area_select.h"
#include "duv/areas/area_table.h"
#include "duv/state.h"
#include "duv/ui/line_input.h"
#include "duv/ui/output.h"
#include "platform/console.h"
#include "platform/dosfs.h"
#include "tests/support/screen_text.h"
#include "tools/pbgen/pbgen.h"

namespace fs = std::filesystem;

namespace {

struct Slot {
  std::string name;  // empty: a record that holds no area
  std::string path;
  uint16_t level = 0;
};

void WriteFileCfg(const fs::path& file, const std::vector<Slot>& slots) {
  std::string bytes;
  for (const Slot& s : slots) {
    pbgen::AreaDesc area;
    area.name = s.name;
    area.filePath = s.path;
    area.level = s.level;
    bytes += pbgen::EncodeAreaRecord(area);
  }
  std::ofstream(file, std::ios::binary) << bytes;
}

class AreaSelectTest : public ScriptedScreenTest {
 protected:
  void SetUp() override {
    ScriptedScreenTest::SetUp();
    g_settings.SALine1Color = 0x1F;
    g_settings.SAFrameColor = 0x08;
    g_settings.SANumColor = 0x03;
    g_settings.SAHighNumColor = 0x30;
    g_settings.SANameColor = 0x07;
    g_settings.SAHighNameColor = 0x70;
    g_settings.SALevelColor = 0x0E;
    g_settings.SAPathColor = 0x0B;
    g_settings.StatusNormalColor = 0x20;
    g_settings.StatusHighColor = 0x2F;
    g_settings.BeepNormal = true;
    g_state.searchText.clear();
    PasteBuffer().clear();
    dir = fs::temp_directory_path() / ("duv_areasel_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    ReleaseAreaTable();
    fs::remove_all(dir);
  }

  void Load(const std::vector<Slot>& slots) {
    const fs::path file = dir / "FILECFG.PRO";
    WriteFileCfg(file, slots);
    ASSERT_TRUE(BuildAreaTable(file.string(), g_settings));
  }

  // 30 areas in 31 records: record 3 is empty, so area index i has record
  // number i + 1 below index 2 and i + 2 from there on.
  void LoadThirty() {
    std::vector<Slot> slots;
    for (int r = 1; r <= 31; ++r)
      slots.push_back(
          r == 3 ? Slot{} : Slot{"Area " + std::to_string(r), "C:\\FILES\\A" + std::to_string(r) + "\\", 10});
    Load(slots);
  }
  static int RecordOf(int index) { return index < 2 ? index + 1 : index + 2; }

  // Record number shown on a list row.
  static int NumberOnRow(int row) { return std::stoi(ScreenText(1, row, 4)); }

  fs::path dir;
};

TEST_F(AreaSelectTest, KeysMoveHighlightAndPage) {
  LoadThirty();
  struct Case {
    int start;
    const char* keys;
    int result;
    int pageStart;
  };
  const Case cases[] = {
      {5, "PGDN ENTER", 26, 21},
      {5, "PGDN PGDN ENTER", 29, 9},
      {5, "RIGHT RIGHT ENTER", 29, 9},
      {29, "DOWN ENTER", 29, 21},
      {0, "UP ENTER", 0, 0},
      {0, "END DOWN ENTER", 21, 1},  // leaving the bottom scrolls by one
      {21, "UP ENTER", 20, 20},      // leaving the top scrolls by one
      {25, "PGUP ENTER", 4, 0},
      {29, "LEFT ENTER", 8, 0},
      {10, "PGUP ENTER", 0, 0},
      {3, "CTRL-END ENTER", 29, 21},
      {3, "CTRL-PGDN ENTER", 29, 21},
      {29, "CTRL-HOME ENTER", 0, 0},
      {29, "CTRL-PGUP ENTER", 0, 0},
      {23, "HOME ENTER", 21, 21},
      {21, "END ENTER", 29, 21},
      {2, "END ENTER", 20, 0},
      {7, "'e'", 7, 0},
      {7, "'E'", 7, 0},
      {7, "'x' F1 TAB ENTER", 7, 0},
      {7, "ESC", kAreaAborted, 0},
      {7, "ALT-X", kAreaLeaveProgram, 0},
      {99, "ENTER", 29, 21},
      // The mouse: a click makes the row's area current, a double click
      // chooses it, the wheel moves three; rows without an area and the
      // info line take no click; a click on a hotkey of the status bar acts
      // as the key.
      {5, "CLICK:10,7 ENTER", 4, 0},
      {5, "DCLICK:60,9", 6, 0},
      {7, "CLICK:10,24 CLICK:10,2 ENTER", 7, 0},
      {29, "CLICK:10,20 ENTER", 29, 21},
      {0, "WHEELDOWN:10,5 ENTER", 3, 0},
      {22, "WHEELUP:10,5 ENTER", 19, 19},
      {7, "CLICK:3,25", 7, 0},
      {7, "CLICK:72,25", kAreaAborted, 0},
      {7, "CLICK:60,25 ENTER", 7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " " + c.keys);
    sb->keys.clear();
    sb->Push(c.keys);
    EXPECT_EQ(SelectArea(c.start, "to edit"), c.result);
    EXPECT_TRUE(sb->keys.empty());
    EXPECT_EQ(NumberOnRow(3), RecordOf(c.pageStart));
  }
}

// 40 rows: 36 list rows hold all 30 areas, the info line is row 39 and the
// status bar row 40; PgDn goes to the last area on the one page.
TEST_F(AreaSelectTest, TallerTerminalListsOnEveryRowButTheLastTwo) {
  LoadThirty();
  sb->rows = 40;
  sb->Push("PGDN ENTER");
  EXPECT_EQ(SelectArea(5, "to edit"), 29);
  EXPECT_EQ(plat::Rows(), 40);
  EXPECT_EQ(NumberOnRow(3), RecordOf(0));
  EXPECT_EQ(NumberOnRow(32), RecordOf(29));
  EXPECT_EQ(ScreenText(1, 33, 80), std::string(80, ' '));
  EXPECT_EQ(ScreenText(2, 39, 7), " Level ");
  EXPECT_EQ(ScreenText(1, 40, 5), "ENTER");
}

TEST_F(AreaSelectTest, ScreenLayout) {
  Load({{"Games", "C:\\GAMES\\", 10}, {"Tom@Home", "D:\\UTIL", 250}, {"Text", "E:\\T\\", 5}});
  sb->Push("DOWN");
  // After DOWN the script is empty, so the selection is left by the exception with the second area
  // highlighted.
  EXPECT_THROW(SelectArea(0, "to copy to"), plat::ScriptExhausted);

  EXPECT_EQ(ScreenRow(1), "  Select an area to copy to");
  EXPECT_EQ(AttrAt(1, 1), 0x1F);
  EXPECT_EQ(AttrAt(80, 1), 0x1F);
  EXPECT_EQ(ScreenRow(2), std::string(80, '\xC4'));
  EXPECT_EQ(AttrAt(40, 2), 0x08);

  EXPECT_EQ(ScreenRow(3), "   1  Games");
  EXPECT_EQ(ScreenRow(4), "   2  Tom@Home");  // shown as it is, "@" included
  EXPECT_EQ(AttrAt(4, 3), 0x03);
  EXPECT_EQ(AttrAt(7, 3), 0x07);
  EXPECT_EQ(AttrAt(80, 3), 0x07);
  // The number's colour ends at column 4 and the name's colour runs from column 5 to the edge, so
  // the highlight covers the full row.
  EXPECT_EQ(AttrAt(4, 4), 0x30);  // highlighted after DOWN
  EXPECT_EQ(AttrAt(5, 4), 0x70);
  EXPECT_EQ(AttrAt(80, 4), 0x70);
  for (int row = 6; row <= 23; ++row) EXPECT_EQ(ScreenRow(row), "") << row;

  // Row 24: level of the highlighted area, its path ending at column 78.
  const std::string row24 = plat::Con().screen.RowText(24);
  EXPECT_EQ(row24.substr(0, 15), "\xC4 Level 250 \xC4\xC4\xC4");
  // Offsets count from 0 and columns from 1: offset 69 is column 70, and the seven characters of
  // the path fill columns 72 to 78.
  EXPECT_EQ(row24.substr(69, 11), "\xC4 D:\\UTIL \xC4");
  EXPECT_EQ(AttrAt(2, 24), 0x0E);
  EXPECT_EQ(AttrAt(13, 24), 0x08);
  EXPECT_EQ(AttrAt(71, 24), 0x0B);
  EXPECT_EQ(AttrAt(78, 24), 0x0B);
  EXPECT_EQ(AttrAt(80, 24), 0x08);

  EXPECT_EQ(ScreenRow(25), "ENTER Select  Space Manual  F Find" + std::string(36, ' ') + "ESC Abort");
  // The key name has the high colour; the normal colour starts with the blank behind it.
  EXPECT_EQ(AttrAt(1, 25), 0x2F);
  EXPECT_EQ(AttrAt(6, 25), 0x20);
  EXPECT_EQ(GetCursorShape(), kCursorOff);
}

// The path has 73 characters, so ending at column 78 would put its start at column 6, on top of
// the level. It starts at column 17 instead, behind a blank, which leaves 64 columns: "C:\" and 61
// of the 70 letters.
TEST_F(AreaSelectTest, LongPathStartsAfterColumn15) {
  const std::string path = "C:\\" + std::string(70, 'P');
  Load({{"Deep", path, 1}});
  EXPECT_THROW(SelectArea(0, "to edit"), plat::ScriptExhausted);
  const std::string row24 = plat::Con().screen.RowText(24);
  EXPECT_EQ(row24.substr(0, 15), "\xC4 Level 1 \xC4\xC4\xC4\xC4\xC4");
  EXPECT_EQ(row24.substr(15, 4), " C:\\");
  EXPECT_EQ(row24.substr(19), std::string(61, 'P'));  // cut at the screen's edge
}

TEST_F(AreaSelectTest, MovingTheHighlightRedrawsBothRows) {
  LoadThirty();
  sb->Push("DOWN DOWN UP");
  EXPECT_THROW(SelectArea(0, "to edit"), plat::ScriptExhausted);
  // The highlight goes 0, 1, 2 and back to 1, so only the middle row may keep the highlight
  // colour; a row that was not repainted on leaving would show 0x70.
  const uint8_t want[] = {0x07, 0x70, 0x07};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(AttrAt(10, 3 + i), want[i]) << i;
  EXPECT_EQ(plat::Con().screen.RowText(24).substr(1, 10), " Level 10 ");
}

TEST_F(AreaSelectTest, ManualEntry) {
  LoadThirty();
  struct Case {
    const char* keys;
    int result;
    size_t tones;
  };
  const Case cases[] = {
      {"SPACE '5' ENTER ENTER", 3, 0},            // record 5 is the fourth area
      {"SPACE '3' '1' TAB ENTER", 29, 0},         // any key but ESC accepts
      {"SPACE 'x' '2' ENTER ENTER", 1, 0},        // letters are not taken
      {"SPACE '5' ESC ENTER", 7, 0},              // ESC: back without a message
      {"SPACE ENTER ENTER", 7, 0},                // empty: nothing happens
      {"SPACE '3' ENTER 'q' ENTER ENTER", 7, 1},  // the empty record is no area
      {"SPACE '9' '9' ENTER ENTER ENTER", 7, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    sb->keys.clear();
    sb->tones.clear();
    sb->Push(c.keys);
    EXPECT_EQ(SelectArea(7, "to edit"), c.result);
    EXPECT_TRUE(sb->keys.empty());
    EXPECT_EQ(sb->tones.size(), c.tones);
    EXPECT_EQ(GetCursorShape(), kCursorOff);
  }
  // The page of a found area starts at a multiple of 21.
  sb->Push("SPACE '2' '5' ENTER ENTER");
  EXPECT_EQ(SelectArea(0, "to edit"), 23);
  EXPECT_EQ(NumberOnRow(3), RecordOf(21));
}

TEST_F(AreaSelectTest, ManualEntryScreens) {
  LoadThirty();
  sb->Push("SPACE '4'");
  EXPECT_THROW(SelectArea(0, "to edit"), plat::ScriptExhausted);
  EXPECT_EQ(ScreenRow(25), "Enter area number : 4\xB1\xB1\xB1");
  EXPECT_EQ(AttrAt(21, 25), 0x1E);
  EXPECT_EQ(AttrAt(22, 25), 0x13);

  sb->keys.clear();
  sb->Push("SPACE '3' ENTER");
  EXPECT_THROW(SelectArea(0, "to edit"), plat::ScriptExhausted);
  EXPECT_EQ(ScreenRow(25),
            "\xC4\xC4 Unknown area \xC4\xC4   Hit \xDD"
            "ENTER\xDE to continue");
  EXPECT_EQ(AttrAt(1, 25), 0x04);
  EXPECT_EQ(sb->tones, (std::vector<std::pair<int, int>>{{440, 200}}));
}

TEST_F(AreaSelectTest, FindSearchesNamesAndPathsAfterTheCurrentArea) {
  Load({{"Games", "C:\\G\\", 1},
        {"Utilities", "C:\\U\\", 1},
        {"DOS GAMES", "C:\\D\\", 1},
        {"Misc", "D:\\WINDOWS\\", 1},
        {"Last", "C:\\L\\", 1}});
  struct Case {
    int start;
    const char* preset;
    const char* keys;
    int result;
    size_t tones;
  };
  const Case cases[] = {
      {0, "", "'F' 'g' 'a' 'm' 'e' ENTER ENTER", 2, 0},        // begins after the current area
      {0, "", "'f' 'w' 'i' 'n' ENTER ENTER", 3, 0},            // the file path counts too
      {0, "util", "'F' ENTER ENTER", 1, 0},                    // the shared text is offered again
      {4, "", "'F' 'l' 'a' 's' 't' ENTER ENTER ENTER", 4, 1},  // no wrap to the first area
      {3, "", "'F' 'g' 'a' 'm' 'e' ENTER ENTER ENTER", 3, 1},
      {0, "", "'F' 'd' 'o' 's' ESC ENTER", 0, 0},  // ESC: no search, no message
      {0, "", "'F' ENTER ENTER", 0, 0},            // empty: no search
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    g_state.searchText = c.preset;
    sb->keys.clear();
    sb->tones.clear();
    sb->Push(c.keys);
    EXPECT_EQ(SelectArea(c.start, "to edit"), c.result);
    EXPECT_TRUE(sb->keys.empty());
    EXPECT_EQ(sb->tones.size(), c.tones);
  }
}

TEST_F(AreaSelectTest, FindKeepsTheSearchTextAndReportsMisses) {
  Load({{"Games", "C:\\G\\", 1}, {"Misc", "C:\\M\\", 1}});
  sb->Push("'F' 'z'");
  EXPECT_THROW(SelectArea(0, "to edit"), plat::ScriptExhausted);
  EXPECT_EQ(ScreenRow(25), "Enter text to search for : z" + std::string(51, '\xB1'));

  sb->keys.clear();
  g_state.searchText.clear();
  sb->Push("'F' 'z' 'o' 'r' 'k' ENTER");
  EXPECT_THROW(SelectArea(0, "to edit"), plat::ScriptExhausted);
  EXPECT_EQ(ScreenRow(25),
            "\xC4\xC4 Text not found \xC4\xC4  Hit \xDD"
            "ENTER\xDE to continue");
  EXPECT_EQ(g_state.searchText, "zork");
}

TEST_F(AreaSelectTest, ShellStartsInTheHighlightedAreasPath) {
  const std::string here = plat::GetCurrentDir();
  Load({{"Present", dir.string(), 1}, {"Gone", (dir / "missing").string(), 1}});
  g_state.startDir = here;
  g_state.comspec = "/bin/true";  // a shell that returns at once
  g_settings.ShellToFilePath = true;

  sb->Push("ALT-J ENTER");
  EXPECT_EQ(SelectArea(0, "to edit"), 0);
  EXPECT_EQ(sb->children, 1);
  EXPECT_EQ(plat::GetCurrentDir(), here);
  EXPECT_EQ(ScreenRow(3), "   1  Present");

  // An area path the shell cannot enter is an error on row 25, not the end
  // of the program; the list stays and the directory is unchanged.
  g_settings.BeepError = true;
  sb->tones.clear();
  sb->Push("DOWN ALT-J");
  EXPECT_THROW(SelectArea(0, "to edit"), plat::ScriptExhausted);
  EXPECT_EQ(ScreenRow(25),
            "\xC4\xC4 Path not found \xC4\xC4  Hit \xDD"
            "ENTER\xDE to continue");
  EXPECT_EQ(AttrAt(1, 25), 0x04);
  EXPECT_EQ(sb->tones, (std::vector<std::pair<int, int>>{{956, 500}, {942, 500}}));
  EXPECT_EQ(sb->children, 1);
  EXPECT_EQ(plat::GetCurrentDir(), here);

  sb->keys.clear();
  sb->Push("DOWN ALT-J ENTER ENTER");
  EXPECT_EQ(SelectArea(0, "to edit"), 1);
  EXPECT_EQ(ScreenRow(4), "   2  Gone");
  EXPECT_EQ(plat::GetCurrentDir(), here);
  ASSERT_TRUE(plat::ChangeDir(here));
}

}  // namespace
