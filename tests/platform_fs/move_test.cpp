// Moving, renaming, erasing and appending: no step may lose a file, whatever
// fails on the way.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/dosfs.h"
#include "platform/dosfs_internal.h"
#include "tests/platform_fs/fs_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/kill_points.h"
#include "tests/support/small_tmpfs.h"

namespace fs = std::filesystem;

namespace {

// Drive X: on the disk, drive Y: on another file system (/dev/shm is a tmpfs).
class Move : public TempDrive {
 protected:
  // mkdtemp fills in the template in place, so it has to be a writable array. TearDown still runs
  // after the skip, with other_ empty, and must not call remove_all then.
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
  // Make for the other file system: returns the host path and overwrites a file that is already
  // there, so a loop can call it again to reset the content.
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
  int flags = 0;
  bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  // The flags are read first so that only the asked bit changes. If that read fails, ok stops the
  // write below; otherwise it would store flags built from 0 and clear the others.
  flags = on ? (flags | flag) : (flags & ~flag);
  ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  close(fd);
  return ok;
}

}  // namespace

TEST_F(Move, SameFileByIdentityNotBySpelling) {
  Make("AREA/ONE.ZIP", "1");
  Make("AREA/TWO.ZIP", "2");
  fs::create_symlink(Host("AREA"), Host("LINK"));
  // TempDrive does not know drive Z:, so this test has to unset the variable itself at the end, or
  // later tests would see the mapping.
  setenv("DUV_DRIVE_Z", root_.c_str(), 1);  // a second drive on the same directory
  EXPECT_TRUE(plat::SameFile("X:\\AREA\\ONE.ZIP", "x:\\area\\one.zip"));
  EXPECT_TRUE(plat::SameFile("X:\\AREA\\ONE.ZIP", "X:\\LINK\\ONE.ZIP"));
  EXPECT_TRUE(plat::SameFile("X:\\AREA\\ONE.ZIP", "Z:\\AREA\\ONE.ZIP"));
  EXPECT_TRUE(plat::SameFile("X:\\AREA", "Z:\\LINK\\"));
  EXPECT_FALSE(plat::SameFile("X:\\AREA\\ONE.ZIP", "X:\\AREA\\TWO.ZIP"));
  // A missing file is the same as nothing, so the answer is false and not an error.
  EXPECT_FALSE(plat::SameFile("X:\\AREA\\ONE.ZIP", "X:\\AREA\\GONE.ZIP"));
  unsetenv("DUV_DRIVE_Z");
}

TEST_F(Move, AcrossFileSystemsKeepsContentAndDate) {
  Make("AREA/ONE.ZIP", std::string(300000, 'a'));
  ASSERT_TRUE(plat::SetFileDosTime("X:\\AREA\\ONE.ZIP", plat::PackDosDateTime(900000000)));
  plat::MoveFileSafely("X:\\AREA\\ONE.ZIP", "Y:\\ONE.ZIP", false);
  EXPECT_FALSE(fs::exists(Host("AREA/ONE.ZIP")));
  EXPECT_EQ(FileBytes(other_ + "/ONE.ZIP"), std::string(300000, 'a'));
  // A copy would normally carry the time at which it was made, so an equal stamp shows that the
  // move put the source's date on the new file.
  EXPECT_EQ(plat::GetFileDosTime("Y:\\ONE.ZIP"), plat::PackDosDateTime(900000000));
  EXPECT_EQ(HiddenCount(other_), 0);
}

TEST_F(Move, AnExistingTargetIsReplacedOnlyWhenAsked) {
  // The X: target can be reached by a rename, the Y: target only by copying and then deleting the
  // source. Both must give the same results. The files are made anew in each pass because a
  // successful move uses up the source.
  for (const char* target : {"X:\\B\\ONE.ZIP", "Y:\\ONE.ZIP"}) {
    SCOPED_TRACE(target);
    Make("A/ONE.ZIP", "new");
    Make("B/ONE.ZIP", "old");
    MakeOther("ONE.ZIP", "old");
    EXPECT_THROW(plat::MoveFileSafely("X:\\A\\ONE.ZIP", target, false), plat::IoError);
    EXPECT_EQ(FileBytes(Host("A/ONE.ZIP")), "new");
    EXPECT_EQ(FileBytes(plat::ResolvePath(target)), "old");
    plat::MoveFileSafely("X:\\A\\ONE.ZIP", target, true);
    EXPECT_FALSE(fs::exists(Host("A/ONE.ZIP")));
    EXPECT_EQ(FileBytes(plat::ResolvePath(target)), "new");
  }
  // A file is never moved onto itself, under any spelling.
  Make("A/ONE.ZIP", "keep");
  // replace is true here, so only the check for the same file can refuse. A copy followed by
  // deleting the source would destroy the only file.
  EXPECT_THROW(plat::MoveFileSafely("X:\\A\\ONE.ZIP", "x:\\a\\one.zip", true), plat::IoError);
  EXPECT_EQ(FileBytes(Host("A/ONE.ZIP")), "keep");
}

TEST_F(Move, AReadOnlySourceIsNeitherMovedNorCopied) {
  for (const char* target : {"X:\\B\\ONE.ZIP", "Y:\\ONE.ZIP"}) {
    SCOPED_TRACE(target);
    Make("A/ONE.ZIP", "new");
    Make("B/ONE.ZIP", "old");
    MakeOther("ONE.ZIP", "old");
    chmod(Host("A/ONE.ZIP").c_str(), 0444);
    // Neither a rename nor a read is stopped by mode 0444 on the source, so the mover has to check
    // for it. With replace set, the existing target cannot be the reason for the refusal.
    EXPECT_THROW(plat::MoveFileSafely("X:\\A\\ONE.ZIP", target, true), plat::IoError);
    EXPECT_EQ(FileBytes(Host("A/ONE.ZIP")), "new");
    EXPECT_EQ(FileBytes(plat::ResolvePath(target)), "old");
    // Make opens the file for writing in the next pass, which a read-only mode would prevent for
    // an ordinary user.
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
  // The two names need different undo steps: ONE.ZIP has replaced an old target that must come
  // back, while TWO.ZIP had none, so its copy must simply disappear.
  for (auto [name, replace] : {std::pair{"ONE.ZIP", true}, std::pair{"TWO.ZIP", false}}) {
    try {
      plat::MoveFileSafely(std::string("X:\\A\\") + name, std::string("Y:\\") + name, replace);
      ADD_FAILURE() << name << " moved";
    } catch (const plat::IoError& e) {
      EXPECT_EQ(e.op, "Delete") << e.what();  // failed after the copy, not before
    }
  }
  // Cleared before the checks and the cleanup, since nothing in the directory can be deleted while
  // the flag is set.
  SetInodeFlag(Host("A"), FS_APPEND_FL, false);
  EXPECT_EQ(FileBytes(Host("A/ONE.ZIP")), "new");
  EXPECT_EQ(FileBytes(other_ + "/ONE.ZIP"), "old");  // the old target is back
  EXPECT_FALSE(fs::exists(other_ + "/TWO.ZIP"));     // the new copy is gone
  EXPECT_EQ(HiddenCount(other_), 0);
}

TEST_F(Move, AFullTargetLeavesSourceAndOldTarget) {
  const std::string fullDir = root_ + "/FULL";
  // The small file system is mounted inside the X: tree, so source and target share a drive letter
  // but not a device, and the move has to copy. 200000 bytes do not fit into 64k, so the copy runs
  // out of space while the old target must stay whole.
  const SmallTmpfs full(fullDir, "64k");
  if (!full.Mounted()) GTEST_SKIP() << "mounting a small tmpfs needs root";
  std::ofstream(fullDir + "/BIG.ZIP", std::ios::binary) << "old";
  Make("A/BIG.ZIP", std::string(200000, 'b'));
  EXPECT_THROW(plat::MoveFileSafely("X:\\A\\BIG.ZIP", "X:\\FULL\\BIG.ZIP", true), plat::IoError);
  EXPECT_EQ(FileBytes(Host("A/BIG.ZIP")), std::string(200000, 'b'));
  EXPECT_EQ(FileBytes(fullDir + "/BIG.ZIP"), "old");
  EXPECT_EQ(HiddenCount(fullDir), 0);
}

TEST_F(Move, RenameAndEraseFollowDos) {
  Make("A/ONE.ZIP", "1");
  Make("A/TWO.ZIP", "2");
  // POSIX rename would silently replace TWO.ZIP. RenamePath returns false instead and leaves both
  // files alone.
  EXPECT_FALSE(plat::RenamePath("X:\\A\\ONE.ZIP", "X:\\A\\TWO.ZIP"));
  EXPECT_EQ(FileBytes(Host("A/TWO.ZIP")), "2");
  EXPECT_TRUE(plat::RenamePath("X:\\A\\ONE.ZIP", "X:\\A\\NEW.ZIP"));
  EXPECT_EQ(FileBytes(Host("A/NEW.ZIP")), "1");

  chmod(Host("A/TWO.ZIP").c_str(), 0444);
  // unlink needs write permission on the directory, not on the file, so the read-only refusal has
  // to be a check of its own.
  EXPECT_FALSE(plat::EraseFile("X:\\A\\TWO.ZIP"));  // read-only
  EXPECT_TRUE(fs::exists(Host("A/TWO.ZIP")));
  EXPECT_TRUE(plat::EraseFile("X:\\A\\NEW.ZIP"));
  EXPECT_FALSE(fs::exists(Host("A/NEW.ZIP")));
  EXPECT_FALSE(plat::EraseFile("X:\\A"));  // never a directory
}

TEST_F(Move, AppendBytesAddsAtTheEndOrOverAnEndMark) {
  Make("FILES.BBS", "ONE\r\n\x1A");
  // The second argument is the offset to write at. ONE, CR and LF take bytes 0 to 4, so 5 is the
  // place of the 0x1A end mark, which the new text overwrites. -1 below means the end of the file.
  plat::AppendBytes("X:\\FILES.BBS", 5, "TWO\r\n");
  EXPECT_EQ(FileBytes(Host("FILES.BBS")), "ONE\r\nTWO\r\n");
  plat::AppendBytes("X:\\FILES.BBS", -1, "3\r\n");
  EXPECT_EQ(FileBytes(Host("FILES.BBS")), "ONE\r\nTWO\r\n3\r\n");
  EXPECT_THROW(plat::AppendBytes("X:\\GONE.BBS", -1, "x"), plat::IoError);
  EXPECT_FALSE(fs::exists(Host("GONE.BBS")));
}

TEST_F(Move, AppendBytesOnAFullDiskPutsTheOldFileBack) {
  const std::string fullDir = root_ + "/FULL";
  const SmallTmpfs full(fullDir, "64k");
  if (!full.Mounted()) GTEST_SKIP() << "mounting a small tmpfs needs root";
  const std::string old = "ONE\r\n\x1A";
  std::ofstream(fullDir + "/FILES.BBS", std::ios::binary) << old;
  // Writing at 5 overwrites the end mark before the space runs out, so cutting the file back to
  // its old length is not enough: the 0x1A has to be restored too.
  EXPECT_THROW(plat::AppendBytes("X:\\FULL\\FILES.BBS", 5, std::string(200000, 'x')), plat::IoError);
  EXPECT_EQ(FileBytes(fullDir + "/FILES.BBS"), old);
}

TEST_F(Move, AnAbortedBatchPutsEveryFileBack) {
  Make("A/ONE.ZIP", "one");
  Make("A/TWO.ZIP", "two");
  Make("B/ONE.ZIP", "old one");
  MakeOther("TWO.ZIP", "old two");
  {
    // Moves in a batch take effect on the target at once but stay reversible. Abort has to undo a
    // rename and a copy here, and in both cases bring back the file that was replaced.
    plat::FileMover mover;
    mover.Move("X:\\A\\ONE.ZIP", "X:\\B\\ONE.ZIP", true);  // a rename over a file
    mover.Move("X:\\A\\TWO.ZIP", "Y:\\TWO.ZIP", true);     // a copy over a file
    EXPECT_TRUE(fs::exists(Host("A/TWO.ZIP")));            // its source waits for Finish
    mover.Abort();
  }
  EXPECT_EQ(FileBytes(Host("A/ONE.ZIP")), "one");
  EXPECT_EQ(FileBytes(Host("A/TWO.ZIP")), "two");
  EXPECT_EQ(FileBytes(Host("B/ONE.ZIP")), "old one");
  EXPECT_EQ(FileBytes(other_ + "/TWO.ZIP"), "old two");
  EXPECT_EQ(HiddenCount(Host("B")) + HiddenCount(other_), 0);

  // Finish ends the batch for good: only now is the source of a copy deleted. An empty result
  // means that nothing went wrong.
  plat::FileMover mover;
  mover.Move("X:\\A\\TWO.ZIP", "Y:\\NEW.ZIP", false);
  EXPECT_TRUE(mover.Finish().empty());
  EXPECT_FALSE(fs::exists(Host("A/TWO.ZIP")));
  EXPECT_EQ(FileBytes(other_ + "/NEW.ZIP"), "two");
}

// Moves and copies between directories held open: the checks of the path
// forms, on the statuses the caller took, within one file system and across.
TEST_F(Move, OpenDirectoriesMoveAndCopyWithTheSameChecks) {
  struct Case {
    const char* what;
    bool copy, targetThere, replace, readOnly;
    bool throws;
    const char* source;  // what the source then holds ("" gone)
    const char* target;  // what the target then holds ("" none)
  } cases[] = {
      {"move to a new name", false, false, false, false, false, "", "new"},
      {"move onto a file not to be replaced", false, true, false, false, true, "new", "old"},
      {"move replacing a file", false, true, true, false, false, "", "new"},
      {"move of a read-only file", false, false, false, true, true, "new", ""},
      {"copy to a new name", true, false, false, false, false, "new", "new"},
      {"copy onto a file not to be replaced", true, true, false, false, true, "new", "old"},
      {"copy replacing a file", true, true, true, false, false, "new", "new"},
  };
  for (const bool across : {false, true}) {
    const std::string targetDir = across ? other_ + "/T" : Host("T");
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (across ? ", across file systems" : ""));
      fs::remove_all(targetDir);
      fs::create_directories(targetDir);
      Make("A/ONE.ZIP", "new");
      chmod(Host("A/ONE.ZIP").c_str(), c.readOnly ? 0444 : 0644);
      // The target is spelled in lower case while the lookup below asks for ONE.ZIP, so Stat must
      // find it ignoring case and hand back the spelling on disk in toName. Without a target, the
      // asked name is used for the new file.
      if (c.targetThere) std::ofstream(targetDir + "/one.zip") << "old";
      plat::DirHandle from, to;
      ASSERT_TRUE(from.Open("X:\\A"));
      ASSERT_TRUE(to.Open(targetDir));
      std::string name, toName;
      const std::optional<plat::FileStatus> source = from.Stat("ONE.ZIP", name);
      const std::optional<plat::FileStatus> target = to.Stat("ONE.ZIP", toName);
      ASSERT_TRUE(source);
      EXPECT_EQ(target.has_value(), c.targetThere);
      if (!target) toName = "ONE.ZIP";
      auto run = [&] {
        if (c.copy) {
          plat::CopyFileIn(from, name, *source, to, toName, target, c.replace);
          return;
        }
        // The mover lives only inside the lambda, so when Move throws it is already destroyed by
        // the time the files and leftovers are checked.
        plat::FileMover mover;
        mover.Move(from, name, *source, to, toName, target, c.replace);
        EXPECT_TRUE(mover.Finish().empty());
      };
      if (c.throws) EXPECT_THROW(run(), plat::IoError);
      else EXPECT_NO_THROW(run());
      EXPECT_EQ(fs::exists(Host("A/ONE.ZIP")) ? FileBytes(Host("A/ONE.ZIP")) : "", c.source);
      EXPECT_EQ(fs::exists(targetDir + "/" + toName) ? FileBytes(targetDir + "/" + toName) : "", c.target);
      EXPECT_EQ(HiddenCount(targetDir) + HiddenCount(Host("A")), 0);
      // What the cache lists follows the change.
      EXPECT_EQ(plat::PathExists("X:\\A\\ONE.ZIP"), *c.source != 0);
      chmod(Host("A/ONE.ZIP").c_str(), 0644);
    }
  }
  // Never onto itself: the same directory under two spellings.
  Make("A/ONE.ZIP", "keep");
  plat::DirHandle from, again;
  ASSERT_TRUE(from.Open("X:\\A"));
  ASSERT_TRUE(again.Open("x:\\a\\"));
  const std::optional<plat::FileStatus> st = from.Stat("one.zip");
  ASSERT_TRUE(st);
  plat::FileMover mover;
  // The two handles were opened under different spellings, so comparing paths as text would miss
  // that they are one directory. With replace set, the existing target is no reason to refuse
  // either.
  EXPECT_THROW(mover.Move(from, "ONE.ZIP", *st, again, "ONE.ZIP", again.Stat("ONE.ZIP"), true),
               plat::IoError);
  EXPECT_THROW(plat::CopyFileIn(from, "ONE.ZIP", *st, again, "ONE.ZIP", again.Stat("ONE.ZIP"), true),
               plat::IoError);
  EXPECT_EQ(FileBytes(Host("A/ONE.ZIP")), "keep");
  // Names that would leave the directory are never found.
  Make("OUT.ZIP", "outside");
  // ../OUT.ZIP does exist on disk, so only a check of the name itself can keep it from being
  // found.
  for (const char* bad : {"../OUT.ZIP", "..", ".", ""}) EXPECT_FALSE(from.Stat(bad)) << bad;
}

// Hook that makes one step fail with the returned error number and lets the others go on with 0.
// EOPNOTSUPP is what a file system without O_TMPFILE support reports, so the mover falls back to
// named temporaries.
int NoUnnamedTemporaries(plat::FsStep step) { return step == plat::FsStep::TmpFile ? EOPNOTSUPP : 0; }

// A move across file systems killed at any step, by SIGKILL or by SIGTERM,
// with or without a file to replace: the file is whole at the source or at
// the target, and once the next move into the directory has run no temporary
// is left. Without unnamed temporaries too (named ones, the signal's cleanup).
TEST_F(Move, KilledMovesAcrossFileSystemsLeaveNoTemporaryAndLoseNoFile) {
  const std::string data(200000, 'd');
  // SIGKILL cannot be caught, so what it leaves behind must be removed by a later run, whereas
  // SIGTERM gives a handler the chance to clean up.
  for (const int sig : {SIGKILL, SIGTERM}) {
    for (const bool replace : {false, true}) {
      for (const bool named : {false, true}) {
        SCOPED_TRACE(std::string(sig == SIGKILL ? "SIGKILL" : "SIGTERM") + (replace ? ", replacing" : "") +
                     (named ? ", named temporaries" : ""));
        auto reset = [&] {
          fs::remove_all(Host("A"));
          fs::remove_all(other_ + "/T");
          fs::create_directories(other_ + "/T");
          Make("A/ONE.ZIP", data);
          if (replace) std::ofstream(other_ + "/T/ONE.ZIP") << "old";
        };
        reset();
        auto body = [&] {
          plat::DirHandle from, to;
          // _exit ends the process at once, without destructors or exit handlers. 3 tells that a
          // directory did not open, 4 that Finish reported a problem.
          if (!from.Open("X:\\A") || !to.Open(other_ + "/T")) _exit(3);
          const std::optional<plat::FileStatus> source = from.Stat("ONE.ZIP");
          const std::optional<plat::FileStatus> target = to.Stat("ONE.ZIP");
          plat::FileMover mover;
          mover.Move(from, "ONE.ZIP", *source, to, "ONE.ZIP", target, replace);
          if (!mover.Finish().empty()) _exit(4);
        };
        const int points = ForEachKillPoint(
            body,
            [&](int n) {
              SCOPED_TRACE("killed at step " + std::to_string(n));
              const bool atSource = fs::exists(Host("A/ONE.ZIP"));
              const std::string there = FileBytes(other_ + "/T/ONE.ZIP");
              // Both halves may hold at once, when the kill comes after the copy is in place but
              // before the source is deleted. With replace set, the target may still hold the old
              // content, and then the source must be whole.
              EXPECT_TRUE((atSource && FileBytes(Host("A/ONE.ZIP")) == data) || there == data);
              // The next run moves another file in: what the killed one left goes.
              plat::detail::SetRunStartForTest(std::time(nullptr) + 2);
              Make("A/TWO.ZIP", "two");
              plat::DirHandle from, to;
              ASSERT_TRUE(from.Open("X:\\A"));
              ASSERT_TRUE(to.Open(other_ + "/T"));
              plat::FileMover mover;
              mover.Move(from, "TWO.ZIP", *from.Stat("TWO.ZIP"), to, "TWO.ZIP", to.Stat("TWO.ZIP"), false);
              EXPECT_TRUE(mover.Finish().empty());
              EXPECT_EQ(HiddenCount(other_ + "/T"), 0);
              EXPECT_EQ(HiddenCount(Host("A")), 0);
              plat::detail::SetRunStartForTest(std::time(nullptr));
              reset();
            },
            sig, named ? NoUnnamedTemporaries : nullptr);
        // Guards against an empty pass: if hardly any steps were reached, the checks above would
        // have run too rarely to prove anything.
        EXPECT_GE(points, 3);
      }
    }
  }
}

// DOS's erase and the file date through a directory held open: as the path
// forms, found ignoring case, a symlink erased itself and never its file.
TEST_F(Move, EraseAndDateInAnOpenDirectory) {
  Make("A/one.zip", "1");
  Make("A/RO.ZIP", "2");
  Make("KEEP.ZIP", "kept");
  MakeDir("A/SUB");
  chmod(Host("A/RO.ZIP").c_str(), 0444);
  fs::create_symlink(Host("KEEP.ZIP"), Host("A/LINK.ZIP"));
  plat::DirHandle dir;
  ASSERT_TRUE(dir.Open("X:\\A"));
  // An even number of seconds, so packing into two-second steps loses nothing.
  const uint32_t stamp = plat::PackDosDateTime(900000000);
  EXPECT_TRUE(dir.SetDosTime("ONE.ZIP", stamp));
  EXPECT_EQ(plat::GetFileDosTime("X:\\A\\ONE.ZIP"), stamp);
  EXPECT_FALSE(dir.SetDosTime("GONE.ZIP", stamp));
  struct Case {
    const char* name;
    int err;
    bool stays;
  } cases[] = {
      {"RO.ZIP", EACCES, true}, {"SUB", EISDIR, true},  {"GONE.ZIP", ENOENT, false},
      {"ONE.ZIP", 0, false},    {"LINK.ZIP", 0, false}, {"../KEEP.ZIP", ENOENT, true},
  };
  // ../KEEP.ZIP reports ENOENT yet stays, because the name is refused while the file behind it
  // exists. The directory gives EISDIR and the read-only file EACCES, each without being touched.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dir.Erase(c.name), c.err);
    // symlink_status looks at the name itself and does not follow a link, so it tells whether
    // LINK.ZIP is gone although KEEP.ZIP remains.
    EXPECT_EQ(fs::exists(fs::symlink_status(Host("A/") + c.name)), c.stays);
  }
  EXPECT_EQ(FileBytes(Host("KEEP.ZIP")), "kept");
  chmod(Host("A/RO.ZIP").c_str(), 0644);
}
