// The board builder.
#include "tools/pbgen/pbgen.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(PbGen, RejectsBadDescriptions) {
  struct Case {
    std::string text;
    std::string error;
  } cases[] = {
      {"[area 0]\nname = x\n", "line 1: bad area number"},
      {"[area 1]\n[area 1]\n", "line 2: area defined twice"},
      {"[zone 1]\n", "line 1: expected [area N], [user N] or [levels]"},
      {"[user 1]\nname = Ann\n", "line 3: [user 1] has no file"},
      {"[user 1]\nfile = ..\\X.DAT\n", "line 2: file is a plain file name"},
      {"[user 1]\nname = " + std::string(36, 'n') + "\n", "line 2: name too long"},
      {"[user 1]\nlevel = 70000\n", "line 2: bad level"},
      {"[user 1]\n[user 1]\n", "line 2: user defined twice"},
      {"[levels]\nten = Guest\n", "line 2: bad level ten"},
      {"[levels]\n10 = " + std::string(20, 'g') + "\n", "line 2: level ID too long"},
      {"; c\n[area 1\n", "line 2: unclosed section"},
      {"[area 1]\nlevel = 65536\n", "line 2: bad level"},
      {"[area 1]\ngroups = 1 2 3 4 5\n", "line 2: at most four groups"},
      {"[area 1]\ncdrom = maybe\n", "line 2: bad flag for cdrom"},
      {"[area 1]\ncolour = 3\n", "line 2: unknown key colour"},
      {"listcolors = 1 2 3\n", "line 1: listcolors needs nine bytes"},
      {"name = outside\n", "line 1: unknown key name"},
      {"[area 1]\nname\n", "line 2: expected key = value"},
  };
  for (const Case& c : cases) {
    // Declared inside the loop, so a message left by one case cannot satisfy the next.
    std::string error;
    EXPECT_FALSE(pbgen::ParseBoard(c.text, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
  std::string error;
  // 80 characters would fill the area's name field and leave no room for a closing zero.
  EXPECT_FALSE(pbgen::ParseBoard("[area 1]\nname = " + std::string(80, 'n') + "\n", error));
}

TEST(PbGen, ConfigProHoldsOnlyTheListColours) {
  std::string error;
  // Exactly nine values are wanted, so the words after the semicolon must not count as more.
  auto b = pbgen::ParseBoard("listcolors = 1 2 3 4 5 6 7 8 255 ; trailing comment\n", error);
  ASSERT_TRUE(b) << error;
  std::string pro = pbgen::BuildConfigPro(*b);
  ASSERT_EQ(pro.size(), 2000u);
  // The colours take bytes 1901 to 1909. The two checks below cover the 1901 bytes before them and
  // the 90 after, which makes up the 2000.
  EXPECT_EQ(pro.substr(1901, 9), "\x01\x02\x03\x04\x05\x06\x07\x08\xFF");
  EXPECT_EQ(pro.substr(0, 1901), std::string(1901, '\0'));
  EXPECT_EQ(pro.substr(1910), std::string(90, '\0'));
}

TEST(PbGen, UserRecordsAndTheLevelTableAtTheirOffsets) {
  std::string error;
  auto b = pbgen::ParseBoard(
      "[user 2]\nfile = ANN.DAT\nname = Ann Example\nlevel = 20\ncredits = 640\nkbytes = 1200\n"
      "[levels]\n10 = Guest\n20 = Member\n",
      error);
  ASSERT_TRUE(b) << error;
  ASSERT_EQ(b->users.count(2), 1u);
  const std::string rec = pbgen::BuildUserRecord(b->users.at(2));
  // Checked first because substr throws when its offset lies past the end.
  ASSERT_EQ(rec.size(), pbuser::kUserRecordSize);
  // The explicit length keeps the closing zero in the expected text; a plain literal would stop
  // before it.
  EXPECT_EQ(rec.substr(4, 12), std::string("Ann Example\0", 12));
  EXPECT_EQ(rec.substr(96, 2), std::string("\x14\x00", 2));
  // 640 is 0x280, stored low byte first as 80 02 00 00; 1200 below is 0x4B0, so B0 04 00 00.
  EXPECT_EQ(rec.substr(584, 4), std::string("\x80\x02\x00\x00", 4));
  EXPECT_EQ(rec.substr(884, 4), std::string("\xB0\x04\x00\x00", 4));
  const std::string levels = pbgen::BuildLevels(*b);
  ASSERT_EQ(levels.size(), 2 * pbuser::kLevelEntrySize);
  EXPECT_EQ(levels.substr(0, 2), std::string("\x0A\x00", 2));
  EXPECT_EQ(levels.substr(8, 6), std::string("Guest\0", 6));
  // The second entry starts at 28, and its ID again lies 8 bytes in, at 36.
  EXPECT_EQ(levels.substr(28, 2), std::string("\x14\x00", 2));
  EXPECT_EQ(levels.substr(36, 7), std::string("Member\0", 7));
}

}  // namespace
