// ALT-T: the FILES.BBS rewritten in another layout, between all five layouts.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "common/settings.h"
#include "duv/filesbbs/entries.h"
#include "duv/filesbbs/reader.h"
#include "duv/filesbbs/writer.h"
#include "platform/dosfs.h"
#include "tests/editarea/edit_area_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/listing_files.h"

namespace fs = std::filesystem;

namespace {

constexpr uint8_t kAreaDateFormat = 2;  // the fixture's area: DD-MM-YY

bool CarriesSize(FilesBbsLayout l) {
  return l == FilesBbsLayout::FDSE || l == FilesBbsLayout::FSDE || l == FilesBbsLayout::FSE;
}
bool CarriesDate(FilesBbsLayout l) {
  return l == FilesBbsLayout::FDSE || l == FilesBbsLayout::FSDE || l == FilesBbsLayout::FDE;
}

std::unique_ptr<FileEntry> Entry(const char* name, const char* ext, int32_t size, int day, int month,
                                 int year, uint8_t counter, std::vector<std::string> lines) {
  auto e = std::make_unique<FileEntry>();
  e->name = name;
  e->extension = ext;
  e->size = size;
  e->day = static_cast<uint8_t>(day);
  e->month = static_cast<uint8_t>(month);
  e->year = static_cast<uint8_t>(year);
  e->downloadCounter = counter;
  e->lines = std::move(lines);
  return e;
}

// A missing file keeps the size and date a listing of `from` gives it (none
// in FE).
std::unique_ptr<FileEntry> Missing(const std::string& name, FilesBbsLayout from) {
  const bool date = CarriesDate(from);
  return Entry(name.c_str(), "ZIP", CarriesSize(from) ? 777 : 0, date ? 1 : 0, date ? 2 : 0, date ? 3 : 0, 7,
               {"Missing file"});
}

// The area as the directory and the listing describe it: a text entry and
// missing files fill the first page, so the present files are not drawn (and
// so not checked) before the layout change.
EntryList AreaEntries(FilesBbsLayout from) {
  EntryList list;
  auto text = std::make_unique<FileEntry>();
  text->flags = kEntryText;
  text->lines = {"Uploads of the month"};
  list.entries.push_back(std::move(text));
  for (int i = 1; i <= 20; ++i) list.entries.push_back(Missing("FILL" + std::to_string(i), from));
  list.entries.push_back(Entry("A", "ZIP", 1234, 5, 4, 24, 5, {"First file"}));
  list.entries.push_back(Missing("GONE", from));
  list.entries.push_back(Entry("B", "TXT", 99999, 31, 12, 23, 0, {"Second file", "two lines"}));
  return list;
}
constexpr int kLastEntry = 23;

class LayoutChangeTest : public EditAreaTest {
 protected:
  void SetUp() override {
    EditAreaTest::SetUp();
    g_settings.WriteDLCounters = true;
    g_settings.ExtendedDescChar = '+';
    g_settings.CDROMDateSeparator = '-';
  }
  // The listing written in layout `from`, and the two files on the disk.
  void MakeListing(FilesBbsLayout from) {
    MakeArea({});
    listing_ = FormatEntries(AreaEntries(from), 0, kLastEntry, kAreaDateFormat, from,
                             FilesBbsRulesOf(g_settings));
    std::ofstream(ListPath(), std::ios::binary) << listing_;
    AreaFile("A.ZIP", 1234, 2024, 4, 5);
    AreaFile("B.TXT", 99999, 2023, 12, 31);
  }
  std::string listing_;
};

TEST_F(LayoutChangeTest, EveryLayoutToEveryLayout) {
  const char* names[] = {"FE", "FDSE", "FSDE", "FSE", "FDE"};
  for (int from = 0; from < 5; ++from) {
    for (int to = 0; to < 5; ++to) {
      SCOPED_TRACE(std::string(names[from]) + " -> " + names[to]);
      const FilesBbsLayout f = LayoutFromNumber(from), t = LayoutFromNumber(to);
      MakeListing(f);
      ASSERT_EQ(DetectLayoutOfFile(ListPath()), f);
      ASSERT_FALSE(Run("ALT-T " + std::to_string(to + 1)));
      // Present files carry what the directory says, whatever the old layout
      // held; the missing one what the old listing gave it.
      EXPECT_EQ(FilesBbs(), FormatEntries(AreaEntries(f), 0, kLastEntry, kAreaDateFormat, t,
                                          FilesBbsRulesOf(g_settings)));
      EXPECT_EQ(CharAt(80, 1), ' ');  // the area is not marked changed
    }
  }
}

TEST_F(LayoutChangeTest, SameLayoutIsWrittenAndBackedUp) {
  g_settings.BackupFILESBBS = true;
  MakeArea({"A.ZIP        [02]   spaced out"});
  const std::string before = FilesBbs();
  ASSERT_FALSE(Run("ALT-T 1"));
  EXPECT_EQ(FilesBbs(), "A.ZIP        [02] spaced out\r\n");
  EXPECT_EQ(FileBytes(dir / listDir / "FILES.BAK"), before);
}

TEST_F(LayoutChangeTest, EnterAndEscChangeNothing) {
  g_settings.BackupFILESBBS = true;
  MakeArea({"A.ZIP        [02]   spaced out"});
  const std::string before = FilesBbs();
  for (const char* keys : {"ALT-T ESC", "ALT-T ENTER", "ALT-T 6 x ESC"}) {
    ASSERT_FALSE(Run(keys));
    EXPECT_EQ(FilesBbs(), before) << keys;
    EXPECT_FALSE(fs::exists(dir / listDir / "FILES.BAK")) << keys;
    EXPECT_EQ(ScreenText(8, 5, 26), std::string(26, ' ')) << keys;  // the dialog has gone
    for (int row = 5; row <= 14; ++row)                             // and the frame it covered is back
      EXPECT_EQ(CharAt(35, row), 0xB3) << keys << ", row " << row;
  }
}

TEST_F(LayoutChangeTest, FailedWriteKeepsTheOldLayoutAndTheEdits) {
  MakeListing(FilesBbsLayout::FE);
  ASSERT_EQ(chmod(ListPath().c_str(), 0444), 0);
  // The write fails; the area stays open with the change made before it.
  ASSERT_FALSE(Run("CTRL-X ALT-T 2"));
  EXPECT_EQ(FilesBbs(), listing_);
  EXPECT_NE(ScreenRow(25).find("Cannot save"), std::string::npos) << ScreenRow(25);
  EXPECT_EQ(CharAt(80, 1), 0x0F);
  EXPECT_EQ(ScreenText(3, 3, 8), "        ");  // the text entry, cut, is still shown
}

TEST_F(LayoutChangeTest, DialogShowsTheFiveSampleLines) {
  MakeArea({});
  ASSERT_FALSE(Run("ALT-T"));
  EXPECT_EQ(ScreenText(8, 5, 26), "\xDD Change FILES.BBS type to");
  EXPECT_EQ(ScreenRow(7).substr(9, 43),
            "\xDD"
            "1\xDE  DUVDOS10.ZIP [00] Editor for FILES.BBS");
  EXPECT_EQ(ScreenRow(8).substr(9, 38),
            "\xDD"
            "2\xDE  DUVDOS10.ZIP 29-07-97 123834 [00]");
  EXPECT_EQ(ScreenRow(11).substr(9, 28),
            "\xDD"
            "5\xDE  DUVDOS10.ZIP 29-07-97 [");
  EXPECT_EQ(ScreenRow(13).substr(9, 12),
            "\xDD"
            "ESC\xDE  Abort");
  EXPECT_EQ(AttrAt(15, 7), 0x0F);
  EXPECT_EQ(CharAt(8, 14), 0xC0);
}

}  // namespace
