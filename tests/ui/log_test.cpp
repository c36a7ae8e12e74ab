/*
 * Checks how a log line is built and how it reaches the file named in the settings. FormatLogLine
 * gets fixed times, so whole lines can be compared; WriteLog stamps its lines itself, so there the
 * stamp is checked by its shape or switched off through DateFormat. Each test writes in its own
 * directory.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/settings.h"
#include "duv/ui/log.h"
#include "platform/dosfs.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scoped_settings.h"

namespace fs = std::filesystem;

namespace {

class LogTest : public ::testing::Test {
 protected:
  ScopedSettings settings_;  // default settings for each test
  void SetUp() override {
    // The process id and the test name keep test runs that go on at the same time out of each
    // other's directory.
    dir = fs::temp_directory_path() / ("duv_log_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that broke off before TearDown may have left files under the same name.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  fs::path dir;
};

// std::tm counts years from 1900 and months from 0: December 1998 is stored as 98 and 11.
std::tm When(int year, int month, int day, int h, int m, int s) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = h;
  t.tm_min = m;
  t.tm_sec = s;
  return t;
}

TEST_F(LogTest, LineFollowsDateFormat) {
  struct Case {
    uint8_t format;
    std::tm when;
    const char* line;
  };
  // Format 0 puts the day first, 1 the month and 2 the year; 3 drops the time as well as the date.
  const Case cases[] = {
      {0, When(1998, 12, 21, 2, 15, 7), "21.12.98 02:15:07 DUV  Compiling missing list"},
      {1, When(1998, 12, 21, 2, 15, 7), "12.21.98 02:15:07 DUV  Compiling missing list"},
      {2, When(2005, 3, 4, 23, 59, 9), "05.03.04 23:59:09 DUV  Compiling missing list"},
      {3, When(2005, 3, 4, 23, 59, 9), "DUV  Compiling missing list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.format));
    g_settings.DateFormat = c.format;
    EXPECT_EQ(FormatLogLine("Compiling missing list", c.when), c.line);
  }
}

TEST_F(LogTest, FirstLineCreatesTheFileLaterLinesAppend) {
  const fs::path log = dir / "DUV.LOG";
  g_settings.LogFile = log.string();
  g_settings.DateFormat = 1;
  WriteLog("first");
  WriteLog("second");
  const std::string text = FileBytes(log);
  // "MM.DD.YY HH:MM:SS DUV  first" CR LF, then the second line.
  ASSERT_EQ(text.size(), 2 * 18 + std::string("DUV  first\r\nDUV  second\r\n").size());
  // Each stamp takes 18 characters: 8 for the date, 8 for the time and a blank after each.
  const size_t second = text.find("\r\n") + 2;
  EXPECT_EQ(text.substr(18, second - 18), "DUV  first\r\n");
  EXPECT_EQ(text.substr(second + 18), "DUV  second\r\n");
  const int month = std::stoi(text.substr(0, 2));
  const int day = std::stoi(text.substr(3, 2));
  EXPECT_TRUE(month >= 1 && month <= 12) << text;
  EXPECT_TRUE(day >= 1 && day <= 31) << text;
  EXPECT_EQ(text[2], '.');
  EXPECT_EQ(text[5], '.');
  EXPECT_EQ(text[11], ':');
}

TEST_F(LogTest, ExistingLogKeepsItsLines) {
  const fs::path log = dir / "DUV.LOG";
  // The unnamed stream is closed at the end of this statement, so the old line is in the file
  // before WriteLog opens it.
  std::ofstream(log, std::ios::binary) << "old line\r\n";
  g_settings.LogFile = log.string();
  g_settings.DateFormat = 9;  // no date or time
  WriteLog("new");
  EXPECT_EQ(FileBytes(log), "old line\r\nDUV  new\r\n");
}

TEST_F(LogTest, EmptyLogFileWritesNothing) {
  WriteLog("nothing");  // must neither throw nor create a file
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(LogTest, UnwritableLogIsAnError) {
  // WriteLog creates a missing file but not a missing folder. Both targets here fail for root too,
  // which a read-only file would not.
  g_settings.LogFile = (dir / "missing" / "DUV.LOG").string();
  EXPECT_THROW(WriteLog("x"), plat::IoError);
  g_settings.LogFile = dir.string();  // a directory
  EXPECT_THROW(WriteLog("x"), plat::IoError);
}

}  // namespace
