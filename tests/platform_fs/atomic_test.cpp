// Crash safety of AtomicFile: what a killed run, a full disk or a failing
// fsync/rename leaves behind, and inputs that are not regular files.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <functional>

#include "platform/dosfs.h"
#include "tests/platform_fs/fs_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/small_tmpfs.h"

namespace {

using Atomic = TempDrive;

// Fault injection: fail the n-th call of one step with an errno.
struct Fault {
  // Hook is static and has no object to read from, so the settings are shared. Two Faults alive at
  // once would overwrite each other, and the first to end would remove the hook for both.
  static inline plat::FsStep step = plat::FsStep::Write;
  static inline int failAt = 0;  // 1-based; 0 never
  static inline int err = 0;
  static inline int seen = 0;
  static int Hook(plat::FsStep s) {
    if (s != step) return 0;
    // Exactly one call fails: with failAt 3, calls 1 and 2 return 0, the third returns err, and
    // the fourth passes again.
    return ++seen == failAt ? err : 0;
  }
  Fault(plat::FsStep s, int n, int e) {
    step = s;
    failAt = n;
    err = e;
    seen = 0;
    plat::SetFsFaultHook(&Hook);
  }
  // The hook outlives the object unless it is removed here, and would then reach into later cases.
  ~Fault() { plat::SetFsFaultHook(nullptr); }
};

// Refusing the unnamed temporary makes AtomicFile fall back to a named one, so both ways can be
// tested on one file system.
int NoTmpFile(plat::FsStep s) { return s == plat::FsStep::TmpFile ? EOPNOTSUPP : 0; }

// Tries a real O_TMPFILE open, since support depends on the file system holding the directory. The
// file has no name, so closing it removes it.
bool TmpFileWorks(const std::string& dir) {
  const int fd = open(dir.c_str(), O_TMPFILE | O_RDWR, 0600);
  if (fd < 0) return false;
  close(fd);
  return true;
}

// Runs body in a child that writes a byte to the pipe when it is ready to be
// killed, then waits; the parent sends sig. Returns the child's wait status.
int KillWhenReady(const std::function<void()>& body, int sig) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    body();
    // _exit skips exit handlers and static destructors, which belong to the parent's test run.
    if (write(fds[1], "r", 1) != 1) _exit(3);
    for (;;) pause();
  }
  // The parent must drop its own write end. Otherwise, if the child died before reporting, the
  // read below would wait for ever instead of seeing end of file.
  close(fds[1]);
  char c = 0;
  const bool ready = read(fds[0], &c, 1) == 1;
  close(fds[0]);
  // A child that never became ready gets SIGKILL, so that waitpid cannot hang on it; the result is
  // then -1 whatever its status.
  kill(pid, ready ? sig : SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  return ready ? status : -1;
}

TEST_F(Atomic, KilledWriterLeavesNoTemporary) {
  const std::string host = Make("ALL.TXT", "old");
  struct Case {
    const char* what;
    plat::FsFaultHook hook;
    int sig;
  };
  const Case cases[] = {
      {"unnamed temporary, SIGKILL", nullptr, SIGKILL},
      {"unnamed temporary, finished, SIGKILL", nullptr, SIGKILL},
      {"named temporary, SIGTERM", &NoTmpFile, SIGTERM},
      {"named temporary, SIGINT", &NoTmpFile, SIGINT},
      {"named temporary, SIGHUP", &NoTmpFile, SIGHUP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.hook && !TmpFileWorks(root_)) {
      std::cerr << "no O_TMPFILE in " << root_ << ": " << c.what << " not run\n";
      continue;
    }
    const bool finish = std::string(c.what).find("finished") != std::string::npos;
    const int status = KillWhenReady(
        [&] {
          plat::SetFsFaultHook(c.hook);
          static plat::AtomicFile af;  // never destroyed: only the kill ends it
          af.Begin("X:\\ALL.TXT");
          af.Write(std::string(300000, 'n'));
          if (finish) af.Finish();  // the complete file under its hidden name
        },
        c.sig);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), c.sig);
    EXPECT_EQ(FileBytes(host), "old");
    // The named temporary of a finished write is a killed run's leftover
    // only the next writer may sweep (SIGKILL cannot be caught).
    if (finish) {
      for (auto& e : std::filesystem::directory_iterator(root_))
        std::filesystem::last_write_time(
            e.path(), std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
      plat::AtomicFile next;
      next.Begin("X:\\ALL.TXT");
      next.Abort();
    }
    EXPECT_EQ(HiddenCount(root_), 0);
  }
}

TEST_F(Atomic, BeginSweepsOnlyItsOwnStaleTemporaries) {
  const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(2);
  auto stale = [&](const std::string& name, bool aged) {
    const std::string p = Make(name, "partial");
    if (aged) std::filesystem::last_write_time(p, old);
    return p;
  };
  const std::string mine = stale(".ALL.TXT.tmpAbC123", true);
  const std::string fresh = stale(".ALL.TXT.tmpZZZ999", false);  // a live run's
  const std::string other = stale(".OVERVIEW.TXT.tmpAbC123", true);
  const std::string longer = stale(".ALL.TXT.tmpAbC1234", true);
  // A writer that still holds its temporary keeps it, however old.
  const std::string held = stale(".ALL.TXT.tmpHeLd00", true);
  const int heldFd = open(held.c_str(), O_RDONLY);
  ASSERT_GE(heldFd, 0);
  ASSERT_EQ(flock(heldFd, LOCK_EX), 0);

  plat::AtomicFile af;
  af.Begin("X:\\ALL.TXT");
  af.WriteLine("new");
  af.Commit();
  close(heldFd);
  EXPECT_FALSE(std::filesystem::exists(mine));
  EXPECT_TRUE(std::filesystem::exists(fresh));
  EXPECT_TRUE(std::filesystem::exists(other));
  EXPECT_TRUE(std::filesystem::exists(longer));
  EXPECT_TRUE(std::filesystem::exists(held));
  EXPECT_EQ(FileBytes(Host("ALL.TXT")), "new\r\n");
}

TEST_F(Atomic, EveryFailingStepKeepsTheOldFileAndLeavesNothing) {
  const std::string host = Make("FILES.BBS", "old contents");
  struct Case {
    const char* what;
    plat::FsStep step;
    int at;
    int err;
    bool named;  // without unnamed temporaries
  };
  std::vector<Case> cases = {
      {"fsync", plat::FsStep::Sync, 1, EIO, false},
      {"link", plat::FsStep::Link, 1, ENOSPC, false},
      {"rename", plat::FsStep::Rename, 1, EIO, false},
      {"rename, named temporary", plat::FsStep::Rename, 1, EXDEV, true},
      {"fsync, named temporary", plat::FsStep::Sync, 1, EIO, true},
  };
  // A disk that fills up at every point of the write.
  for (int n = 1; n <= 5; ++n) cases.push_back({"full disk", plat::FsStep::Write, n, ENOSPC, n % 2 == 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " at call " + std::to_string(c.at));
    Fault fault(c.step, c.at, c.err);
    if (c.named) {
      // Named temporaries: the step fails through the same hook.
      plat::SetFsFaultHook(
          [](plat::FsStep s) { return s == plat::FsStep::TmpFile ? EOPNOTSUPP : Fault::Hook(s); });
    }
    plat::AtomicFile af;
    try {
      af.Begin("X:\\FILES.BBS");
      for (int i = 0; i < 4; ++i) af.Write(std::string(70000, 'a' + i));  // one write per 64 KB
      af.Commit();
      ADD_FAILURE() << "no error";
    } catch (const plat::IoError& e) {
      EXPECT_NE(std::string(e.what()).find("X:\\FILES.BBS"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(af.Active());
    EXPECT_EQ(FileBytes(host), "old contents");
    EXPECT_EQ(HiddenCount(root_), 0);
  }
}

TEST_F(Atomic, CommitTogetherRenamesNothingUnlessAllAreComplete) {
  const std::string list = Make("ALL.TXT", "old list");
  const std::string over = Make("OVERVIEW.TXT", "old overview");
  for (int failing = 1; failing <= 2; ++failing) {
    SCOPED_TRACE(failing);
    Fault fault(plat::FsStep::Sync, failing, ENOSPC);
    plat::AtomicFile a, b;
    a.Begin("X:\\ALL.TXT");
    a.Write("new list");
    b.Begin("X:\\OVERVIEW.TXT");
    b.Write("new overview");
    EXPECT_THROW(plat::CommitTogether({&a, &b}), plat::IoError);
    EXPECT_EQ(FileBytes(list), "old list");
    EXPECT_EQ(FileBytes(over), "old overview");
    EXPECT_EQ(HiddenCount(root_), 0);
  }
  plat::AtomicFile a, b;
  a.Begin("X:\\ALL.TXT");
  a.Write("new list");
  b.Begin("X:\\OVERVIEW.TXT");
  b.Write("new overview");
  a.SetDosTime(plat::PackDosDateTime(946684800));  // 2000-01-01
  plat::CommitTogether({&a, &b});
  EXPECT_EQ(FileBytes(list), "new list");
  EXPECT_EQ(FileBytes(over), "new overview");
  EXPECT_EQ(plat::GetFileDosTime("X:\\ALL.TXT"), plat::PackDosDateTime(946684800));
}

// A real full file system, where the sandbox lets root mount one.
TEST_F(Atomic, SmallTmpfsFullAtManyFillLevels) {
  const std::string mnt = MakeDir("SMALL");
  const SmallTmpfs tmpfs(mnt, "256k");
  if (!tmpfs.Mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
  const std::string old(40000, 'o');
  const std::string host = Make("SMALL/FILES.BBS", old);
  for (int filler = 0; filler <= 200; filler += 20) {
    SCOPED_TRACE(std::to_string(filler) + " KB filled");
    Make("SMALL/FILLER", std::string(static_cast<size_t>(filler) * 1024, 'f'));
    plat::AtomicFile af;
    bool ok = true;
    try {
      af.Begin("X:\\SMALL\\FILES.BBS");
      af.Write(std::string(120000, 'n'));
      af.Commit();
    } catch (const plat::IoError&) {
      ok = false;
    }
    const std::string now = FileBytes(host);
    EXPECT_TRUE(now == old || (ok && now == std::string(120000, 'n'))) << now.size();
    EXPECT_EQ(HiddenCount(mnt), 0);
    if (ok) Make("SMALL/FILES.BBS", old);
  }
}

TEST_F(Atomic, InputsThatAreNotRegularFilesAreRefusedWithoutBlocking) {
  const std::string fifo = Host("FIFO.BBS");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  setenv("DUV_DRIVE_Y", "/dev", 1);
  // A plain blocking open of a FIFO waits for its other end, and reading /dev/zero never reaches
  // an end, so the type has to be checked before any contents are read.
  for (const char* path : {"X:\\FIFO.BBS", "Y:\\ZERO", "Y:\\NULL"}) {
    SCOPED_TRACE(path);
    plat::File f;
    EXPECT_FALSE(f.Open(path, plat::File::Mode::Read));  // returns: no reader needed
    EXPECT_EQ(f.OpenError(), plat::kNotRegularFile);
    EXPECT_EQ(plat::OpenErrorText(f.OpenError()), "not a regular file");
    EXPECT_FALSE(plat::ReadWholeFile(path).has_value());
    EXPECT_FALSE(plat::CanOpenForRead(path));
  }
  plat::File missing;
  EXPECT_FALSE(missing.Open("X:\\NONE.BBS", plat::File::Mode::Read));
  // A missing file keeps its ordinary errno, so callers can tell it from one of the wrong type.
  EXPECT_EQ(missing.OpenError(), ENOENT);
  // Nor is one replaced by a plain file.
  plat::AtomicFile af;
  EXPECT_THROW(af.Begin("X:\\FIFO.BBS"), plat::IoError);
  struct stat st {};
  // lstat looks at the name itself without following links, which shows that the FIFO is still in
  // place.
  ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

}  // namespace
