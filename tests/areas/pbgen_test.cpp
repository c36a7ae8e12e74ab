// The board builder.
#include "tools/pbgen/pbgen.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(PbGen, RejectsBadDescriptions) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"[area 0]\nname = x\n", "line 1: bad area number"},
      {"[area 1]\n[area 1]\n", "line 2: area defined twice"},
      {"[zone 1]\n", "line 1: expected [area N]"},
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
    std::string error;
    EXPECT_FALSE(pbgen::ParseBoard(c.text, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
  std::string error;
  // Only the refusal of an 80-character name is checked here, not the wording of the error.
  EXPECT_FALSE(pbgen::ParseBoard("[area 1]\nname = " + std::string(80, 'n') + "\n", error));
}

TEST(PbGen, ConfigProHoldsOnlyTheListColours) {
  std::string error;
  auto b = pbgen::ParseBoard("listcolors = 1 2 3 4 5 6 7 8 255 ; trailing comment\n", error);
  ASSERT_TRUE(b) << error;
  std::string pro = pbgen::BuildConfigPro(*b);
  ASSERT_EQ(pro.size(), 2000u);
  // The three slices leave no byte untested: 0 to 1900 are zero, 1901 to 1909 hold the nine
  // colours, and 1910 to 1999 are zero.
  EXPECT_EQ(pro.substr(1901, 9), "\x01\x02\x03\x04\x05\x06\x07\x08\xFF");
  EXPECT_EQ(pro.substr(0, 1901), std::string(1901, '\0'));
  EXPECT_EQ(pro.substr(1910), std::string(90, '\0'));
}

}  // namespace
