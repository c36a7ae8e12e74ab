/*
 * Exercises the DOS-style file layer in plat:: on a scratch directory that TempDrive maps as drive
 * X:. Files are planted through host paths and then listed, read or changed through DOS paths, and
 * the results are often checked on the host side again. The date tests pin the time zone first,
 * because a packed DOS stamp holds local time. The atomic file tests go through Begin, writes,
 * then Commit or Abort, and look at the target after each outcome.
 */
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "platform/dosfs.h"
#include "tests/platform_fs/fs_fixture.h"
#include "tests/support/file_bytes.h"

namespace {

using plat::File;

using Search = TempDrive;

// Three of the files qualify: readme.txt, OK.ZIP and noext. The others have a leading dot, a base
// name over eight characters, two dots, a four-letter extension, a space, a plus sign or a
// trailing dot. Directories are left out even when their names would fit.
TEST_F(Search, ListsOnlyVisibleRegular83FilesUpperCased) {
  Make("area/readme.txt", "12345");
  Make("area/OK.ZIP");
  Make("area/noext");
  Make("area/.hidden");
  Make("area/longfilename.txt");
  Make("area/a.b.c");
  Make("area/toolong.text");
  Make("area/sp ace.txt");
  Make("area/plus+.txt");
  Make("area/trail.");
  MakeDir("area/SUBDIR");
  MakeDir("area/dir.ext");

  struct Case {
    const char* pattern;
    std::vector<std::string> want;  // sorted
  } cases[] = {
      {"*.*", {"NOEXT", "OK.ZIP", "README.TXT"}},
      {"*.zip", {"OK.ZIP"}},
      {"*", {"NOEXT"}},
      {"R?ADME.*", {"README.TXT"}},
      {"READ*.T?T", {"README.TXT"}},
      {"NOEXT.???", {"NOEXT"}},
      {"*.Z", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    std::vector<std::string> got;
    for (const auto& e : plat::FindFiles("X:\\AREA\\", c.pattern)) got.push_back(e.name);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.want);
  }
  auto all = plat::FindFiles("X:\\AREA");
  auto it = std::find_if(all.begin(), all.end(), [](auto& e) { return e.name == "README.TXT"; });
  ASSERT_NE(it, all.end());
  EXPECT_EQ(it->hostName, "readme.txt");
  EXPECT_EQ(it->size, 5);
  EXPECT_EQ(it->dosTime, plat::GetFileDosTime("X:\\AREA\\README.TXT"));
  EXPECT_TRUE(plat::FindFiles("X:\\MISSING").empty());
}

class DosDates : public TempDrive {
 protected:
  // The old value is copied before setenv, which may invalidate the pointer from getenv. The fixed
  // zone rule makes the results independent of the machine, and tzset makes the C library take it
  // up.
  void SetUp() override {
    TempDrive::SetUp();
    const char* tz = std::getenv("TZ");
    if (tz) oldTz_ = tz;
    hadTz_ = tz != nullptr;
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
  }
  void TearDown() override {
    if (hadTz_) setenv("TZ", oldTz_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
    TempDrive::TearDown();
  }
  static std::time_t Local(int y, int mo, int d, int h, int mi, int s) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // -1 lets mktime work out from the zone rule whether summer time applies; 0 would put the July
    // 2023 case off by an hour.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
  }
  // Date in the high half, time in the low half, seconds in steps of two. 2023-07-15 13:45:30
  // gives 43 << 9 | 7 << 5 | 15 = 0x56EF and 13 << 11 | 45 << 5 | 15 = 0x6DAF, so 0x56EF6DAF.
  static uint32_t Packed(int y, int mo, int d, int h, int mi, int s) {
    return static_cast<uint32_t>((y - 1980) << 9 | mo << 5 | d) << 16 |
           static_cast<uint32_t>(h << 11 | mi << 5 | s / 2);
  }
  std::string oldTz_;
  bool hadTz_ = false;
};

TEST_F(DosDates, PackAndUnpackInLocalTime) {
  struct Case {
    int y, mo, d, h, mi, s;
  } cases[] = {
      {2023, 7, 15, 13, 45, 30},  // summer time
      {1999, 12, 31, 23, 59, 58}, {1980, 1, 1, 0, 0, 0}, {2107, 12, 31, 23, 59, 58}, {2024, 2, 29, 6, 7, 8},
  };
  // The seconds in the table are even, since an odd second could not survive the round trip. 1980
  // and 2107 are the ends of the seven-bit year field, 0 and 127.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.y);
    std::time_t t = Local(c.y, c.mo, c.d, c.h, c.mi, c.s);
    uint32_t want = Packed(c.y, c.mo, c.d, c.h, c.mi, c.s);
    EXPECT_EQ(plat::PackDosDateTime(t), want);
    EXPECT_EQ(plat::UnpackDosDateTime(want), t);
  }
  // Two-second steps round down; DOS has nothing before 1980.
  EXPECT_EQ(plat::PackDosDateTime(Local(2001, 5, 6, 7, 8, 9)), Packed(2001, 5, 6, 7, 8, 8));
  EXPECT_EQ(plat::PackDosDateTime(Local(1975, 6, 1, 12, 0, 0)), Packed(1980, 1, 1, 0, 0, 0));
}

TEST_F(DosDates, FileTimeRoundTrip) {
  Make("f.zip");
  uint32_t packed = Packed(1996, 3, 4, 5, 6, 10);
  ASSERT_TRUE(plat::SetFileDosTime("X:\\F.ZIP", packed));
  EXPECT_EQ(plat::GetFileDosTime("X:\\F.ZIP"), packed);
  struct stat st {};
  ASSERT_EQ(stat(Host("f.zip").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, Local(1996, 3, 4, 5, 6, 10));
  EXPECT_FALSE(plat::GetFileDosTime("X:\\NONE.ZIP").has_value());
  EXPECT_FALSE(plat::SetFileDosTime("X:\\NONE.ZIP", packed));
}

TEST(SplitDosText, LineEndsEndOfFileAndLongLines) {
  using namespace std::string_literals;
  // The literals are split after \x1A because a hex escape swallows the hex digits that follow,
  // and C and A are such digits. The s suffix keeps the zero byte, which would otherwise end the
  // string.
  struct Case {
    std::string bytes;
    size_t maxLine;
    std::vector<std::string> want;
  } cases[] = {
      {"", 255, {}},
      {"A\r\nB\r\n", 255, {"A", "B"}},
      {"A\nB", 255, {"A", "B"}},
      {"\r\n\r\n", 255, {"", ""}},
      {"A\r\nB\x1A"
       "C\r\nD\r\n",
       255,
       {"A", "B"}},
      {"\x1A"
       "A\r\n",
       255,
       {}},
      {"A\rB\r\n", 255, {"A\rB"}},  // a lone CR is no line end
      {"A\0B\r\n"s, 255, {"A\0B"s}},
      {std::string(300, 'x') + "\r\nNEXT", 255, {std::string(255, 'x'), "NEXT"}},
      {"ABCDEF\nGH\n", 3, {"ABC", "GH"}},
  };
  // With maxLine 3, ABCDEF is cut to ABC and DEF is dropped, not carried over into a line of its
  // own. A last line without a line end still counts, but a line end at the very end adds no empty
  // line.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(plat::SplitDosText(c.bytes, c.maxLine), c.want);
  }
}

using Files = TempDrive;

TEST_F(Files, OpenModes) {
  File f;
  EXPECT_FALSE(f.Open("X:\\LOG.TXT", File::Mode::Append));  // Append needs the file
  EXPECT_FALSE(f.Open("X:\\LOG.TXT", File::Mode::Read));
  EXPECT_FALSE(f.Open("X:\\NODIR\\LOG.TXT", File::Mode::Create));
  MakeDir("dir");
  EXPECT_FALSE(f.Open("X:\\DIR", File::Mode::Read));

  ASSERT_TRUE(f.Open("X:\\log.txt", File::Mode::Create));
  f.Write("hello ");
  f.Close();
  ASSERT_TRUE(f.Open("X:\\LOG.TXT", File::Mode::Append));
  f.Seek(0);  // appends still go to the end
  f.Write("world");
  f.Close();
  EXPECT_EQ(FileBytes(Host("log.txt")), "hello world");

  ASSERT_TRUE(f.Open("X:\\LOG.TXT", File::Mode::ReadWrite));
  EXPECT_EQ(f.Size(), 11);
  f.Seek(6);
  f.Write("W");
  // The file holds 11 bytes, so from offset 4 only 7 are left of the 16 asked for.
  f.Seek(4);
  char buf[16] = {};
  EXPECT_EQ(f.Read(buf, sizeof buf), 7u);  // short count at the end
  EXPECT_EQ(std::string(buf, 7), "o World");
  f.Close();

  ASSERT_TRUE(f.Open("X:\\LOG.TXT", File::Mode::Create));  // truncates
  EXPECT_EQ(f.Size(), 0);
  File moved = std::move(f);
  EXPECT_FALSE(f.IsOpen());
  EXPECT_TRUE(moved.IsOpen());
  EXPECT_THROW(f.Write("x"), plat::IoError);
}

TEST_F(Files, ReadDosTextFile) {
  Make("t.txt", "one\r\ntwo\ntail\x1Ajunk");
  EXPECT_EQ(plat::ReadDosTextFile("X:\\T.TXT"), (std::vector<std::string>{"one", "two", "tail"}));
  EXPECT_FALSE(plat::ReadDosTextFile("X:\\NONE.TXT").has_value());
}

TEST_F(Files, AtomicCommitReplacesAndKeepsPermissions) {
  std::string host = Make("FILES.BBS", "old\r\n");
  // 0640 differs from the 0644 that a new file gets below, so the check after Commit shows that
  // the mode was taken over from the old file.
  ASSERT_EQ(chmod(host.c_str(), 0640), 0);
  plat::AtomicFile af;
  af.Begin("X:\\files.bbs");
  EXPECT_TRUE(af.Active());
  af.WriteLine("FOO.ZIP  New file");
  std::string big(100000, 'b');  // more than one buffer's worth
  af.Write(big);
  EXPECT_EQ(FileBytes(host), "old\r\n");  // nothing visible before Commit
  af.Commit();
  EXPECT_FALSE(af.Active());
  EXPECT_EQ(FileBytes(host), "FOO.ZIP  New file\r\n" + big);
  struct stat st {};
  ASSERT_EQ(stat(host.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(HiddenCount(root_), 0);

  af.Begin("X:\\NEW.LST");  // a file that did not exist
  af.WriteLine("x");
  af.Commit();
  ASSERT_EQ(stat(Host("NEW.LST").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(Files, AtomicAbortKeepsTheOldFile) {
  std::string host = Make("FILES.BBS", "old");
  {
    plat::AtomicFile af;
    af.Begin("X:\\FILES.BBS");
    af.Write(std::string(100000, 'n'));
  }  // destroyed without Commit
  EXPECT_EQ(FileBytes(host), "old");
  plat::AtomicFile af;
  af.Begin("X:\\FILES.BBS");
  af.Write("new");
  af.Abort();
  EXPECT_FALSE(af.Active());
  EXPECT_THROW(af.Commit(), plat::IoError);
  EXPECT_EQ(FileBytes(host), "old");
  EXPECT_EQ(HiddenCount(root_), 0);
}

TEST_F(Files, AtomicRefusesAReadOnlyFile) {
  std::string host = Make("FILES.BBS", "old");
  ASSERT_EQ(chmod(host.c_str(), 0444), 0);
  plat::AtomicFile af;
  try {
    // Replacing a file by a rename does not look at that file's own mode, so Begin has to refuse
    // by itself, before any data is written.
    af.Begin("X:\\FILES.BBS");
    ADD_FAILURE() << "Begin on a read-only file";
  } catch (const plat::IoError& e) {
    EXPECT_EQ(std::string(e.what()), "Create X:\\FILES.BBS: file is read-only");
  }
  EXPECT_FALSE(af.Active());
  EXPECT_EQ(FileBytes(host), "old");
  EXPECT_EQ(HiddenCount(root_), 0);
}

TEST_F(Files, AtomicFailuresThrowAndLeaveTheOldFile) {
  plat::AtomicFile af;
  EXPECT_THROW(af.Begin("X:\\NODIR\\FILES.BBS"), plat::IoError);
  try {
    af.Begin("q:\\FILES.BBS");
    ADD_FAILURE() << "Begin on an unmapped drive";
  } catch (const plat::IoError& e) {
    EXPECT_EQ(std::string(e.what()), "Create q:\\FILES.BBS: drive not mapped (DUV_DRIVE_Q is not set)");
  }

  // The target is a directory: refused before anything is written.
  std::string dir = MakeDir("AREA");
  Make("AREA/keep.txt");
  EXPECT_THROW(af.Begin("X:\\AREA"), plat::IoError);
  EXPECT_FALSE(af.Active());
  EXPECT_TRUE(std::filesystem::is_directory(dir));
  EXPECT_EQ(HiddenCount(root_), 0);

  // A write refused by the system (file size limit) while the data is flushed.
  std::string host = Make("FILES.BBS", "old");
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Going over the size limit raises SIGXFSZ, which ends the process by default; with the signal
  // ignored, the write fails with an error instead. Only the soft limit is lowered, so it can be
  // raised again afterwards.
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool threw = false;
  try {
    af.Begin("X:\\FILES.BBS");
    af.Write(std::string(200000, 'z'));
    af.Commit();
  } catch (const plat::IoError& e) {
    threw = true;
    EXPECT_EQ(e.op, "Write");
    EXPECT_EQ(e.file, "X:\\FILES.BBS");
    EXPECT_FALSE(e.reason.empty());
    EXPECT_EQ(std::string(e.what()), "Write X:\\FILES.BBS: " + e.reason);
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);
  EXPECT_TRUE(threw);
  af.Abort();
  EXPECT_EQ(FileBytes(host), "old");
  EXPECT_EQ(HiddenCount(root_), 0);
}

}  // namespace
