// Moving, renaming and erasing the sysop's files so that no step can lose one:
// identity by device and inode, renames that never replace, and the verified
// copy across file systems.
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <optional>
#include <cerrno>
#include <random>
#include <string>
#include <vector>

#include "platform/dosfs.h"
#include "platform/dosfs_internal.h"

namespace plat {
namespace {

[[noreturn]] void Fail(const char* op, std::string_view file, std::string reason) {
  throw IoError(op, std::string(file), std::move(reason));
}

std::string BaseName(const std::string& host) { return host.substr(host.rfind('/') + 1); }

// DOS's read-only attribute is a file without any write permission; a file
// we may not write to counts too.
bool IsReadOnlyFile(const std::string& host, const struct stat& st) {
  return (st.st_mode & 0222) == 0 || access(host.c_str(), W_OK) != 0;
}

void SyncDirectory(const std::string& hostDir) {
  int dfd = ::open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    ::close(dfd);
  }
}

// A fresh name beside target: ".NAME.<tag>XXXXXX", not taken at the moment.
std::string SiblingName(const std::string& target, const char* tag) {
  static std::mt19937 rng{std::random_device{}()};
  const std::string dir = detail::HostParent(target);
  for (;;) {
    std::string name = (dir == "/" ? "" : dir) + "/." + BaseName(target) + "." + tag;
    for (int i = 0; i < 6; ++i) name += "abcdefghijklmnopqrstuvwxyz0123456789"[rng() % 36];
    struct stat st {};
    if (lstat(name.c_str(), &st) != 0 && errno == ENOENT) return name;
  }
}

// Copies the open source into the directory dirFd (host path dirHost) as
// name. The data goes to an unnamed temporary (O_TMPFILE) that gets its name
// only when it is complete, so a run killed on the way leaves nothing; where
// the file system has none, to a hidden ".NAME.tmpXXXXXX" that the signal
// cleanup removes and the next move into the directory sweeps. The copy is
// checked against the source's size and gets its date and mode. An existing
// name is replaced only when replace is set, and only by a rename.
void CopyIntoDir(int in, const struct stat& src, int dirFd, const std::string& dirHost,
                 const std::string& name, bool replace, bool sync, std::string_view dosSource,
                 std::string_view dosTarget) {
  const std::string prefix = (dirHost == "/" ? "" : dirHost) + "/." + name + ".tmp";
  std::string temp;  // the named temporary, when there is one
  int slot = -1;
  int err = detail::Injected(FsStep::TmpFile);
  int out = -1;
  if (err == 0) {
    out = ::openat(dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    err = out < 0 ? errno : 0;
  }
  if (out < 0) {
    if (err == ENOENT || err == ENOTDIR || err == EACCES || err == EROFS || err == ENOSPC)
      Fail("Create", dosTarget, detail::ErrnoText(err));
    temp = prefix + "XXXXXX";
    out = mkostemp(temp.data(), O_CLOEXEC);
    if (out < 0) Fail("Create", dosTarget, detail::ErrnoText(errno));
    slot = detail::RegisterTemp(temp);
    ::flock(out, LOCK_EX | LOCK_NB);  // held while ours: a sweep passes it by
  }
  auto drop = [&] {
    if (out >= 0) ::close(out);
    out = -1;
    if (!temp.empty()) ::unlink(temp.c_str());
    detail::UnregisterTemp(slot);
  };
  auto fail = [&](const char* op, std::string_view file, int e) {
    drop();
    Fail(op, file, detail::ErrnoText(e));
  };
  if (int e = detail::Injected(FsStep::Write)) fail("Write", dosTarget, e);
  int64_t copied = 0;
  // In the kernel where it can (no copy through this process), else by blocks.
  for (;;) {
    ssize_t sent = sendfile(out, in, nullptr, 1 << 20);
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && copied == 0 && (errno == EINVAL || errno == ENOSYS)) break;
    if (sent < 0) fail("Write", dosTarget, errno);
    if (sent == 0) break;
    copied += sent;
  }
  std::vector<char> block(copied == 0 ? 256 * 1024 : 0);
  for (; !block.empty();) {
    ssize_t got = ::read(in, block.data(), block.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      fail("Read", dosSource, errno);
    }
    if (got == 0) break;
    for (ssize_t done = 0; done < got;) {
      ssize_t w = ::write(out, block.data() + done, static_cast<size_t>(got - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) fail("Write", dosTarget, w < 0 ? errno : ENOSPC);
      done += w;
    }
    copied += got;
  }
  struct stat st {};
  if (fstat(out, &st) != 0) fail("Write", dosTarget, errno);
  if (copied != src.st_size || st.st_size != src.st_size) {
    drop();
    Fail("Copy", dosTarget, "the copy is not as long as the file");
  }
  if (fchmod(out, src.st_mode & 0777) != 0) fail("Write", dosTarget, errno);
  const timespec times[2] = {src.st_atim, src.st_mtim};
  if (futimens(out, times) != 0) fail("Write", dosTarget, errno);
  if (sync) {
    if (int e = detail::Injected(FsStep::Sync)) fail("Write", dosTarget, e);
    if (fsync(out) != 0) fail("Write", dosTarget, errno);
  }
  if (temp.empty()) {
    // The unnamed copy gets a name: the target's itself when nothing may be
    // replaced (a link never replaces), else a hidden one renamed over it.
    const std::string self = "/proc/self/fd/" + std::to_string(out);
    auto linkAs = [&](const std::string& as) {
      if (int e = detail::Injected(FsStep::Link)) {
        errno = e;
        return false;
      }
      if (::linkat(AT_FDCWD, self.c_str(), dirFd, as.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
      return errno == ENOENT && ::linkat(out, "", dirFd, as.c_str(), AT_EMPTY_PATH) == 0;
    };
    if (!replace) {
      if (!linkAs(name)) fail("Rename", dosTarget, errno);
      ::close(out);
      return;
    }
    for (int tries = 0;; ++tries) {
      const std::string hidden = "." + name + ".tmp" + detail::RandomSuffix();
      if (linkAs(hidden)) {
        temp = (dirHost == "/" ? "" : dirHost) + "/" + hidden;
        slot = detail::RegisterTemp(temp);
        break;
      }
      if (errno != EEXIST || tries > 20) fail("Write", dosTarget, errno);
    }
  }
  const std::string tempName = temp.substr(temp.rfind('/') + 1);
  int rc = detail::Injected(FsStep::Rename);
  if (rc != 0) {
    errno = rc;
    rc = -1;
  } else {
    rc = replace ? ::renameat(dirFd, tempName.c_str(), dirFd, name.c_str())
                 : detail::RenameNoReplaceAt(dirFd, tempName.c_str(), dirFd, name.c_str());
  }
  if (rc != 0) fail("Rename", dosTarget, errno);
  detail::UnregisterTemp(slot);
  ::close(out);
}

// The parent of a host path opened as a directory; throws for the target.
int OpenParent(const std::string& host, std::string_view dosTarget) {
  const int dfd = ::open(detail::HostParent(host).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) Fail("Create", dosTarget, detail::ErrnoText(errno));
  return dfd;
}

// Source and target of a copy or move, resolved and checked: the source a
// file, the target not the same file, not a directory, there only if it may
// be replaced.
struct FilePair {
  std::string src, dst;
  struct stat st {};
  bool targetExists = false;
};

FilePair CheckPair(const char* op, std::string_view source, std::string_view target, bool replace) {
  FilePair p{ResolvePath(source), ResolvePath(target)};
  if (p.src.empty()) Fail(op, source, "drive not mapped");
  if (p.dst.empty()) Fail(op, target, "drive not mapped");
  struct stat d {};
  if (stat(p.src.c_str(), &p.st) != 0) Fail(op, source, detail::ErrnoText(errno));
  if (!S_ISREG(p.st.st_mode)) Fail(op, source, "not a file");
  p.targetExists = stat(p.dst.c_str(), &d) == 0;
  if (p.targetExists && d.st_dev == p.st.st_dev && d.st_ino == p.st.st_ino)
    Fail(op, target, "source and target are the same file");
  if (p.targetExists && !replace) Fail(op, target, "the file exists");
  if (p.targetExists && !S_ISREG(d.st_mode)) Fail(op, target, "not a file");
  return p;
}

}  // namespace

namespace detail {

int RenameNoReplaceAt(int fromDir, const char* from, int toDir, const char* to) {
  if (renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  // A file system without RENAME_NOREPLACE: a hard link fails on an existing
  // name just as atomically.
  if (linkat(fromDir, from, toDir, to, 0) == 0) {
    if (unlinkat(fromDir, from, 0) == 0) return 0;
    int err = errno;
    unlinkat(toDir, to, 0);
    errno = err;
    return -1;
  }
  if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) return -1;
  // Neither (a directory, or FAT without links): the last resort checks first.
  struct stat st {};
  if (fstatat(toDir, to, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return -1;
  }
  return renameat(fromDir, from, toDir, to);
}

int RenameNoReplace(const char* from, const char* to) {
  return RenameNoReplaceAt(AT_FDCWD, from, AT_FDCWD, to);
}

}  // namespace detail

bool SameFile(std::string_view a, std::string_view b) {
  std::string ha = ResolvePath(a), hb = ResolvePath(b);
  struct stat sa {
  }, sb{};
  if (ha.empty() || hb.empty() || stat(ha.c_str(), &sa) != 0 || stat(hb.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool EraseFile(std::string_view dosPath) {
  std::string host = ResolvePath(dosPath);
  struct stat st {};
  if (host.empty() || lstat(host.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  if (S_ISREG(st.st_mode) && IsReadOnlyFile(host, st)) return false;
  detail::DirChange change({host});
  bool ok = unlink(host.c_str()) == 0;
  change.Done();
  return ok;
}

FileMover::~FileMover() {
  // Never finished: nothing may be erased unasked, so every move goes back.
  if (!moves_.empty()) Abort();
}

void FileMover::Move(std::string_view source, std::string_view target, bool replace) {
  const FilePair pair = CheckPair("Move", source, target, replace);
  const std::string &src = pair.src, &dst = pair.dst;
  const struct stat& s = pair.st;
  const bool targetExists = pair.targetExists;
  // The source must be erasable before anything is copied: a read-only file
  // or a CD-ROM keeps it, and the move must not leave two files.
  if (IsReadOnlyFile(src, s)) Fail("Move", source, "the file is read-only");
  if (access(detail::HostParent(src).c_str(), W_OK) != 0) Fail("Move", source, detail::ErrnoText(errno));

  Pending m;
  m.src = src;
  m.dst = dst;
  m.dosSource = std::string(source);
  detail::DirChange change({src, dst});
  // The old target stays reachable under a second name until the move is
  // finished, so a failure later can still put it back.
  if (targetExists) {
    m.kept = SiblingName(dst, "old");
    change.Add(m.kept);
    if (link(dst.c_str(), m.kept.c_str()) != 0) Fail("Move", target, detail::ErrnoText(errno));
  }
  auto undoKept = [&] {
    if (!m.kept.empty()) ::unlink(m.kept.c_str());
  };
  // One file system: a rename moves the file in one step.
  int rc = replace ? rename(src.c_str(), dst.c_str()) : detail::RenameNoReplace(src.c_str(), dst.c_str());
  if (rc == 0) {
    m.renamed = true;
    change.Done();
    moves_.push_back(std::move(m));
    return;
  }
  if (errno != EXDEV) {
    int err = errno;
    undoKept();
    Fail("Move", target, detail::ErrnoText(err));
  }
  int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    int err = errno;
    undoKept();
    Fail("Open", source, detail::ErrnoText(err));
  }
  int dfd = -1;
  try {
    dfd = OpenParent(dst, target);
    CopyIntoDir(in, s, dfd, detail::HostParent(dst), BaseName(dst), replace, false, source, target);
  } catch (...) {
    ::close(in);
    if (dfd >= 0) ::close(dfd);
    undoKept();
    throw;
  }
  ::close(in);
  ::close(dfd);
  change.Done();
  moves_.push_back(std::move(m));
}

namespace {

std::string InDir(const DirHandle& dir, const std::string& name) {
  return (dir.Host() == "/" ? "" : dir.Host()) + "/" + name;
}

// The checks of CheckPair on statuses already taken.
void CheckStatuses(const char* op, const FileStatus& source, const std::optional<FileStatus>& target,
                   bool replace, std::string_view dosSource, std::string_view dosTarget) {
  if (!source.regular) Fail(op, dosSource, "not a file");
  if (target && target->device == source.device && target->inode == source.inode)
    Fail(op, dosTarget, "source and target are the same file");
  if (target && !replace) Fail(op, dosTarget, "the file exists");
  if (target && !target->regular) Fail(op, dosTarget, "not a file");
}

}  // namespace

void SweepStaleTemporaries(DirHandle& dir) {
  dir.swept = true;
  if (!dir.IsOpen()) return;
  const int fd = ::openat(dir.Fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* d = fd >= 0 ? ::fdopendir(fd) : nullptr;
  if (!d) {
    if (fd >= 0) ::close(fd);
    return;
  }
  bool removed = false;
  while (dirent* de = ::readdir(d)) {
    const std::string_view n = de->d_name;
    // "." + NAME + ".tmp" or ".old" + 6 characters.
    if (n.size() < 12 || n[0] != '.') continue;
    const std::string_view tag = n.substr(n.size() - 10, 4);
    if (tag != ".tmp" && tag != ".old") continue;
    const int f = ::openat(dir.Fd(), de->d_name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (f < 0) continue;
    struct stat st {};
    // Last touched before this run (a kept old target is an old file: the
    // time of its link is its ctime) and held by no live writer.
    if (::fstat(f, &st) == 0 && S_ISREG(st.st_mode) && st.st_ctime < detail::RunStart() &&
        ::flock(f, LOCK_EX | LOCK_NB) == 0) {
      removed = ::unlinkat(dir.Fd(), de->d_name, 0) == 0 || removed;
    }
    ::close(f);
  }
  ::closedir(d);
  if (removed) dir.Changed();
}

void FileMover::Move(DirHandle& from, const std::string& name, const FileStatus& source, DirHandle& to,
                     const std::string& toName, const std::optional<FileStatus>& target, bool replace) {
  const std::string dosSource = InDir(from, name), dosTarget = InDir(to, toName);
  if (!from.IsOpen() || !to.IsOpen()) Fail("Move", from.IsOpen() ? dosTarget : dosSource, "no directory");
  CheckStatuses("Move", source, target, replace, dosSource, dosTarget);
  // The source must be erasable before anything is copied: a read-only file
  // or a CD-ROM keeps it, and the move must not leave two files.
  if (source.readOnly || faccessat(from.Fd(), name.c_str(), W_OK, 0) != 0)
    Fail("Move", dosSource, "the file is read-only");
  if (!from.Writable()) Fail("Move", dosSource, detail::ErrnoText(EACCES));
  if (!to.swept) SweepStaleTemporaries(to);

  Pending m;
  m.src = dosSource;
  m.dst = dosTarget;
  m.dosSource = dosSource;
  m.viaHandles = true;
  if (target) {
    // The old target stays reachable under a second name until the move is
    // finished, so a failure later can still put it back.
    for (int tries = 0;; ++tries) {
      const std::string kept = "." + toName + ".old" + detail::RandomSuffix();
      if (linkat(to.Fd(), toName.c_str(), to.Fd(), kept.c_str(), 0) == 0) {
        m.kept = InDir(to, kept);
        break;
      }
      if (errno != EEXIST || tries > 20) Fail("Move", dosTarget, detail::ErrnoText(errno));
    }
  }
  auto undoKept = [&] {
    if (!m.kept.empty()) ::unlink(m.kept.c_str());
  };
  // One file system: a rename moves the file in one step.
  int rc = replace ? renameat(from.Fd(), name.c_str(), to.Fd(), toName.c_str())
                   : detail::RenameNoReplaceAt(from.Fd(), name.c_str(), to.Fd(), toName.c_str());
  if (rc == 0) {
    m.renamed = true;
    moves_.push_back(std::move(m));
    return;
  }
  if (errno != EXDEV) {
    int err = errno;
    undoKept();
    Fail("Move", dosTarget, detail::ErrnoText(err));
  }
  const int in = ::openat(from.Fd(), name.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (in < 0 || fstat(in, &st) != 0) {
    int err = errno;
    if (in >= 0) ::close(in);
    undoKept();
    Fail("Open", dosSource, detail::ErrnoText(err));
  }
  try {
    CopyIntoDir(in, st, to.Fd(), to.Host(), toName, replace, false, dosSource, dosTarget);
  } catch (...) {
    ::close(in);
    undoKept();
    throw;
  }
  ::close(in);
  moves_.push_back(std::move(m));
}

void CopyFileIn(DirHandle& from, const std::string& name, const FileStatus& source, DirHandle& to,
                const std::string& toName, const std::optional<FileStatus>& target, bool replace) {
  const std::string dosSource = InDir(from, name), dosTarget = InDir(to, toName);
  if (!from.IsOpen() || !to.IsOpen()) Fail("Copy", from.IsOpen() ? dosTarget : dosSource, "no directory");
  CheckStatuses("Copy", source, target, replace, dosSource, dosTarget);
  if (!to.swept) SweepStaleTemporaries(to);
  const int in = ::openat(from.Fd(), name.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (in < 0 || fstat(in, &st) != 0) {
    int err = errno;
    if (in >= 0) ::close(in);
    Fail("Open", dosSource, detail::ErrnoText(err));
  }
  try {
    CopyIntoDir(in, st, to.Fd(), to.Host(), toName, replace, true, dosSource, dosTarget);
  } catch (...) {
    ::close(in);
    to.Changed();
    throw;
  }
  ::close(in);
  fsync(to.Fd());
  to.Changed();
}

void FileMover::Undo(const Pending& m) {
  if (m.renamed) rename(m.dst.c_str(), m.src.c_str());  // the source name is free again
  else if (m.kept.empty()) ::unlink(m.dst.c_str());
  if (!m.kept.empty()) rename(m.kept.c_str(), m.dst.c_str());
  detail::InvalidateParentOf(m.src);
  detail::InvalidateParentOf(m.dst);
}

void FileMover::Abort() {
  for (auto it = moves_.rbegin(); it != moves_.rend(); ++it) Undo(*it);
  moves_.clear();
}

std::vector<FileMover::Failure> FileMover::Finish() {
  std::vector<Failure> failed;
  // The copies reach the disk before any source goes: one sync per target
  // file system, and the directories that got new names.
  std::vector<std::string> synced;
  for (const Pending& m : moves_) {
    const std::string dir = detail::HostParent(m.dst);
    if (std::find(synced.begin(), synced.end(), dir) != synced.end()) continue;
    synced.push_back(dir);
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) continue;
    if (!m.renamed) syncfs(dfd);
    fsync(dfd);
    ::close(dfd);
  }
  std::vector<std::string> sourceDirs, changedDirs;
  auto note = [](std::vector<std::string>& dirs, const std::string& dir) {
    if (std::find(dirs.begin(), dirs.end(), dir) == dirs.end()) dirs.push_back(dir);
  };
  for (const Pending& m : moves_) {
    std::optional<detail::DirChange> change;
    if (m.viaHandles) {
      // Listings of both sides are dropped once below, not patched per file.
      note(changedDirs, detail::HostParent(m.src));
      note(changedDirs, detail::HostParent(m.dst));
    } else {
      change.emplace(std::initializer_list<std::string>{m.src});
      if (!m.kept.empty()) change->Add(m.kept);
    }
    if (!m.renamed) {
      const int err = detail::Injected(FsStep::Unlink);
      if (err != 0 || ::unlink(m.src.c_str()) != 0) {
        const int e = err != 0 ? err : errno;
        Undo(m);
        failed.push_back({m.dosSource, IoError("Delete", m.dosSource, detail::ErrnoText(e))});
        continue;
      }
    }
    if (!m.kept.empty()) ::unlink(m.kept.c_str());
    if (change) change->Done();
    note(sourceDirs, detail::HostParent(m.src));
  }
  for (const std::string& dir : sourceDirs) SyncDirectory(dir);
  for (const std::string& dir : changedDirs) detail::InvalidateDirectory(dir);
  moves_.clear();
  return failed;
}

void MoveFileSafely(std::string_view source, std::string_view target, bool replace) {
  FileMover mover;
  mover.Move(source, target, replace);
  std::vector<FileMover::Failure> failed = mover.Finish();
  if (!failed.empty()) throw failed.front().error;
}

void CopyFileSafely(std::string_view source, std::string_view target, bool replace) {
  const FilePair pair = CheckPair("Copy", source, target, replace);
  const std::string &src = pair.src, &dst = pair.dst;
  const struct stat& s = pair.st;
  detail::DirChange change({dst});
  int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) Fail("Open", source, detail::ErrnoText(errno));
  int dfd = -1;
  try {
    dfd = OpenParent(dst, target);
    CopyIntoDir(in, s, dfd, detail::HostParent(dst), BaseName(dst), replace, true, source, target);
  } catch (...) {
    ::close(in);
    if (dfd >= 0) ::close(dfd);
    throw;
  }
  ::close(in);
  fsync(dfd);
  ::close(dfd);
  change.Done();
}

bool CanWriteFile(std::string_view dosPath) {
  const std::string host = ResolvePath(dosPath);
  struct stat st {};
  return !host.empty() && stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !IsReadOnlyFile(host, st);
}

void AppendBytes(std::string_view dosPath, int64_t from, std::string_view bytes) {
  const std::string host = ResolvePath(dosPath);
  if (host.empty()) Fail("Append", dosPath, "drive not mapped");
  int fd = ::open(host.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) Fail("Append", dosPath, detail::ErrnoText(errno));
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    int err = S_ISREG(st.st_mode) ? errno : EISDIR;
    ::close(fd);
    Fail("Append", dosPath, detail::ErrnoText(err));
  }
  if (IsReadOnlyFile(host, st)) {
    ::close(fd);
    Fail("Append", dosPath, "the file is read-only");
  }
  const int64_t oldSize = st.st_size;
  if (from < 0 || from > oldSize) from = oldSize;
  // What the new bytes cover (an end-of-file mark) is kept to be put back.
  std::string tail(static_cast<size_t>(oldSize - from), '\0');
  if (!tail.empty() && pread(fd, tail.data(), tail.size(), from) != static_cast<ssize_t>(tail.size())) {
    int err = errno;
    ::close(fd);
    Fail("Read", dosPath, detail::ErrnoText(err));
  }
  auto restore = [&](int err) {
    if (!tail.empty()) (void)!pwrite(fd, tail.data(), tail.size(), from);
    (void)!ftruncate(fd, oldSize);
    fsync(fd);
    ::close(fd);
    Fail("Write", dosPath, detail::ErrnoText(err));
  };
  int64_t pos = from;
  for (size_t done = 0; done < bytes.size();) {
    ssize_t w = pwrite(fd, bytes.data() + done, bytes.size() - done, pos);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) restore(w < 0 ? errno : ENOSPC);
    done += static_cast<size_t>(w);
    pos += w;
  }
  if (pos < oldSize && ftruncate(fd, pos) != 0) restore(errno);
  if (fsync(fd) != 0) restore(errno);
  ::close(fd);  // no name changed: the directory's listing stays as it is
}

}  // namespace plat
