// P: the board's own file list, driven by keys from the edit-area screen.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/settings.h"
#include "duv/config/config.h"
#include "platform/dosfs.h"
#include "tests/editarea/edit_area_fixture.h"

namespace fs = std::filesystem;

namespace {

// Board colours: letter, name, size, date, counter, description, text, missing.
constexpr uint8_t kLetter = 0x0E, kName = 0x0D, kSize = 0x0B, kDate = 0x0A, kCounter = 0x0C, kDesc = 0x02,
                  kText = 0x0F, kMissing = 0x03;

class ListSimulatorTest : public EditAreaTest {
 protected:
  void SetUp() override {
    EditAreaTest::SetUp();
    ProListColors = {kLetter, kName, kSize, kDate, kCounter, kDesc, kText, kMissing, 0};
    g_settings.DateFormat = 0;
  }
  // A present file of the size, dated 5 April 2024.
  void Present(const std::string& name, uintmax_t size = 10) { AreaFile(name, size, 2024, 4, 5); }
  static std::string Line(const std::string& name, const std::string& rest) {
    return name + std::string(13 - name.size(), ' ') + rest;
  }
  std::string Row(int row) const { return ScreenRow(row); }
};

const std::string kMore = "\xC4\xC4 More (Y/n) ? \xC4\xC4";
const std::string kEnd =
    "\xC4\xC4 End of list \xC4\xC4   Hit \xDD"
    "ENTER\xDE to continue";

TEST_F(ListSimulatorTest, FileLinesInTheBoardColours) {
  MakeArea({Line("A.ZIP", "[07] First line of a description that is longer than forty-five"),
            "             +second", Line("GONE.ZIP", "[123] Not here"), " A text entry line",
            Line("B.ZIP", "")});
  Present("A.ZIP", 2048);
  Present("B.ZIP", 5);
  ASSERT_FALSE(Run("P"));
  EXPECT_EQ(Row(1), "A A.ZIP        05/04/24   2k [07] First line of a description that is longer");
  EXPECT_EQ(Row(2), std::string(34, ' ') + "than forty-five");
  EXPECT_EQ(Row(3), std::string(34, ' ') + "second");
  // A missing file takes no letter; a text line keeps one leading space.
  EXPECT_EQ(Row(4), "  GONE.ZIP      MISSING      [23] Not here");
  EXPECT_EQ(Row(5), " A text entry line");
  EXPECT_EQ(Row(6), "B B.ZIP        05/04/24   5b [00]");
  EXPECT_EQ(Row(24), kEnd);
  EXPECT_EQ(ScreenRow(25), " DUV ProBoard File list simulator");
  EXPECT_EQ(AttrAt(1, 25), 0x70);
  EXPECT_EQ(AttrAt(78, 25), 0x70);

  const std::pair<int, uint8_t> colours[] = {{1, kLetter}, {3, kName},     {16, kDate},
                                             {25, kSize},  {30, kCounter}, {35, kDesc}};
  for (auto [col, attr] : colours) EXPECT_EQ(AttrAt(col, 1), attr) << "column " << col;
  EXPECT_EQ(AttrAt(3, 4), kName);
  EXPECT_EQ(AttrAt(17, 4), kMissing);
  EXPECT_EQ(AttrAt(2, 5), kText);
}

TEST_F(ListSimulatorTest, MoreQuestionAfterTwentyThreeLinesAndLettersCycle) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 30; ++i) {
    lines.push_back(Line("F" + std::to_string(i) + ".ZIP", ""));
  }
  MakeArea(lines);
  for (int i = 1; i <= 30; ++i) Present("F" + std::to_string(i) + ".ZIP");

  ASSERT_FALSE(Run("P"));
  EXPECT_EQ(Row(23).substr(0, 8), "W F23.ZI");
  EXPECT_EQ(Row(24), kMore);

  // Y goes on with a fresh screen: X, then the 25th file is A again.
  ASSERT_FALSE(Run("P Y"));
  EXPECT_EQ(Row(1).substr(0, 7), "X F24.Z");
  EXPECT_EQ(Row(2).substr(0, 7), "A F25.Z");
  EXPECT_EQ(Row(7).substr(0, 7), "F F30.Z");
  EXPECT_EQ(Row(24), kEnd);

  // N stops at once; ENTER after the end notice returns to the area.
  ASSERT_FALSE(Run("P N"));
  EXPECT_EQ(Row(24), kEnd);
  EXPECT_EQ(Row(1).substr(0, 7), "A F1.ZI");
  ASSERT_FALSE(Run("P N ENTER"));
  EXPECT_EQ(RowName(3), "F1");
}

// On a terminal of 40 rows the question comes with the 38th line, on row 39,
// and the title stands on row 40.
TEST_F(ListSimulatorTest, MoreQuestionByTheHeightOfATallerTerminal) {
  sb->rows = 40;
  plat::Con().screen.rows = 40;
  std::vector<std::string> lines;
  for (int i = 1; i <= 45; ++i) lines.push_back(Line("F" + std::to_string(i) + ".ZIP", ""));
  MakeArea(lines);
  for (int i = 1; i <= 45; ++i) Present("F" + std::to_string(i) + ".ZIP");
  ASSERT_FALSE(Run("P"));
  EXPECT_EQ(Row(38).substr(0, 8), "N F38.ZI");
  EXPECT_EQ(Row(39), kMore);
  EXPECT_EQ(ScreenRow(40), " DUV ProBoard File list simulator");
  ASSERT_FALSE(Run("P Y"));
  EXPECT_EQ(Row(1).substr(0, 7), "O F39.Z");
  EXPECT_EQ(Row(39), kEnd);
}

// A resize at the question or the end notice moves them and the title to
// the new bottom rows; the lines shown stay, on a shorter screen the top ones
// scrolled away as far as the last one needs. The next page has the new height.
TEST_F(ListSimulatorTest, ResizeAtAQuestionMovesItToTheNewBottom) {
  struct Case {
    int fromRows, toRows, files;
    const char* afterResize;  // more keys
    const char* row1;
    int lastLineRow;
    const char* lastLine;
    const std::string& notice;
  };
  const Case kCases[] = {
      {25, 40, 60, "", "A F1.ZI", 23, "W F23.ZI", kMore},
      {25, 40, 60, "Y", "X F24.ZI", 37, "L F60.ZI", kEnd},
      {40, 25, 60, "", "P F16.ZI", 23, "N F38.ZI", kMore},
      {25, 40, 5, "", "A F1.ZI", 5, "E F5.ZIP", kEnd},
      {40, 25, 30, "", "H F8.ZIP", 23, "F F30.ZI", kEnd},
  };
  std::vector<std::string> lines;
  for (int i = 1; i <= 60; ++i) lines.push_back(Line("F" + std::to_string(i) + ".ZIP", ""));
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.fromRows) + " to " + std::to_string(c.toRows) + ", " +
                 std::to_string(c.files) + " files " + c.afterResize);
    MakeArea(std::vector<std::string>(lines.begin(), lines.begin() + c.files));
    for (int i = 1; i <= c.files; ++i) Present("F" + std::to_string(i) + ".ZIP");
    plat::Con().screen.rows = c.fromRows;
    sb->rows = c.toRows;
    sb->keys.clear();
    sb->Push("P");
    sb->PushKey(plat::Key{0, plat::kScanResize});
    sb->Push(c.afterResize);
    ASSERT_FALSE(Run(""));
    EXPECT_EQ(Row(1).substr(0, 7), std::string(c.row1).substr(0, 7));
    EXPECT_EQ(Row(c.lastLineRow).substr(0, 8), c.lastLine);
    for (int row = c.lastLineRow + 1; row <= c.toRows - 2; ++row) EXPECT_EQ(Row(row), "") << row;
    EXPECT_EQ(Row(c.toRows - 1), c.notice);
    EXPECT_EQ(ScreenRow(c.toRows), " DUV ProBoard File list simulator");
  }
}

TEST_F(ListSimulatorTest, HiddenCountersMoveTheDescriptionToColumn30) {
  ProListColors[8] = 1;
  MakeArea({Line("A.ZIP", "[07] one"), "             +two"});
  Present("A.ZIP");
  ASSERT_FALSE(Run("P"));
  EXPECT_EQ(Row(1), "A A.ZIP        05/04/24  10b one");
  EXPECT_EQ(Row(2), std::string(29, ' ') + "two");
}

TEST_F(ListSimulatorTest, StartsAtTheCurrentEntry) {
  MakeArea({Line("A.ZIP", "first"), Line("B.ZIP", "second"), Line("C.ZIP", "last")});
  for (const char* n : {"A.ZIP", "B.ZIP", "C.ZIP"}) Present(n);
  ASSERT_FALSE(Run("CTRL-END P"));
  EXPECT_EQ(Row(1), "A C.ZIP        05/04/24  10b [00] last");
  EXPECT_EQ(Row(2), "");
  EXPECT_EQ(Row(24), kEnd);
}

TEST_F(ListSimulatorTest, ControlBytesOfADescriptionAreGlyphs) {
  g_settings.FilterANSI = false;
  MakeArea({Line("A.ZIP", "x\x1b[2J\x1b[31mred\x08\x08z")});
  Present("A.ZIP");
  ASSERT_FALSE(Run("P"));
  EXPECT_EQ(Row(1), "A A.ZIP        05/04/24  10b [00] x\x1b[2J\x1b[31mred\x08\x08z");
  EXPECT_EQ(Row(2), "");
  EXPECT_TRUE(sb->tones.empty());
}

TEST_F(ListSimulatorTest, AFullWidthLineTakesOneRow) {
  // A five-character size and a full 45-character piece fill all 80 columns:
  // the line end adds no blank row, and the page still holds 23 rows.
  std::vector<std::string> lines = {Line("WIDE.ZIP", "[01] " + std::string(45, 'w'))};
  for (int i = 1; i <= 23; ++i) lines.push_back(Line("F" + std::to_string(i) + ".ZIP", ""));
  MakeArea(lines);
  Present("WIDE.ZIP", 1040000);
  for (int i = 1; i <= 23; ++i) Present("F" + std::to_string(i) + ".ZIP");
  ASSERT_FALSE(Run("P"));
  EXPECT_EQ(Row(1), "A WIDE.ZIP     05/04/24 1016k [01] " + std::string(45, 'w'));
  EXPECT_EQ(Row(2).substr(0, 7), "B F1.ZI");
  EXPECT_EQ(Row(23).substr(0, 8), "W F22.ZI");
  EXPECT_EQ(Row(24), kMore);
}

TEST_F(ListSimulatorTest, NothingOnAnEmptyArea) {
  MakeArea({});
  ASSERT_FALSE(Run("P"));
  EXPECT_EQ(ScreenText(1, 3, 16), " Empty FILES.BBS");
}

}  // namespace
