// The board builder and the sample board it describes.
#include "tools/pbgen/pbgen.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/settings.h"
#include "duv/areas/area_table.h"

namespace fs = std::filesystem;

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
  EXPECT_FALSE(pbgen::ParseBoard("[area 1]\nname = " + std::string(80, 'n') + "\n", error));
}

TEST(PbGen, ConfigProHoldsOnlyTheListColours) {
  std::string error;
  auto b = pbgen::ParseBoard("listcolors = 1 2 3 4 5 6 7 8 255 ; trailing comment\n", error);
  ASSERT_TRUE(b) << error;
  std::string pro = pbgen::BuildConfigPro(*b);
  ASSERT_EQ(pro.size(), 2000u);
  EXPECT_EQ(pro.substr(1901, 9), "\x01\x02\x03\x04\x05\x06\x07\x08\xFF");
  EXPECT_EQ(pro.substr(0, 1901), std::string(1901, '\0'));
  EXPECT_EQ(pro.substr(1910), std::string(90, '\0'));
}

// pbgen run on the sample board's description, read back by the area table.
TEST(PbGen, SampleBoardAreas) {
  char tmpl[] = "/tmp/pbgen_test_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  fs::path dir = tmpl;
  std::string cmd = std::string(PBGEN_EXE) + " " + DUV_SOURCE_DIR + "/examples/board.txt " +
                    dir.string() + " 2>&1";
  ASSERT_EQ(system(cmd.c_str()), 0) << cmd;
  EXPECT_EQ(fs::file_size(dir / "CONFIG.PRO"), 2000u);
  EXPECT_EQ(fs::file_size(dir / "FILECFG.PRO"), 9 * kFileCfgRecordSize);

  Settings saved = g_settings;
  g_settings.FilterPCB = true;
  ASSERT_TRUE(BuildAreaTable((dir / "FILECFG.PRO").string()));
  g_settings = saved;
  ASSERT_EQ(AreaCount(), 7);
  EXPECT_EQ(AreaAt(0).name, "Utilities & Tools");
  EXPECT_EQ(AreaAt(2).recordNumber, 4);  // record 3 is an empty slot
  EXPECT_EQ(AreaAt(2).name, "Games CD-ROM (volume 1)");
  EXPECT_EQ(AreaAt(1).filePath, "C:\\FILES\\PICS");
  auto cd = ReadFileCfgRecord((dir / "FILECFG.PRO").string(), 4);
  ASSERT_TRUE(cd);
  EXPECT_TRUE(cd->IsCDROM());
  EXPECT_EQ(cd->dateFormat, 2);
  EXPECT_EQ(cd->listPath, "C:\\CDROM\\GAMES\\FILES.BBS");
  ReleaseAreaTable();
  fs::remove_all(dir);
}

}  // namespace
