// The sample board as the build makes it: pbgen's FILECFG.PRO and CONFIG.PRO
// read back, and its DUV.CFG loaded by the configuration loader.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "common/settings.h"
#include "common/textutil.h"
#include "duv/areas/area_table.h"
#include "duv/config/config.h"
#include "duv/filesbbs/reader.h"
#include "tests/support/listing_files.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

class SampleBoard : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(fs::path(DUV_SOURCE_DIR) / "examples/board", root_, fs::copy_options::recursive);
    std::string cmd = std::string(PBGEN_EXE) + " " + DUV_SOURCE_DIR + "/examples/board.txt " +
                      (root_ / "PB").string() + " 2>&1";
    ASSERT_EQ(system(cmd.c_str()), 0) << cmd;
    setenv("DUV_DRIVE_C", root_.c_str(), 1);
    saved_ = g_settings;
  }
  void TearDown() override {
    ReleaseAreaTable();
    g_settings = saved_;
    unsetenv("DUV_DRIVE_C");
  }
  TempDir temp_{"sample_board_test"};
  fs::path root_ = temp_.path();
  Settings saved_;
};

TEST_F(SampleBoard, AreasAndListColours) {
  EXPECT_EQ(fs::file_size(root_ / "PB/CONFIG.PRO"), 2000u);
  EXPECT_EQ(fs::file_size(root_ / "PB/FILECFG.PRO"), 9 * kFileCfgRecordSize);
  g_settings.FilterPCB = true;
  ASSERT_TRUE(BuildAreaTable("C:\\PB\\FILECFG.PRO", g_settings));
  ASSERT_EQ(AreaCount(), 7);
  EXPECT_EQ(AreaAt(0).name, "Utilities & Tools");
  EXPECT_EQ(AreaAt(2).recordNumber, 4);  // record 3 is an empty slot
  EXPECT_EQ(AreaAt(2).name, "Games CD-ROM (volume 1)");
  EXPECT_EQ(AreaAt(1).filePath, "C:\\FILES\\PICS");
  auto cd = ReadFileCfgRecord("C:\\PB\\FILECFG.PRO", 4);
  ASSERT_TRUE(cd);
  EXPECT_TRUE(cd->IsCDROM());
  EXPECT_EQ(cd->dateFormat, 2);
  // Every area's FILES.BBS is on the board, except the one of the new area.
  for (const FileCfgRecord& r : ReadAllFileCfgRecords("C:\\PB\\FILECFG.PRO"))
    if (!r.IsEmpty()) {
      EXPECT_EQ(FileExists(r.listPath), r.recordNumber != 8) << r.listPath;
    }
}

TEST_F(SampleBoard, ConfigurationLoads) {
  Settings s;
  std::vector<std::string> lines;
  ASSERT_TRUE(LoadConfig(s, "C:\\DUV\\", "C:\\PB\\", lines));
  EXPECT_TRUE(fs::is_directory(root_ / "DUV/TEMP"));
  EXPECT_EQ(s.DUVPath, "C:\\DUV\\");
  EXPECT_EQ(s.CommaChar, ',');
  EXPECT_EQ(s.AllFilesCount, 2);
  EXPECT_EQ(s.allfiles[0].Tag, 'X');
  EXPECT_EQ(s.NewFilesCount, 1);
  EXPECT_EQ(s.newfiles[0].Tag, 'X');
  EXPECT_EQ(s.FreqListCount, 1);
  EXPECT_EQ(s.freqlists[0].Tag, 'X');
  EXPECT_EQ(s.ArchiverCount, 4);
  EXPECT_EQ(s.HurlWizardCount, 4);
  EXPECT_EQ(s.HighAsciiTable[0x82 - 127], 'e');  // from the board's ASCII.DUV
  EXPECT_EQ(ProListColors[0], 14);
  EXPECT_TRUE(fs::is_regular_file(root_ / "DUV/DUV.BCF"));
}

// Each area shows one FILES.BBS layout, with the files it lists present or
// missing on the disk as its comments say.
TEST_F(SampleBoard, LayoutsAndMissingFiles) {
  struct Case {
    int record;
    FilesBbsLayout layout;
    int fileEntries;
    std::string missing;  // names of the missing files, in list order
  } cases[] = {
      {1, FilesBbsLayout::FE, 8, "PKZ204G.EXE OLDBBS.LST "},
      {2, FilesBbsLayout::FSE, 7, "NOPIC.GIF "},
      {4, FilesBbsLayout::FDSE, 4, "EPICPIN.ZIP INTERPOS.ZIP "},
      {5, FilesBbsLayout::FSDE, 3, "MANUAL.DOC "},
      {6, FilesBbsLayout::FDE, 3, "AT2.ZIP "},
      {7, FilesBbsLayout::FE, 4, "HUGE.ZIP "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    auto area = ReadFileCfgRecord("C:\\PB\\FILECFG.PRO", c.record);
    ASSERT_TRUE(area);
    FilesBbsLayout layout = DetectLayout(*area);
    EXPECT_EQ(layout, c.layout);
    EntryList list;
    ReadFilesBbs(list, area->listPath, area->dateFormat, layout, FilesBbsRulesOf(g_settings));
    int files = 0;
    std::string missing;
    for (int i = 0; i < list.Count(); ++i) {
      if (list[i].IsText()) continue;
      ++files;
      CheckFileStatus(list[i], area->filePath, layout);
      if (list[i].IsMissing()) missing += list[i].FileName() + " ";
    }
    EXPECT_EQ(files, c.fileEntries);
    EXPECT_EQ(missing, c.missing);
  }
}

}  // namespace
