/*
 * Checks how the records of a FILECFG.PRO become the area table, and how the same records are read
 * one by one in full. Records are encoded with pbgen or taken from shared sample files, and a
 * temporary file carries the encoded ones to the readers. The table leaves out empty slots, so an
 * area's index and its record number differ, and the tests check both. The table and g_settings
 * outlive a single test, so the fixture releases the one and restores the other.
 */
#include "duv/areas/area_table.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/settings.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_dir.h"
#include "tools/pbgen/pbgen.h"

namespace fs = std::filesystem;

namespace {

class AreaTable : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = (dir_ / "FILECFG.PRO").string();
    saved_ = g_settings;
    g_settings.FilterPCB = true;
  }
  void TearDown() override {
    ReleaseAreaTable();
    g_settings = saved_;
  }
  // The unnamed stream closes at the end of the statement, so the bytes are in the file before a
  // reader opens it. Opening it truncates, so a loop can write its next case over the last one.
  void Write(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }
  // The list path is joined without a separator, so filePath needs its closing backslash where a
  // test cares about listPath.
  static pbgen::AreaDesc Area(const std::string& name, const std::string& filePath, uint16_t level = 0) {
    pbgen::AreaDesc a;
    a.name = name;
    a.listPath = filePath + "FILES.BBS";
    a.filePath = filePath;
    a.level = level;
    return a;
  }
  TempDir temp_{"area_table_test"};
  // Initialised from temp_, so it must stay declared after it.
  fs::path dir_ = temp_.path();
  std::string path_;
  Settings saved_;
};

TEST_F(AreaTable, EmptySlotsKeepTheirRecordNumbers) {
  pbgen::BoardDesc b;
  b.areas[1] = Area("Utilities", "C:\\FILES\\UTILS\\", 10);
  // The two bytes differ and the top bit is set, so a swapped or sign-extended level would show.
  b.areas[3] = Area("Games", "C:\\FILES\\GAMES", 0xABCD);
  b.areas[6] = Area("Last", "C:\\LAST\\", 5);
  b.records = 7;  // a trailing empty slot too
  Write(pbgen::BuildFileCfg(b));

  ASSERT_TRUE(BuildAreaTable(path_, g_settings));
  // Records 1, 3 and 6 hold areas and become indexes 0, 1 and 2. The assert ends the test before
  // AreaAt is asked for an index that is not there.
  ASSERT_EQ(AreaCount(), 3);
  struct Expect {
    int16_t record;
    const char* name;
    const char* path;
    uint16_t level;
  } expect[] = {{1, "Utilities", "C:\\FILES\\UTILS\\", 10},
                {3, "Games", "C:\\FILES\\GAMES", 0xABCD},
                {6, "Last", "C:\\LAST\\", 5}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(AreaAt(i).recordNumber, expect[i].record);
    EXPECT_EQ(AreaAt(i).name, expect[i].name);
    EXPECT_EQ(AreaAt(i).filePath, expect[i].path);  // backslash or not, as stored
    EXPECT_EQ(AreaAt(i).level, expect[i].level);
    EXPECT_EQ(AreaIndexOfRecord(expect[i].record), i);
  }
  // Record 2 is a gap between areas and 7 the trailing slot: both are in the file, yet neither has
  // an index.
  EXPECT_EQ(AreaIndexOfRecord(2), -1);
  EXPECT_EQ(AreaIndexOfRecord(7), -1);

  // Building again replaces the table; releasing empties it.
  ASSERT_TRUE(BuildAreaTable(path_, g_settings));
  EXPECT_EQ(AreaCount(), 3);
  ReleaseAreaTable();
  EXPECT_EQ(AreaCount(), 0);
}

TEST_F(AreaTable, FindAreaByPathExactFirstThenIgnoringCaseAndOneBackslash) {
  pbgen::BoardDesc b;
  b.areas[1] = Area("Loose", "C:\\Files\\Utils\\");
  // Differs from area 0 only in case and the closing backslash, so C:\FILES\UTILS fits both, and
  // index 1 must win although index 0 comes first.
  b.areas[2] = Area("Exact", "C:\\FILES\\UTILS");
  b.areas[3] = Area("Other", "C:\\FILES\\GAMES\\");
  Write(pbgen::BuildFileCfg(b));
  ASSERT_TRUE(BuildAreaTable(path_, g_settings));
  struct Case {
    const char* path;
    int index;
  } cases[] = {
      {"C:\\FILES\\UTILS", 1},  // the exact spelling wins over an earlier loose one
      {"C:\\Files\\Utils\\", 0}, {"C:\\files\\utils\\", 0},     // no exact one: the first loose match
      {"C:\\FILES\\GAMES", 2},   {"C:\\FILES\\GAMES\\\\", -1},  // one backslash only
      {"C:\\FILES", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(FindAreaByPath(c.path), c.index) << c.path;
}

TEST_F(AreaTable, FilesWithoutAreas) {
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"0 bytes", ""},
      {"only empty slots", std::string(3 * kFileCfgRecordSize, '\0')},
      {"shorter than one record", pbgen::EncodeAreaRecord(Area("Cut", "C:\\")).substr(0, 265)},
  };
  for (const Case& c : cases) {
    Write(c.bytes);
    // A build that finds no area returns false and leaves the table empty, whether the file has no
    // whole record or only empty ones.
    EXPECT_FALSE(BuildAreaTable(path_, g_settings)) << c.what;
    EXPECT_EQ(AreaCount(), 0) << c.what;
  }
  // For a missing file each reader has its own empty result: false, no record, an empty vector.
  EXPECT_FALSE(BuildAreaTable((dir_ / "MISSING.PRO").string(), g_settings));
  EXPECT_FALSE(ReadFileCfgRecord((dir_ / "MISSING.PRO").string(), 1));
  EXPECT_TRUE(ReadAllFileCfgRecords((dir_ / "MISSING.PRO").string()).empty());
}

TEST_F(AreaTable, TruncatedLastRecordIsIgnored) {
  std::string bytes = pbgen::EncodeAreaRecord(Area("One", "C:\\ONE\\")) +
                      std::string(kFileCfgRecordSize, '\0') +
                      pbgen::EncodeAreaRecord(Area("Three", "C:\\THREE\\"));
  bytes += pbgen::EncodeAreaRecord(Area("Partial", "C:\\P\\")).substr(0, 200);
  Write(bytes);
  ASSERT_TRUE(BuildAreaTable(path_, g_settings));
  ASSERT_EQ(AreaCount(), 2);
  EXPECT_EQ(AreaAt(1).name, "Three");
  EXPECT_EQ(AreaAt(1).recordNumber, 3);
  EXPECT_TRUE(ReadFileCfgRecord(path_, 3));
  // Record 4 is there only in part, and record numbers start at 1, so 0 names nothing.
  EXPECT_FALSE(ReadFileCfgRecord(path_, 4));
  EXPECT_FALSE(ReadFileCfgRecord(path_, 0));
  // This reader keeps the empty slot, hence 3 records here against 2 areas in the table.
  EXPECT_EQ(ReadAllFileCfgRecords(path_).size(), 3u);
}

// A board of more records than one read takes: every record in order across
// the reads, the record cut at the end left out, empty slots counted.
TEST_F(AreaTable, ManyRecordsAcrossReads) {
  std::string bytes;
  const int records = 700;
  // Records 7, 14 and so on up to 700 are zero-filled: 100 empty slots, which leaves 600 areas.
  for (int n = 1; n <= records; ++n)
    bytes += n % 7 == 0 ? std::string(kFileCfgRecordSize, '\0')
                        : pbgen::EncodeAreaRecord(
                              Area("Area " + std::to_string(n), "C:\\A" + std::to_string(n) + "\\"));
  bytes += pbgen::EncodeAreaRecord(Area("Partial", "C:\\P\\")).substr(0, 100);
  Write(bytes);
  ASSERT_TRUE(BuildAreaTable(path_, g_settings));
  ASSERT_EQ(AreaCount(), records - records / 7);
  for (int i = 0; i < AreaCount(); ++i) {
    // Six areas stand between two empty slots, so i / 6 counts the slots passed: index 5 is record
    // 6, index 6 is 6 + 1 + 1 = 8, and the last index, 599, is 699.
    const int n = i + 1 + i / 6;  // every 7th record is empty
    ASSERT_EQ(AreaAt(i).recordNumber, n) << i;
    ASSERT_EQ(AreaAt(i).name, "Area " + std::to_string(n)) << i;
  }
  EXPECT_EQ(ReadAllFileCfgRecords(path_).size(), static_cast<size_t>(records));
}

TEST_F(AreaTable, ColourCodesLeaveTheNameButNotTheFullRecord) {
  struct Case {
    bool filterPcb;
    std::string stored, shown;
  } cases[] = {
      {true, "@X0EUtilities @X07& Tools", "Utilities & Tools"},
      {true, "@X1FNew @XZZuploads", "New @XZZuploads"},
      {true, "Caf\x82 \x1b[1mbar", "Caf\x82 \x1b[1mbar"},  // no high-ASCII or ANSI cleanup by PCB
      {false, "@X0EUtilities", "Utilities"},               // stripped even with FilterPCB off
  };
  // The code @X0E goes as a whole because two hex digits follow the @X; @XZZ stays because Z is
  // not one.
  for (const Case& c : cases) {
    g_settings.FilterPCB = c.filterPcb;
    // Off, so that the ANSI filter has no part in what happens to the escape sequence of the third
    // case.
    g_settings.FilterANSI = false;
    pbgen::BoardDesc b;
    b.areas[1] = Area(c.stored, "C:\\U\\");
    Write(pbgen::BuildFileCfg(b));
    ASSERT_TRUE(BuildAreaTable(path_, g_settings));
    EXPECT_EQ(AreaAt(0).name, c.shown);
    auto full = ReadFileCfgRecord(path_, 1);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->name, c.stored);
  }
}

TEST_F(AreaTable, FullRecordFieldsAtTheirOffsets) {
  pbgen::BoardDesc b;
  // 79 characters and the closing zero exactly fill the 80-byte field.
  pbgen::AreaDesc a = Area(std::string(79, 'N'), "D:\\CD\\GAMES\\", 0x1234);
  a.listPath = "C:\\PB\\LISTS\\" + std::string(67, 'L');  // 79 characters
  a.copyLocal = 1;
  a.groups = {3, 0, 250, 7};
  a.allGroups = 1;
  a.dateFormat = 2;
  b.areas[2] = a;
  Write(pbgen::BuildFileCfg(b));

  auto r = ReadFileCfgRecord(path_, 2);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->recordNumber, 2);
  EXPECT_EQ(r->name, a.name);
  EXPECT_EQ(r->listPath, a.listPath);
  EXPECT_EQ(r->filePath, "D:\\CD\\GAMES\\");
  EXPECT_EQ(r->level, 0x1234);
  EXPECT_TRUE(r->IsCDROM());
  EXPECT_EQ(r->groups, (std::array<uint8_t, 4>{3, 0, 250, 7}));
  EXPECT_EQ(r->allGroups, 1);
  EXPECT_EQ(r->dateFormat, 2);

  // Only area 2 was described, so the builder has to write an empty record 1 to keep its number.
  auto empty = ReadFileCfgRecord(path_, 1);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->IsEmpty());
  EXPECT_FALSE(empty->IsCDROM());

  // Bytes DUV does not read carry no meaning, and a text filling its whole
  // field has no zero after it.
  std::string raw(kFileCfgRecordSize, '\xEE');
  // The zero ends the text; the 0xEE bytes left behind it in the field must not reach listPath.
  raw.replace(80, 4, std::string("A:\\\0", 4));
  raw.replace(160, 2, std::string("\\\0", 2));
  // Low byte first: 1 then 0 is level 1, where the other order would give 256.
  raw[240] = 1;
  raw[241] = 0;
  FileCfgRecord d = DecodeFileCfgRecord(raw, 9);
  EXPECT_EQ(d.name, std::string(80, '\xEE'));
  EXPECT_EQ(d.listPath, "A:\\");
  EXPECT_EQ(d.filePath, "\\");
  EXPECT_EQ(d.level, 1);
  EXPECT_EQ(d.copyLocal, 0xEE);
  EXPECT_EQ(d.recordNumber, 9);
  // The 100 bytes end inside the list path field, after its zero at offset 83. The file path at
  // 160 and the level at 240 lie beyond them and come out as empty and 0.
  FileCfgRecord cut = DecodeFileCfgRecord(raw.substr(0, 100), 1);
  EXPECT_EQ(cut.listPath, "A:\\");
  EXPECT_EQ(cut.filePath, "");
  EXPECT_EQ(cut.level, 0);
}

TEST_F(AreaTable, RealProBoardFiles) {
  SKIP_WITHOUT_SHARED_DATA("proboard/FILECFG-telegrafix.PRO");
  SKIP_WITHOUT_SHARED_DATA("proboard/FILECFG-example.PRO");
  const std::string data = SharedDataPath("proboard") + "/";
  ASSERT_TRUE(BuildAreaTable(data + "FILECFG-telegrafix.PRO", g_settings));
  ASSERT_EQ(AreaCount(), 16);  // record 1 is all zeros
  EXPECT_EQ(AreaAt(0).recordNumber, 2);
  EXPECT_EQ(AreaAt(0).name, "ARCHIVER");
  EXPECT_EQ(AreaAt(0).filePath, "J:\\PROBOARD\\FILES\\ARCHIVER");
  // Only record 1 is empty, so index i is record i + 2.
  EXPECT_EQ(AreaAt(15).recordNumber, 17);
  EXPECT_EQ(AreaAt(15).name, "UPLOADS");

  // Read straight from the second file, without building a table from it.
  auto r = ReadFileCfgRecord(data + "FILECFG-example.PRO", 1);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->name, "Example File Area");
  EXPECT_EQ(r->listPath, "C:\\PB\\FILES\\EXAMPLE\\FILES.BBS");
  EXPECT_EQ(r->filePath, "C:\\PB\\FILES\\EXAMPLE\\");
  EXPECT_EQ(r->level, 10);
}

}  // namespace
