// ALT-F: the free space of the drives C: to Z:, and the figures' unit.
#include <sys/statvfs.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/settings.h"
#include "common/textutil.h"
#include "duv/editarea/free_space.h"
#include "tests/editarea/edit_area_fixture.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

int64_t StatvfsFree(const std::string& dir) {
  struct statvfs v {};
  if (statvfs(dir.c_str(), &v) != 0) return -1;
  return static_cast<int64_t>(v.f_bavail) * static_cast<int64_t>(v.f_frsize);
}

class FreeSpaceTest : public EditAreaTest {
 protected:
  void SetUp() override {
    EditAreaTest::SetUp();
    for (char d = 'A'; d <= 'Z'; ++d) {
      const std::string name = std::string("DUV_DRIVE_") + d;
      if (const char* v = std::getenv(name.c_str())) saved_.emplace_back(name, v);
      unsetenv(name.c_str());
    }
    unsetenv("DUV_CDROM_DRIVES");
    g_settings.CommaChar = '.';
  }
  void TearDown() override {
    for (char d = 'A'; d <= 'Z'; ++d) unsetenv((std::string("DUV_DRIVE_") + d).c_str());
    unsetenv("DUV_CDROM_DRIVES");
    for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
    EditAreaTest::TearDown();
  }
  // The text after the key cap of drive d (columns 14 to 39 or 47 to 72).
  static std::string DriveLine(char d) {
    const int i = d - 'C';
    return ScreenText(i < 12 ? 14 : 47, 7 + i % 12, 26);
  }
  static std::string KeyCap(char d) {
    const int i = d - 'C';
    return ScreenText(i < 12 ? 10 : 43, 7 + i % 12, 4);
  }

  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(FreeSpaceTest, MappedUnmappedMissingAndCdRomDrives) {
  MakeArea({"A.ZIP        one"});
  // Drive C: on a quiet file system where there is one (the build disk
  // changes its free space all the time).
  const TempDir quiet(fs::is_directory("/dev/shm") ? "/dev/shm/duv-free" : "duv-free");
  const std::string c = quiet.path().string(), e = (dir / "E").string();
  fs::create_directories(e);
  setenv("DUV_DRIVE_C", c.c_str(), 1);
  setenv("DUV_DRIVE_E", e.c_str(), 1);
  setenv("DUV_DRIVE_F", (dir / "not-there").c_str(), 1);  // mapped to nothing
  setenv("DUV_DRIVE_Z", c.c_str(), 1);
  setenv("DUV_CDROM_DRIVES", "E", 1);

  // Even there the free space moves while other programs (parallel tests) write,
  // so a figure only has to agree with statvfs of the mapped directory to
  // within what they can write meanwhile; its layout must be exact.
  constexpr int64_t kSlack = int64_t{16} << 20;
  ASSERT_FALSE(Run("ALT-F"));
  const int64_t now = StatvfsFree(c);
  ASSERT_GT(now, 0);
  for (char drive : {'C', 'Z'}) {  // Z: is the same directory as C:
    const std::string line = DriveLine(drive);
    const bool inBytes = line.substr(15) == " bytes free";
    ASSERT_TRUE(inBytes || line.substr(15) == " KB free   ") << drive << ": " << line;
    std::string digits;
    for (char ch : line.substr(0, 15))
      if (ch >= '0' && ch <= '9') digits += ch;
    ASSERT_FALSE(digits.empty()) << drive << ": " << line;
    const int64_t shown = std::stoll(digits);
    EXPECT_EQ(line.substr(0, 15), PadLeft(FormatThousands(shown, g_settings.CommaChar), ' ', 15)) << drive;
    EXPECT_LE(std::llabs((inBytes ? shown : shown << 10) - now), kSlack)
        << drive << ": " << line << ", statvfs: " << now;
  }

  EXPECT_EQ(KeyCap('C'),
            "\xDD"
            "C:\xDE");
  EXPECT_EQ(AttrAt(11, 7), 0x70);
  EXPECT_EQ(AttrAt(14, 7), 0x0F);
  EXPECT_EQ(KeyCap('D'),
            "\xDD"
            "D:\xDE");
  EXPECT_EQ(DriveLine('D'), std::string(26, ' '));  // not mapped
  EXPECT_EQ(DriveLine('F'), std::string(26, ' '));  // mapped to a missing directory
  EXPECT_EQ(DriveLine('E'), "         CD-ROM" + std::string(11, ' '));
  EXPECT_EQ(AttrAt(23, 9), 0x09);
  EXPECT_EQ(AttrAt(25, 9), 0x01);
  EXPECT_EQ(KeyCap('O'),
            "\xDD"
            "O:\xDE");
  EXPECT_EQ(ScreenText(8, 5, 12), "\xDD Free space");
  EXPECT_EQ(ScreenRow(25), "ENTER Continue");
}

TEST_F(FreeSpaceTest, EnterOrEscReturnsToTheArea) {
  MakeArea({"A.ZIP        one"});
  for (const char* keys : {"ALT-F ENTER", "ALT-F ESC"}) {
    ASSERT_FALSE(Run(keys));
    EXPECT_EQ(RowName(3), "A") << keys;
    EXPECT_EQ(ScreenText(8, 5, 12), std::string(12, ' ')) << keys;
  }
}

TEST(FreeSpaceFigures, OneUnitThatKeepsEveryDigit) {
  struct Case {
    char comma;
    std::vector<int64_t> bytes;
    std::vector<const char*> texts;
    const char* unit;
  };
  const int64_t kTB = int64_t{1} << 40;
  const Case cases[] = {
      {'.', {1234567890}, {"  1.234.567.890"}, "bytes"},
      {',', {999999999999, -1}, {"999,999,999,999", ""}, "bytes"},
      // A multi-terabyte drive takes every drive of the report to kilobytes.
      {',', {20 * kTB + 5, 4096, -1}, {" 21,474,836,480", "              4", ""}, "KB"},
      {0, {20 * kTB}, {" 21990232555520"}, "bytes"},  // without separators 15 digits fit
      {',', {INT64_MAX}, {"  8,589,934,591"}, "GB"},
  };
  for (const Case& c : cases) {
    g_settings.CommaChar = c.comma;
    const FreeSpaceFigures f = FormatFreeSpace(c.bytes);
    EXPECT_EQ(f.unit, c.unit) << c.bytes[0];
    ASSERT_EQ(f.texts.size(), c.texts.size());
    for (size_t i = 0; i < c.texts.size(); ++i) EXPECT_EQ(f.texts[i], c.texts[i]) << c.bytes[i];
  }
}

}  // namespace
