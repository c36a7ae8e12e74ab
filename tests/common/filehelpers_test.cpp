/*
 * Runs the DOS-style file functions on real files. Environment variables map the drive letters C:
 * and D: to two directories below a temporary one, so each test can prepare or inspect files
 * through host paths and call the functions with DOS paths. Several tests set a packed date-time
 * first and compare it afterwards, as copying and moving must preserve it. Some functions report
 * failure by returning false, others by throwing IoError.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/textutil.h"
#include "platform/dosfs.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Drives C: and D: mapped to two fresh directories.
class FileHelpers : public ::testing::Test {
 protected:
  // The variables must be set before any DOS path is used. Q: and the CD-ROM list are cleared so
  // that values from the caller's environment cannot affect the tests.
  void SetUp() override {
    fs::create_directories(root_ / "c");
    fs::create_directories(root_ / "d");
    setenv("DUV_DRIVE_C", (root_ / "c").c_str(), 1);
    setenv("DUV_DRIVE_D", (root_ / "d").c_str(), 1);
    unsetenv("DUV_DRIVE_Q");
    unsetenv("DUV_CDROM_DRIVES");
  }
  // Environment variables belong to the whole process and would leak into later tests. Owner
  // rights are added back so that the temporary directory can be removed.
  void TearDown() override {
    unsetenv("DUV_DRIVE_C");
    unsetenv("DUV_DRIVE_D");
    unsetenv("DUV_CDROM_DRIVES");
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add);
  }
  // Creates missing parent directories and replaces an existing file. The stream is a temporary,
  // so it is closed, and its data written, before the path is returned.
  fs::path Make(const std::string& rel, const std::string& content) {
    fs::path p = root_ / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
    return p;
  }
  // i * 7 alone repeats every 256 bytes, which would make all 16,384-byte blocks identical. Adding
  // i / 251 shifts the pattern, so a block that is repeated or out of order is noticed.
  static std::string Pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + i / 251);
    return s;
  }
  // Noon on the given day, as a packed DOS date-time.
  static uint32_t Dos(int y, int mo, int d, int h = 12, int mi = 0, int s = 0) {
    // Years count from 1980 and seconds are stored in steps of two, so 10 seconds becomes 5. Tests
    // use even seconds, because odd ones would not survive the round trip.
    return static_cast<uint32_t>((y - 1980) << 25 | mo << 21 | d << 16 | h << 11 | mi << 5 | s / 2);
  }
  // Must be declared before root_, which is initialised from it.
  TempDir temp_{"textutil_test"};
  fs::path root_ = temp_.path();
};

TEST_F(FileHelpers, FileExists) {
  Make("c/READ.ME", "x");
  fs::path ro = Make("c/RO.TXT", "x");
  fs::permissions(ro, fs::perms::owner_read);
  fs::create_directories(root_ / "c/SUB");
  EXPECT_TRUE(FileExists("C:\\READ.ME"));
  EXPECT_TRUE(FileExists("c:\\read.me"));  // found ignoring case
  EXPECT_TRUE(FileExists("C:\\RO.TXT"));
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(FileExists("C:\\NOPE.TXT"));
  EXPECT_FALSE(FileExists("C:\\SUB"));
  EXPECT_FALSE(FileExists("Q:\\READ.ME"));  // unmapped drive
}

TEST_F(FileHelpers, CopyCopiesEveryBlockAndTheDate) {
  // Sizes around the 16,384-byte block.
  for (size_t size : {size_t{0}, size_t{1}, size_t{16384}, size_t{16385}, size_t{50000}}) {
    SCOPED_TRACE(size);
    std::string data = Pattern(size);
    Make("c/SRC/big.bin", data);
    ASSERT_TRUE(plat::SetFileDosTime("C:\\SRC\\BIG.BIN", Dos(1997, 7, 29, 13, 45, 10)));
    // Longer than the largest source, so any bytes left over from the old target would show in the
    // comparison.
    Make("d/OLD.BIN", std::string(70000, 'z'));  // overwritten and truncated
    plat::CopyFileSafely("C:\\SRC\\BIG.BIN", "D:\\OLD.BIN", true);
    EXPECT_EQ(FileBytes(root_ / "d/OLD.BIN"), data);
    EXPECT_EQ(plat::GetFileDosTime("D:\\OLD.BIN"), Dos(1997, 7, 29, 13, 45, 10));
    EXPECT_EQ(FileBytes(root_ / "c/SRC/big.bin"), data);
  }
}

// A missing source must not leave an empty target behind.
TEST_F(FileHelpers, CopyFailuresThrowAndKeepData) {
  Make("c/A.TXT", "precious");
  EXPECT_THROW(plat::CopyFileSafely("C:\\MISSING.TXT", "C:\\B.TXT", true), plat::IoError);
  EXPECT_FALSE(fs::exists(root_ / "c/B.TXT"));
  EXPECT_THROW(plat::CopyFileSafely("C:\\A.TXT", "C:\\NODIR\\B.TXT", true), plat::IoError);
  // Copying a file onto itself must not truncate it.
  EXPECT_THROW(plat::CopyFileSafely("C:\\A.TXT", "c:\\a.txt", true), plat::IoError);
  // The two names differ only in case and reach the same file. Opening the target for writing
  // first would have emptied the source.
  EXPECT_EQ(FileBytes(root_ / "c/A.TXT"), "precious");
}

// The first move stays on one drive and the second crosses to another. In both the source must be
// gone and the content intact, and a missing source throws in either case.
TEST_F(FileHelpers, MoveWithinAndAcrossDrives) {
  Make("c/AREA1/ONE.ZIP", "one");
  ASSERT_TRUE(plat::SetFileDosTime("C:\\AREA1\\ONE.ZIP", Dos(1995, 1, 2)));
  fs::create_directories(root_ / "c/AREA2");
  plat::MoveFileSafely("C:\\AREA1\\ONE.ZIP", "c:\\AREA2\\ONE.ZIP", false);
  EXPECT_FALSE(fs::exists(root_ / "c/AREA1/ONE.ZIP"));
  EXPECT_EQ(FileBytes(root_ / "c/AREA2/ONE.ZIP"), "one");

  plat::MoveFileSafely("C:\\AREA2\\ONE.ZIP", "D:\\ONE.ZIP", false);
  EXPECT_FALSE(fs::exists(root_ / "c/AREA2/ONE.ZIP"));
  EXPECT_EQ(FileBytes(root_ / "d/ONE.ZIP"), "one");
  EXPECT_EQ(plat::GetFileDosTime("D:\\ONE.ZIP"), Dos(1995, 1, 2));

  EXPECT_THROW(plat::MoveFileSafely("C:\\GONE.ZIP", "D:\\GONE.ZIP", false), plat::IoError);
  EXPECT_THROW(plat::MoveFileSafely("C:\\GONE.ZIP", "C:\\AREA1\\GONE.ZIP", false), plat::IoError);
}

// An existing parent is no error, but an unmapped drive, an empty path or a file in place of a
// directory is.
TEST_F(FileHelpers, MakeDirPath) {
  EXPECT_TRUE(MakeDirPath("C:\\ONE\\TWO\\THREE"));
  EXPECT_TRUE(fs::is_directory(root_ / "c/ONE/TWO/THREE"));
  EXPECT_TRUE(MakeDirPath("C:\\ONE\\TWO\\FOUR"));  // parent already there
  EXPECT_TRUE(fs::is_directory(root_ / "c/ONE/TWO/FOUR"));
  EXPECT_FALSE(MakeDirPath("Q:\\ONE\\TWO"));
  EXPECT_FALSE(MakeDirPath(""));
  Make("c/FILE", "x");
  EXPECT_FALSE(MakeDirPath("C:\\FILE\\SUB"));  // a file stands in the way
}

TEST_F(FileHelpers, CreateFileWithPath) {
  EXPECT_TRUE(CreateFileWithPath("C:\\NEW\\AREA\\FILES.BBS"));
  EXPECT_TRUE(fs::is_regular_file(root_ / "c/NEW/AREA/FILES.BBS"));
  EXPECT_EQ(fs::file_size(root_ / "c/NEW/AREA/FILES.BBS"), 0u);

  Make("c/OLD/files.bbs", "old content");
  EXPECT_TRUE(CreateFileWithPath("C:\\OLD\\FILES.BBS"));
  EXPECT_EQ(fs::file_size(root_ / "c/OLD/files.bbs"), 0u);  // truncated, same file
  // A single entry shows that the lower-case file was reused and no second one was created beside
  // it under the upper-case name.
  EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "c/OLD"), fs::directory_iterator()), 1);

  EXPECT_TRUE(CreateFileWithPath("C:\\ROOT.TXT"));
  EXPECT_TRUE(fs::is_regular_file(root_ / "c/ROOT.TXT"));
  EXPECT_FALSE(CreateFileWithPath("Q:\\X\\FILES.BBS"));
}

// The arguments are day, month, year. Only the date half of the packed value may change, including
// for a leap day.
TEST_F(FileHelpers, SetFileDateKeepsTheTimeOfDay) {
  Make("c/F.TXT", "x");
  ASSERT_TRUE(plat::SetFileDosTime("C:\\F.TXT", Dos(1999, 12, 31, 15, 30, 24)));
  SetFileDate("C:\\F.TXT", 29, 2, 2004);
  EXPECT_EQ(plat::GetFileDosTime("C:\\F.TXT"), Dos(2004, 2, 29, 15, 30, 24));
  SetFileDate("C:\\F.TXT", 1, 7, 1985);
  EXPECT_EQ(plat::GetFileDosTime("C:\\F.TXT"), Dos(1985, 7, 1, 15, 30, 24));
  EXPECT_THROW(SetFileDate("C:\\NONE.TXT", 1, 1, 2000), plat::IoError);
}

// The list is read at each call: D changes its answer as soon as the variable is set, after the
// loop has already asked about it.
TEST_F(FileHelpers, IsCDROMDrive) {
  for (char c = 'A'; c <= 'Z'; ++c) EXPECT_FALSE(IsCDROMDrive(c)) << c;
  setenv("DUV_CDROM_DRIVES", "D", 1);
  EXPECT_TRUE(IsCDROMDrive('D'));
  EXPECT_TRUE(IsCDROMDrive('d'));
  EXPECT_FALSE(IsCDROMDrive('C'));
  EXPECT_FALSE(IsCDROMDrive('1'));
}

}  // namespace
