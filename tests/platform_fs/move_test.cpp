// Moving, renaming, erasing and appending: no step may lose a file, whatever
// fails on the way.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/dosfs.h"
#include "tests/platform_fs/fs_fixture.h"

namespace fs = std::filesystem;

namespace {

// Drive X: on the disk, drive Y: on another file system (/dev/shm is a tmpfs).
class Move : public TempDrive {
 protected:
  // When no second file system is available, other_ stays empty and the test is skipped; TearDown
  // still runs and relies on that.
  void SetUp() override {
    TempDrive::SetUp();
    char tmpl[] = "/dev/shm/dosfs_move_XXXXXX";
    if (!mkdtemp(tmpl)) GTEST_SKIP() << "no /dev/shm to act as a second file system";
    other_ = tmpl;
    setenv("DUV_DRIVE_Y", other_.c_str(), 1);
  }
  void TearDown() override {
    if (!other_.empty()) fs::remove_all(other_);
    TempDrive::TearDown();
  }
  // Overwrites an existing file, so loops can call it again to reset the target.
  std::string MakeOther(const std::string& rel, const std::string& content) {
    fs::path p = fs::path(other_) / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
    return p.string();
  }
  std::string other_;
};

// Sets or clears an inode flag (append-only, ...); false when the file system
// or the user may not.
bool SetInodeFlag(const std::string& path, int flag, bool on) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // The current flags are read first, so that changing one leaves the others as they were. If
  // reading fails, nothing is written back.
  int flags = 0;
  bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? (flags | flag) : (flags & ~flag);
  ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  close(fd);
  return ok;
}

// A tmpfs of a few blocks, mounted for one test (needs root).
struct SmallTmpfs {
  explicit SmallTmpfs(const std::string& at) : path(at) {
    fs::create_directories(path);
    // 64k is far less than the 200000 bytes the tests try to store, yet leaves room for a small
    // old file.
    mounted = mount("tmpfs", path.c_str(), "tmpfs", 0, "size=64k") == 0;
  }
  // A local of this type is destroyed before the fixture, so the mount is gone by the time the
  // temporary directory is.
  ~SmallTmpfs() {
    if (mounted) umount(path.c_str());
  }
  std::string path;
  bool mounted = false;
};

}  // namespace

TEST_F(Move, SameFileByIdentityNotBySpelling) {
  Make("AREA/ONE.ZIP", "1");
  Make("AREA/TWO.ZIP", "2");
  fs::create_symlink(Host("AREA"), Host("LINK"));
  setenv("DUV_DRIVE_Z", root_.c_str(), 1);  // a second drive on the same directory
  EXPECT_TRUE(plat::SameFile("X:\\AREA\\ONE.ZIP", "x:\\area\\one.zip"));
  EXPECT_TRUE(plat::SameFile("X:\\AREA\\ONE.ZIP", "X:\\LINK\\ONE.ZIP"));
  EXPECT_TRUE(plat::SameFile("X:\\AREA\\ONE.ZIP", "Z:\\AREA\\ONE.ZIP"));
  // Directories count as well, here through another drive, a symbolic link and a closing separator
  // at once.
  EXPECT_TRUE(plat::SameFile("X:\\AREA", "Z:\\LINK\\"));
  EXPECT_FALSE(plat::SameFile("X:\\AREA\\ONE.ZIP", "X:\\AREA\\TWO.ZIP"));
  EXPECT_FALSE(plat::SameFile("X:\\AREA\\ONE.ZIP", "X:\\AREA\\GONE.ZIP"));
  // The fixture does not clear drive Z:, so a mapping left here would reach later tests.
  unsetenv("DUV_DRIVE_Z");
}

TEST_F(Move, AcrossFileSystemsKeepsContentAndDate) {
  Make("AREA/ONE.ZIP", std::string(300000, 'a'));
  // An even number of seconds, so the two-second steps lose nothing. Packing the same value on
  // both sides keeps the test independent of the time zone.
  ASSERT_TRUE(plat::SetFileDosTime("X:\\AREA\\ONE.ZIP", plat::PackDosDateTime(900000000)));
  plat::MoveFileSafely("X:\\AREA\\ONE.ZIP", "Y:\\ONE.ZIP", false);
  EXPECT_FALSE(fs::exists(Host("AREA/ONE.ZIP")));
  EXPECT_EQ(Slurp(other_ + "/ONE.ZIP"), std::string(300000, 'a'));
  EXPECT_EQ(plat::GetFileDosTime("Y:\\ONE.ZIP"), plat::PackDosDateTime(900000000));
  EXPECT_EQ(HiddenCount(other_), 0);
}

TEST_F(Move, AnExistingTargetIsReplacedOnlyWhenAsked) {
  // The first target is on the source's file system, where a rename will do; the second is on
  // another, where the bytes must be copied. Both have to behave alike.
  for (const char* target : {"X:\\B\\ONE.ZIP", "Y:\\ONE.ZIP"}) {
    SCOPED_TRACE(target);
    // Set up afresh in each round, because the successful move at the end of a round takes the
    // source away.
    Make("A/ONE.ZIP", "new");
    Make("B/ONE.ZIP", "old");
    MakeOther("ONE.ZIP", "old");
    EXPECT_THROW(plat::MoveFileSafely("X:\\A\\ONE.ZIP", target, false), plat::IoError);
    EXPECT_EQ(Slurp(Host("A/ONE.ZIP")), "new");
    EXPECT_EQ(Slurp(plat::ResolvePath(target)), "old");
    plat::MoveFileSafely("X:\\A\\ONE.ZIP", target, true);
    EXPECT_FALSE(fs::exists(Host("A/ONE.ZIP")));
    EXPECT_EQ(Slurp(plat::ResolvePath(target)), "new");
  }
  // A file is never moved onto itself, under any spelling.
  Make("A/ONE.ZIP", "keep");
  EXPECT_THROW(plat::MoveFileSafely("X:\\A\\ONE.ZIP", "x:\\a\\one.zip", true), plat::IoError);
  EXPECT_EQ(Slurp(Host("A/ONE.ZIP")), "keep");
}

TEST_F(Move, AReadOnlySourceIsNeitherMovedNorCopied) {
  for (const char* target : {"X:\\B\\ONE.ZIP", "Y:\\ONE.ZIP"}) {
    SCOPED_TRACE(target);
    Make("A/ONE.ZIP", "new");
    Make("B/ONE.ZIP", "old");
    MakeOther("ONE.ZIP", "old");
    chmod(Host("A/ONE.ZIP").c_str(), 0444);
    EXPECT_THROW(plat::MoveFileSafely("X:\\A\\ONE.ZIP", target, true), plat::IoError);
    EXPECT_EQ(Slurp(Host("A/ONE.ZIP")), "new");
    EXPECT_EQ(Slurp(plat::ResolvePath(target)), "old");
    // Made writable again so that Make can rewrite the file in the next round without root rights.
    chmod(Host("A/ONE.ZIP").c_str(), 0644);
  }
  EXPECT_EQ(HiddenCount(other_), 0);
}

TEST_F(Move, ASourceThatCannotBeErasedAfterTheCopyTakesTheCopyBack) {
  // An append-only directory lets its files be read but not unlinked, which
  // only shows once the copy is made.
  Make("A/ONE.ZIP", "new");
  Make("A/TWO.ZIP", "two");
  MakeOther("ONE.ZIP", "old");
  if (!SetInodeFlag(Host("A"), FS_APPEND_FL, true)) GTEST_SKIP() << "needs root on ext2/3/4";
  // The two cases need different undoing: ONE.ZIP replaced an old target that must return, while
  // TWO.ZIP had none and its copy must simply vanish.
  for (auto [name, replace] : {std::pair{"ONE.ZIP", true}, std::pair{"TWO.ZIP", false}}) {
    try {
      plat::MoveFileSafely(std::string("X:\\A\\") + name, std::string("Y:\\") + name, replace);
      ADD_FAILURE() << name << " moved";
    } catch (const plat::IoError& e) {
      EXPECT_EQ(e.op, "Delete") << e.what();  // failed after the copy, not before
    }
  }
  // Cleared before the checks, since the flag would also keep the fixture from deleting the
  // directory.
  SetInodeFlag(Host("A"), FS_APPEND_FL, false);
  EXPECT_EQ(Slurp(Host("A/ONE.ZIP")), "new");
  EXPECT_EQ(Slurp(other_ + "/ONE.ZIP"), "old");  // the old target is back
  EXPECT_FALSE(fs::exists(other_ + "/TWO.ZIP"));  // the new copy is gone
  EXPECT_EQ(HiddenCount(other_), 0);
}

TEST_F(Move, AFullTargetLeavesSourceAndOldTarget) {
  // Mounted below the root of X:, so source and target share a drive letter but not a file system.
  SmallTmpfs full(root_ + "/FULL");
  if (!full.mounted) GTEST_SKIP() << "mounting a small tmpfs needs root";
  std::ofstream(full.path + "/BIG.ZIP", std::ios::binary) << "old";
  Make("A/BIG.ZIP", std::string(200000, 'b'));
  EXPECT_THROW(plat::MoveFileSafely("X:\\A\\BIG.ZIP", "X:\\FULL\\BIG.ZIP", true), plat::IoError);
  EXPECT_EQ(Slurp(Host("A/BIG.ZIP")), std::string(200000, 'b'));
  EXPECT_EQ(Slurp(full.path + "/BIG.ZIP"), "old");
  EXPECT_EQ(HiddenCount(full.path), 0);
}

TEST_F(Move, RenameAndEraseFollowDos) {
  Make("A/ONE.ZIP", "1");
  Make("A/TWO.ZIP", "2");
  // POSIX rename would silently replace TWO.ZIP; here the call must report false and leave both
  // files.
  EXPECT_FALSE(plat::RenamePath("X:\\A\\ONE.ZIP", "X:\\A\\TWO.ZIP"));
  EXPECT_EQ(Slurp(Host("A/TWO.ZIP")), "2");
  EXPECT_TRUE(plat::RenamePath("X:\\A\\ONE.ZIP", "X:\\A\\NEW.ZIP"));
  EXPECT_EQ(Slurp(Host("A/NEW.ZIP")), "1");

  chmod(Host("A/TWO.ZIP").c_str(), 0444);
  // On the host, unlink depends on the directory's permissions and would remove a read-only file,
  // so the refusal has to come from EraseFile.
  EXPECT_FALSE(plat::EraseFile("X:\\A\\TWO.ZIP"));  // read-only
  EXPECT_TRUE(fs::exists(Host("A/TWO.ZIP")));
  EXPECT_TRUE(plat::EraseFile("X:\\A\\NEW.ZIP"));
  EXPECT_FALSE(fs::exists(Host("A/NEW.ZIP")));
  EXPECT_FALSE(plat::EraseFile("X:\\A"));  // never a directory
}

TEST_F(Move, AppendBytesAddsAtTheEndOrOverAnEndMark) {
  Make("FILES.BBS", "ONE\r\n\x1A");
  // Offset 5 is where the end mark sits, after the three letters, CR and LF. Writing there
  // replaces it, so the new line does not end up behind a mark where DOS readers stop.
  plat::AppendBytes("X:\\FILES.BBS", 5, "TWO\r\n");
  EXPECT_EQ(Slurp(Host("FILES.BBS")), "ONE\r\nTWO\r\n");
  // -1 means the end of the file, wherever that is; here it is offset 10.
  plat::AppendBytes("X:\\FILES.BBS", -1, "3\r\n");
  EXPECT_EQ(Slurp(Host("FILES.BBS")), "ONE\r\nTWO\r\n3\r\n");
  EXPECT_THROW(plat::AppendBytes("X:\\GONE.BBS", -1, "x"), plat::IoError);
  EXPECT_FALSE(fs::exists(Host("GONE.BBS")));
}

TEST_F(Move, AppendBytesOnAFullDiskPutsTheOldFileBack) {
  SmallTmpfs full(root_ + "/FULL");
  if (!full.mounted) GTEST_SKIP() << "mounting a small tmpfs needs root";
  const std::string old = "ONE\r\n\x1A";
  std::ofstream(full.path + "/FILES.BBS", std::ios::binary) << old;
  // The write starts on top of the end mark, so putting the file back takes more than cutting it
  // to its old length: the overwritten byte must return too.
  EXPECT_THROW(plat::AppendBytes("X:\\FULL\\FILES.BBS", 5, std::string(200000, 'x')),
               plat::IoError);
  EXPECT_EQ(Slurp(full.path + "/FILES.BBS"), old);
}

TEST_F(Move, AnAbortedBatchPutsEveryFileBack) {
  Make("A/ONE.ZIP", "one");
  Make("A/TWO.ZIP", "two");
  Make("B/ONE.ZIP", "old one");
  MakeOther("TWO.ZIP", "old two");
  {
    // A batch works in two phases: Move puts the new files in place, and until Finish everything
    // can still be undone. Abort therefore has to reverse a completed rename as well as a copy,
    // and bring back both replaced targets.
    plat::FileMover mover;
    mover.Move("X:\\A\\ONE.ZIP", "X:\\B\\ONE.ZIP", true);  // a rename over a file
    mover.Move("X:\\A\\TWO.ZIP", "Y:\\TWO.ZIP", true);     // a copy over a file
    EXPECT_TRUE(fs::exists(Host("A/TWO.ZIP")));             // its source waits for Finish
    mover.Abort();
  }
  EXPECT_EQ(Slurp(Host("A/ONE.ZIP")), "one");
  EXPECT_EQ(Slurp(Host("A/TWO.ZIP")), "two");
  EXPECT_EQ(Slurp(Host("B/ONE.ZIP")), "old one");
  EXPECT_EQ(Slurp(other_ + "/TWO.ZIP"), "old two");
  EXPECT_EQ(HiddenCount(Host("B")) + HiddenCount(other_), 0);

  // TWO.ZIP is in its old place after the abort, so it can serve as the source again. This time
  // Finish completes the batch: the list it returns is empty, and the source of the copy is gone.
  plat::FileMover mover;
  mover.Move("X:\\A\\TWO.ZIP", "Y:\\NEW.ZIP", false);
  EXPECT_TRUE(mover.Finish().empty());
  EXPECT_FALSE(fs::exists(Host("A/TWO.ZIP")));
  EXPECT_EQ(Slurp(other_ + "/NEW.ZIP"), "two");
}
