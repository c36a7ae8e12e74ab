// Moving, renaming and erasing the sysop's files so that no step can lose one:
// identity by device and inode, renames that never replace, and the verified
// copy across file systems.
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// Copies the open source into a new temporary beside target; returns its
// name. The copy is checked against the source's size, gets its date and mode
// and is on the disk before this returns.
std::string CopyToTemporary(int in, const struct stat& src, const std::string& target,
                            std::string_view dosSource, std::string_view dosTarget, bool sync) {
  std::string temp = (detail::HostParent(target) == "/" ? "" : detail::HostParent(target)) + "/." +
                     BaseName(target) + ".tmpXXXXXX";
  int out = mkostemp(temp.data(), O_CLOEXEC);
  if (out < 0) Fail("Create", dosTarget, detail::ErrnoText(errno));
  auto fail = [&](const char* op, std::string_view file, int err) {
    ::close(out);
    ::unlink(temp.c_str());
    Fail(op, file, detail::ErrnoText(err));
  };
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
    ::close(out);
    ::unlink(temp.c_str());
    Fail("Copy", dosTarget, "the copy is not as long as the file");
  }
  if (fchmod(out, src.st_mode & 0777) != 0) fail("Write", dosTarget, errno);
  const timespec times[2] = {src.st_atim, src.st_mtim};
  if (futimens(out, times) != 0) fail("Write", dosTarget, errno);
  if (sync && fsync(out) != 0) fail("Write", dosTarget, errno);
  if (::close(out) != 0) {
    ::unlink(temp.c_str());
    Fail("Write", dosTarget, detail::ErrnoText(errno));
  }
  return temp;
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

int RenameNoReplace(const char* from, const char* to) {
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  // A file system without RENAME_NOREPLACE: a hard link fails on an existing
  // name just as atomically.
  if (link(from, to) == 0) {
    if (unlink(from) == 0) return 0;
    int err = errno;
    unlink(to);
    errno = err;
    return -1;
  }
  if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) return -1;
  // Neither (a directory, or FAT without links): the last resort checks first.
  struct stat st {};
  if (lstat(to, &st) == 0) {
    errno = EEXIST;
    return -1;
  }
  return rename(from, to);
}

}  // namespace detail

bool SameFile(std::string_view a, std::string_view b) {
  std::string ha = ResolvePath(a), hb = ResolvePath(b);
  struct stat sa {}, sb {};
  if (ha.empty() || hb.empty() || stat(ha.c_str(), &sa) != 0 || stat(hb.c_str(), &sb) != 0)
    return false;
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
  if (access(detail::HostParent(src).c_str(), W_OK) != 0)
    Fail("Move", source, detail::ErrnoText(errno));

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
  std::string temp;
  try {
    temp = CopyToTemporary(in, s, dst, source, target, false);
  } catch (...) {
    ::close(in);
    undoKept();
    throw;
  }
  ::close(in);
  change.Add(temp);
  rc = replace ? rename(temp.c_str(), dst.c_str()) : detail::RenameNoReplace(temp.c_str(), dst.c_str());
  if (rc != 0) {
    int err = errno;
    ::unlink(temp.c_str());
    undoKept();
    Fail("Rename", target, detail::ErrnoText(err));
  }
  change.Done();
  moves_.push_back(std::move(m));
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
  std::vector<std::string> sourceDirs;
  for (const Pending& m : moves_) {
    detail::DirChange change({m.src});
    if (!m.kept.empty()) change.Add(m.kept);
    if (!m.renamed && ::unlink(m.src.c_str()) != 0) {
      const int err = errno;
      Undo(m);
      failed.push_back({m.dosSource, IoError("Delete", m.dosSource, detail::ErrnoText(err))});
      continue;
    }
    if (!m.kept.empty()) ::unlink(m.kept.c_str());
    change.Done();
    const std::string dir = detail::HostParent(m.src);
    if (std::find(sourceDirs.begin(), sourceDirs.end(), dir) == sourceDirs.end()) sourceDirs.push_back(dir);
  }
  for (const std::string& dir : sourceDirs) SyncDirectory(dir);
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
  std::string temp;
  try {
    temp = CopyToTemporary(in, s, dst, source, target, true);
  } catch (...) {
    ::close(in);
    throw;
  }
  ::close(in);
  change.Add(temp);
  int rc = replace ? rename(temp.c_str(), dst.c_str()) : detail::RenameNoReplace(temp.c_str(), dst.c_str());
  if (rc != 0) {
    int err = errno;
    ::unlink(temp.c_str());
    Fail("Rename", target, detail::ErrnoText(err));
  }
  change.Done();
  SyncDirectory(detail::HostParent(dst));
}

bool CanWriteFile(std::string_view dosPath) {
  const std::string host = ResolvePath(dosPath);
  struct stat st {};
  return !host.empty() && stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         !IsReadOnlyFile(host, st);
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
