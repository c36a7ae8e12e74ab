#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <thread>
#include <vector>

#include "platform/ascii.h"
#include "platform/dosfs.h"
#include "platform/dosfs_internal.h"
#include "tests/platform_fs/fs_fixture.h"
#include "tests/support/file_bytes.h"

using plat::DosPath;
using plat::ParseDosPath;
using plat::ResolvePath;

namespace {

struct ParseCase {
  const char* text;
  char drive;
  bool host, absolute, trailing;
  std::vector<std::string> parts;
};

TEST(ParseDosPath, SplitsDriveRootAndComponents) {
  const ParseCase cases[] = {
      {"", 0, false, false, false, {}},
      {"C:\\FILES\\UTILS\\", 'C', false, true, true, {"FILES", "UTILS"}},
      {"c:/files/foo.zip", 'C', false, true, false, {"files", "foo.zip"}},
      {"C:", 'C', false, false, false, {}},
      {"C:\\", 'C', false, true, true, {}},
      {"d:NAME.TXT", 'D', false, false, false, {"NAME.TXT"}},
      {"\\FILES\\A.B", 0, false, true, false, {"FILES", "A.B"}},
      {"/srv/bbs/files/", 0, true, true, true, {"srv", "bbs", "files"}},
      {"/srv\\mixed/sep", 0, true, true, false, {"srv", "mixed", "sep"}},
      {"FILES\\\\DOUBLE//X", 0, false, false, false, {"FILES", "DOUBLE", "X"}},
      {"..\\UP\\.\\HERE", 0, false, false, false, {"..", "UP", ".", "HERE"}},
      {"C:\\DIR\\README.", 'C', false, true, false, {"DIR", "README"}},
      {"A..", 0, false, false, false, {"A"}},
      {"1:\\X", 0, false, false, false, {"1:", "X"}},  // not a drive letter
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    DosPath p = ParseDosPath(c.text);
    EXPECT_EQ(p.drive, c.drive);
    EXPECT_EQ(p.host, c.host);
    EXPECT_EQ(p.absolute, c.absolute);
    EXPECT_EQ(p.trailingSeparator, c.trailing);
    EXPECT_EQ(p.parts, c.parts);
  }
}

using Resolver = TempDrive;

TEST_F(Resolver, FindsComponentsIgnoringCaseAndKeepsMissingOnesAsSpelled) {
  std::string zip = Make("files/utils/foo.zip");
  std::string readme = Make("Docs/readme");
  struct Case {
    std::string dos, host;
  } cases[] = {
      {"X:\\FILES\\UTILS\\FOO.ZIP", zip},
      {"x:/Files/Utils/Foo.Zip", zip},
      {"X:\\DOCS\\README.", readme},  // trailing dot: the name without extension
      {"X:\\DOCS\\README", readme},
      {"X:\\FILES\\NEW\\Sub\\A.TXT", Host("files/NEW/Sub/A.TXT")},
      {"X:\\..\\..\\files", Host("files")},  // ".." stops at the drive root
      {"X:\\files\\utils\\..\\..\\DOCS\\.\\README", readme},
      {"X:\\", root_},
      {"X:", root_},
      {zip, zip},  // a host path as it is
      {root_ + "/FILES/UTILS/FOO.ZIP", zip},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dos);
    EXPECT_EQ(ResolvePath(c.dos), c.host);
  }
  EXPECT_TRUE(plat::CanOpenForRead("X:\\DOCS\\README."));
  EXPECT_TRUE(plat::IsDirectory("X:\\FILES\\UTILS\\"));
  EXPECT_FALSE(plat::IsRegularFile("X:\\FILES\\UTILS"));
}

// Run on a directory changed just now (looked up without trusting a listing)
// and on one unchanged for long (answered from the cached listing).
TEST_F(Resolver, CaseVariantsPreferExactSpellingThenByteOrder) {
  const timespec past[2] = {{946684800, 0}, {946684800, 0}};
  for (bool old : {false, true}) {
    SCOPED_TRACE(old ? "old directory" : "new directory");
    std::string dir = MakeDir(old ? "old" : "new");
    std::string dos = old ? "X:\\OLD\\" : "X:\\NEW\\";
    std::string mixed = Make(dir.substr(root_.size() + 1) + "/Foo.txt");
    std::string lower = Make(dir.substr(root_.size() + 1) + "/foo.txt");
    std::string upper = Make(dir.substr(root_.size() + 1) + "/FOO.TXT");
    if (old) {
      ASSERT_EQ(utimensat(AT_FDCWD, dir.c_str(), past, 0), 0);
    }
    struct Case {
      std::string name, host;
    } cases[] = {
        {"foo.txt", lower},
        {"Foo.txt", mixed},
        {"FOO.TXT", upper},
        {"fOO.txt", upper},  // "FOO.TXT" < "Foo.txt" < "foo.txt"
    };
    for (int round = 0; round < 2; ++round) {  // the second round hits the cache
      for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ResolvePath(dos + c.name), c.host);
      }
    }
  }
}

TEST_F(Resolver, UnmappedDriveDoesNotExist) {
  EXPECT_EQ(plat::DriveRoot('Q'), "");
  EXPECT_EQ(ResolvePath("Q:\\FILES\\A.ZIP"), "");
  EXPECT_FALSE(plat::PathExists("Q:\\"));
  plat::File f;
  EXPECT_FALSE(f.Open("Q:\\A.TXT", plat::File::Mode::Create));
  EXPECT_EQ(plat::FreeSpace("Q:"), -1);
  EXPECT_EQ(plat::FreeSpace("Q:\\FILES\\"), -1);
  EXPECT_FALSE(plat::MakeDir("Q:\\NEW"));
  EXPECT_FALSE(plat::ReadWholeFile("Q:\\A.TXT").has_value());
}

TEST_F(Resolver, RootedAndRelativePathsFollowTheCurrentDirectory) {
  std::string a = Make("files/utils/a.txt");
  Make("top.txt");
  ASSERT_TRUE(plat::ChangeDir("X:\\FILES\\UTILS"));
  EXPECT_EQ(ResolvePath("A.TXT"), a);
  EXPECT_EQ(ResolvePath("..\\UTILS\\A.TXT"), a);
  EXPECT_EQ(ResolvePath("..\\..\\..\\..\\TOP.TXT"), Host("top.txt"));  // stops at X:'s root
  EXPECT_EQ(ResolvePath("X:A.TXT"), a);                                // drive-relative, current dir on X:
  EXPECT_EQ(ResolvePath("\\TOP.TXT"), Host("top.txt"));                // root of the current drive
  EXPECT_EQ(plat::GetCurrentDir(), "X:\\files\\utils");

  // Under no mapped drive, "\" is the host root and "X:NAME" is X:'s root.
  ASSERT_EQ(chdir("/"), 0);
  EXPECT_EQ(ResolvePath("\\" + root_.substr(1) + "\\TOP.TXT"), Host("top.txt"));
  EXPECT_EQ(ResolvePath("X:TOP.TXT"), Host("top.txt"));
  EXPECT_EQ(plat::GetCurrentDir(), "/");
}

TEST_F(Resolver, HostToDosPicksTheLongestMapping) {
  MakeDir("files/utils");
  setenv("DUV_DRIVE_Y", Host("files").c_str(), 1);
  EXPECT_EQ(plat::HostToDos(Host("files/utils")), "Y:\\utils");
  EXPECT_EQ(plat::HostToDos(Host("files")), "Y:\\");
  EXPECT_EQ(plat::HostToDos(Host("filesx")), "X:\\filesx");  // not under Y's directory
  EXPECT_EQ(plat::HostToDos("/elsewhere/a"), "/elsewhere/a");
  ASSERT_TRUE(plat::ChangeDir("X:\\FILES\\UTILS"));
  EXPECT_EQ(plat::GetCurrentDir(), "Y:\\utils");
  EXPECT_EQ(ResolvePath("\\A.TXT"), Host("files/A.TXT"));  // current drive is now Y:
}

// The cache must show every change this layer makes, at once.
TEST_F(Resolver, ChangesThroughTheLayerAreSeenImmediately) {
  EXPECT_FALSE(plat::PathExists("X:\\A.TXT"));  // lists the (empty) root
  {
    plat::File f;
    ASSERT_TRUE(f.Open("X:\\a.txt", plat::File::Mode::Create));
  }
  EXPECT_EQ(ResolvePath("X:\\A.TXT"), Host("a.txt"));
  ASSERT_TRUE(plat::RenamePath("X:\\A.TXT", "X:\\b.txt"));
  EXPECT_FALSE(plat::PathExists("X:\\A.TXT"));
  EXPECT_EQ(ResolvePath("X:\\B.TXT"), Host("b.txt"));
  ASSERT_TRUE(plat::MakeDir("X:\\Sub"));
  EXPECT_EQ(ResolvePath("X:\\SUB"), Host("Sub"));
  ASSERT_TRUE(plat::RenamePath("X:\\B.TXT", "X:\\SUB\\c.txt"));
  EXPECT_EQ(ResolvePath("X:\\SUB\\C.TXT"), Host("Sub/c.txt"));
  EXPECT_FALSE(plat::PathExists("X:\\B.TXT"));
  ASSERT_TRUE(plat::DeletePath("X:\\SUB\\C.TXT"));
  EXPECT_FALSE(plat::PathExists("X:\\SUB\\C.TXT"));
  {
    plat::AtomicFile af;
    af.Begin("X:\\SUB\\new.bbs");
    af.Commit();
  }
  EXPECT_EQ(ResolvePath("X:\\SUB\\NEW.BBS"), Host("Sub/new.bbs"));
}

// A directory untouched for long is served from the cache; a child program
// that adds a file changes the directory's times (even when it sets the mtime
// back, the ctime moves), and the next lookup must see the file.
TEST_F(Resolver, OutsideChangesToAnOldDirectoryAreSeen) {
  std::string dir = MakeDir("old");
  const timespec past[2] = {{946684800, 0}, {946684800, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, dir.c_str(), past, 0), 0);
  EXPECT_FALSE(plat::PathExists("X:\\OLD\\NEW.ZIP"));
  EXPECT_FALSE(plat::PathExists("X:\\OLD\\NEW.ZIP"));  // second lookup: cached listing
  std::ofstream(dir + "/new.zip") << "z";
  ASSERT_EQ(utimensat(AT_FDCWD, dir.c_str(), past, 0), 0);  // as an archiver may do
  EXPECT_EQ(ResolvePath("X:\\OLD\\NEW.ZIP"), dir + "/new.zip");
  std::filesystem::remove(dir + "/new.zip");
  EXPECT_FALSE(plat::PathExists("X:\\OLD\\NEW.ZIP"));
}

// The listing cache seen through its seams: a clock it takes as now and a
// count of directory reads. BIG holds many names and, like the drive root, has
// not changed for years, so its listing is trusted.
class ListingCache : public TempDrive {
 protected:
  void SetUp() override {
    TempDrive::SetUp();
    big_ = MakeDir("BIG");
    for (int i = 0; i < 500; ++i) Make("BIG/F" + std::to_string(i) + ".ZIP");
    src_ = MakeDir("SRC");
    SetOld(big_);
    SetOld(root_);
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    now_ = now.tv_sec * 1'000'000'000LL + now.tv_nsec;
    plat::detail::SetNowForTest(now_);  // own changes from here on stay in their racy window
  }
  void TearDown() override {
    plat::detail::SetNowForTest(0);
    plat::detail::CoarseTimesForTest(false);
    TempDrive::TearDown();
  }
  static void SetOld(const std::string& dir) {
    const timespec past[2] = {{946684800, 123}, {946684800, 123}};
    ASSERT_EQ(utimensat(AT_FDCWD, dir.c_str(), past, 0), 0);
  }
  static long Reads() { return plat::detail::DirectoryReadsForTest(); }
  std::string big_, src_;
  int64_t now_ = 0;
};

TEST_F(ListingCache, OwnChangesPatchTheListingInsteadOfReadingItAgain) {
  EXPECT_FALSE(plat::PathExists("X:\\BIG\\NEW0.ZIP"));
  const long reads = Reads();
  for (int i = 0; i < 5; ++i) {
    const std::string name = "NEW" + std::to_string(i) + ".ZIP";
    Make("SRC/" + name);
    plat::MoveFileSafely("X:\\SRC\\" + name, "X:\\BIG\\" + name, false);
    EXPECT_EQ(ResolvePath("X:\\BIG\\new" + std::to_string(i) + ".zip"), big_ + "/" + name);
    EXPECT_FALSE(plat::PathExists("X:\\BIG\\NEW" + std::to_string(i + 1) + ".ZIP"));
  }
  ASSERT_TRUE(plat::RenamePath("X:\\BIG\\NEW0.ZIP", "X:\\BIG\\Renamed.zip"));
  EXPECT_FALSE(plat::PathExists("X:\\BIG\\NEW0.ZIP"));
  EXPECT_EQ(ResolvePath("X:\\BIG\\RENAMED.ZIP"), big_ + "/Renamed.zip");
  ASSERT_TRUE(plat::EraseFile("X:\\BIG\\F7.ZIP"));
  EXPECT_FALSE(plat::PathExists("X:\\BIG\\f7.zip"));
  EXPECT_EQ(ResolvePath("X:\\BIG\\f8.zip"), big_ + "/F8.ZIP");
  EXPECT_EQ(Reads(), reads) << "an own change made the cache list BIG again";

  // Once the racy window of the last change has passed, one read confirms it.
  plat::detail::SetNowForTest(now_ + 1'000'000'000);
  EXPECT_FALSE(plat::PathExists("X:\\BIG\\F7.ZIP"));
  EXPECT_FALSE(plat::PathExists("X:\\BIG\\NEW9.ZIP"));
  EXPECT_EQ(Reads(), reads + 1);
}

// Someone else adds a name between two of our changes. When the times show it,
// the second change drops the listing; when both fall in one clock tick the
// times cannot show it, and it is seen once the racy window has passed.
TEST_F(ListingCache, OutsideChangesBetweenOwnChangesAreSeen) {
  for (bool sameTick : {false, true}) {
    SCOPED_TRACE(sameTick ? "times unchanged" : "times changed");
    const std::string outside = sameTick ? "late.zip" : "early.zip";
    plat::detail::SetNowForTest(now_);
    SetOld(big_);
    EXPECT_FALSE(plat::PathExists("X:\\BIG\\" + outside));
    plat::File f;
    ASSERT_TRUE(f.Open("X:\\BIG\\" + outside + ".1", plat::File::Mode::Create));
    Make("BIG/" + outside);
    if (!sameTick) SetOld(big_);  // as an archiver may set them
    ASSERT_TRUE(f.Open("X:\\BIG\\" + outside + ".2", plat::File::Mode::Create));
    f.Close();
    if (sameTick) plat::detail::SetNowForTest(now_ + 1'000'000'000);
    EXPECT_EQ(ResolvePath("X:\\BIG\\" + outside + ".1"), big_ + "/" + outside + ".1");
    EXPECT_EQ(ResolvePath("X:\\BIG\\" + plat::AsciiUpperCopy(outside)), big_ + "/" + outside);
  }
}

// Whole-second times (FAT): a listing read within 3 s of the directory's mtime
// is read again at each lookup, and an own change drops the listing.
TEST_F(ListingCache, CoarseTimesKeepTheOldRule) {
  const int64_t second = 1'000'000'000;
  const timespec recent[2] = {{static_cast<time_t>(now_ / second - 1), 5},
                              {static_cast<time_t>(now_ / second - 1), 5}};
  for (bool coarse : {false, true}) {
    SCOPED_TRACE(coarse ? "coarse" : "fine");
    plat::detail::CoarseTimesForTest(coarse);
    SetOld(big_);
    EXPECT_FALSE(plat::PathExists("X:\\BIG\\A.ZIP"));
    long reads = Reads();
    ASSERT_TRUE(plat::MakeDir("X:\\BIG\\SUB" + std::to_string(coarse)));
    EXPECT_FALSE(plat::PathExists("X:\\BIG\\B.ZIP"));
    EXPECT_EQ(Reads(), reads + (coarse ? 1 : 0));

    // Changed a second ago, by someone else.
    ASSERT_EQ(utimensat(AT_FDCWD, big_.c_str(), recent, 0), 0);
    reads = Reads();
    EXPECT_FALSE(plat::PathExists("X:\\BIG\\C.ZIP"));
    EXPECT_FALSE(plat::PathExists("X:\\BIG\\D.ZIP"));
    EXPECT_EQ(Reads(), reads + (coarse ? 2 : 1));
  }
}

TEST_F(Resolver, RenameNeverReplacesAnotherFile) {
  Make("a.txt", "A");
  Make("b.txt", "B");
  EXPECT_FALSE(plat::RenamePath("X:\\A.TXT", "X:\\B.TXT"));
  EXPECT_EQ(FileBytes(Host("b.txt")), "B");
  EXPECT_FALSE(plat::RenamePath("X:\\MISSING", "X:\\C.TXT"));
  // The same file in another spelling takes the new spelling.
  ASSERT_TRUE(plat::RenamePath("X:\\a.txt", "X:\\A.TXT"));
  EXPECT_EQ(ResolvePath("X:\\a.txt"), Host("A.TXT"));
  EXPECT_EQ(FileBytes(Host("A.TXT")), "A");
}

TEST_F(Resolver, MakeDirAndDeleteWorkOneLevel) {
  EXPECT_FALSE(plat::MakeDir("X:\\A\\B"));  // parent missing
  ASSERT_TRUE(plat::MakeDir("X:\\A"));
  EXPECT_FALSE(plat::MakeDir("X:\\a"));  // exists, in another spelling
  Make("A/f.txt");
  EXPECT_FALSE(plat::RemoveDir("X:\\A"));   // not empty
  EXPECT_FALSE(plat::DeletePath("X:\\A"));  // a directory is no file
  EXPECT_FALSE(plat::RemoveDir("X:\\A\\F.TXT"));
  ASSERT_TRUE(plat::DeletePath("X:\\A\\F.TXT"));
  EXPECT_FALSE(plat::DeletePath("X:\\A\\F.TXT"));
  EXPECT_FALSE(plat::PathExists("X:\\A\\F.TXT"));
  ASSERT_TRUE(plat::RemoveDir("X:\\a"));
  EXPECT_FALSE(plat::PathExists("X:\\A"));
}

TEST_F(Resolver, FreeSpaceAndCdromDrives) {
  EXPECT_GT(plat::FreeSpace("X:"), 0);
  EXPECT_GT(plat::FreeSpace("X:\\NOT\\YET\\THERE.ZIP"), 0);  // nearest existing parent
  EXPECT_GT(plat::FreeSpace(root_), 0);
  setenv("DUV_DRIVE_Y", Host("gone").c_str(), 1);  // mapped to a missing directory
  EXPECT_EQ(plat::FreeSpace("Y:"), -1);
  EXPECT_FALSE(plat::IsCDROMDrive('X'));
  EXPECT_FALSE(plat::IsCDROMDrive('Q'));
  setenv("DUV_CDROM_DRIVES", "dE", 1);
  EXPECT_TRUE(plat::IsCDROMDrive('D'));
  EXPECT_TRUE(plat::IsCDROMDrive('e'));
  EXPECT_FALSE(plat::IsCDROMDrive('X'));
}

TEST(JoinEntryPath, JoinsSafeNamesAndRefusesEscapes) {
  struct Case {
    const char *dir, *name, *ext;
    std::optional<std::string> want;
  } cases[] = {
      {"C:\\FILES", "FOO", "ZIP", "C:\\FILES\\FOO.ZIP"},
      {"C:\\FILES\\", "README", "", "C:\\FILES\\README"},
      {"C:", "A", "B", "C:A.B"},
      {"/srv/files", "A", "B", "/srv/files/A.B"},
      {"", "A", "B", "A.B"},
      {"C:\\FILES\\", "..", "", std::nullopt},
      {"C:\\FILES\\", ".", "", std::nullopt},
      {"C:\\FILES\\", "", "ZIP", std::nullopt},
      {"C:\\FILES\\", "..\\..\\CONFIG", "SYS", std::nullopt},
      {"C:\\FILES\\", "A/B", "", std::nullopt},
      {"C:\\FILES\\", "C:AUTOEXEC", "BAT", std::nullopt},
      {"C:\\FILES\\", "FOO", "..", std::nullopt},
      {"C:\\FILES\\", "...", "", std::nullopt},  // read as the directory itself
      {"C:\\FILES\\", "FOO", "Z\\P", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "|" + c.ext);
    EXPECT_EQ(plat::JoinEntryPath(c.dir, c.name, c.ext), c.want);
  }
}

}  // namespace

namespace {

// The list compilers resolve names on several threads: the shared listing
// cache gives each the right spelling while another thread drops listings.
TEST_F(Resolver, LookupsFromSeveralThreadsAgree) {
  const timespec past[2] = {{946684800, 0}, {946684800, 0}};
  constexpr int kDirs = 6, kFiles = 40;
  for (int d = 0; d < kDirs; ++d) {
    for (int f = 0; f < kFiles; ++f) Make("D" + std::to_string(d) + "/file" + std::to_string(f) + ".zip");
    ASSERT_EQ(utimensat(AT_FDCWD, Host("D" + std::to_string(d)).c_str(), past, 0), 0);
  }
  std::vector<int> wrong(8, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) {
        const int d = (t + round) % kDirs;
        const std::string dir = "D" + std::to_string(d);
        if (t == 0) plat::MakeDir("X:\\" + dir + "\\SUB" + std::to_string(round));  // drops the listing
        for (int f = 0; f < kFiles; ++f) {
          const std::string name = "FILE" + std::to_string(f) + ".ZIP";
          if (ResolvePath("X:\\" + dir + "\\" + name) != Host(dir + "/file" + std::to_string(f) + ".zip"))
            ++wrong[t];
        }
        if (plat::FindFiles("X:\\" + dir, "*.ZIP").size() != kFiles) ++wrong[t];
      }
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(wrong, std::vector<int>(8, 0));
}

}  // namespace
