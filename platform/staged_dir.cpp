// A directory tree built beside its target and swapped in whole.
#include "platform/staged_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/dosfs_internal.h"

namespace plat {

namespace {

constexpr size_t kOutputBuffer = 1 << 16;

[[noreturn]] void Fail(const char* op, const std::string& file, int err) {
  throw IoError(op, file, detail::ErrnoText(err));
}

int64_t Ns(const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }

bool RemoveTree(const std::string& host) {
  const std::string parent = detail::HostParent(host);
  const int fd = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;
  const bool ok = detail::RemoveEntryNoFollow(fd, host.substr(host.rfind('/') + 1));
  close(fd);
  detail::InvalidateDirectory(parent);
  return ok;
}

bool Exists(const std::string& host) {
  struct stat st {};
  return lstat(host.c_str(), &st) == 0;
}

void SyncDirectory(const std::string& host) {
  const int fd = open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

std::optional<PathStamp> StampOf(std::string_view dosPath) {
  const std::string host = ResolvePath(dosPath);
  struct stat st {};
  if (host.empty() || stat(host.c_str(), &st) != 0) return std::nullopt;
  PathStamp s;
  s.device = st.st_dev;
  s.inode = st.st_ino;
  s.size = st.st_size;
  s.mtimeNs = Ns(st.st_mtim);
  s.ctimeNs = Ns(st.st_ctim);
  s.directory = S_ISDIR(st.st_mode);
  return s;
}

StagedDirectory::~StagedDirectory() { Abort(); }

void StagedDirectory::Begin(std::string_view target) {
  Abort();
  std::string host = ResolvePath(target);
  if (host.empty()) throw IoError("Create", std::string(target), "drive not mapped");
  host = detail::WithoutTrailingSlashes(host);
  if (host == "/") throw IoError("Create", std::string(target), "not a directory of its own");
  struct stat st {};
  const std::string parent = detail::HostParent(host);
  if (stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    throw IoError("Create", std::string(target), "its parent directory is not there");
  if (stat(host.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
    throw IoError("Create", std::string(target), "not a directory");
  const std::string staged = host + ".new";
  // The staged tree is locked while a run builds it: one that is there and
  // not locked is what a killed run left (ours by its name, never served).
  if (Exists(staged)) {
    const int fd = open(staged.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
      close(fd);
      throw IoError("Create", staged, "another run is writing this site");
    }
    const bool removed = RemoveTree(staged);
    const int err = errno;
    if (fd >= 0) close(fd);
    if (!removed) Fail("Create", staged, err);
  }
  if (mkdir(staged.c_str(), 0755) != 0) Fail("Create", staged, errno);
  detail::InvalidateDirectory(parent);
  dirFd_ = open(staged.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd_ < 0 || flock(dirFd_, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    if (dirFd_ >= 0) close(dirFd_);
    dirFd_ = -1;
    Fail("Create", staged, err);  // another run made it in the meantime: its tree stays
  }
  target_ = host;
  staged_ = staged;
  old_ = host + ".old";
}

void StagedDirectory::Output::Flush() {
  if (buf_.empty()) return;
  file_.Write(buf_);  // the file layer's write: its fault and kill seams see it
  buf_.clear();
}

void StagedDirectory::Output::Write(std::string_view bytes) {
  buf_ += bytes;
  if (buf_.size() >= kOutputBuffer) Flush();
}

void StagedDirectory::Output::Close() {
  Flush();
  file_.Close();
}

StagedDirectory::Output StagedDirectory::Create(std::string_view name) {
  if (dirFd_ < 0 || name.empty() || name.find('/') != std::string_view::npos || name == "." || name == "..")
    throw IoError("Create", std::string(name), "not a file of the staged directory");
  const std::string n(name);
  // Never an existing name: a kept file is shared with the published tree.
  const int fd = openat(dirFd_, n.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) Fail("Create", staged_ + "/" + n, errno);
  Output out;
  out.file_.fd_ = fd;
  out.file_.dosPath_ = staged_ + "/" + n;
  return out;
}

void StagedDirectory::WriteFile(std::string_view name, std::string_view bytes) {
  Output out = Create(name);
  out.Write(bytes);
  out.Close();
}

std::optional<std::string> StagedDirectory::ReadPublished(std::string_view name) const {
  if (target_.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
  return ReadWholeFile(target_ + "/" + std::string(name));
}

bool StagedDirectory::KeepPublished(std::string_view name) {
  if (dirFd_ < 0 || name.empty() || name.find('/') != std::string_view::npos) return false;
  const std::string from = target_ + "/" + std::string(name);
  const std::string to = staged_ + "/" + std::string(name);
  struct stat st {};
  if (lstat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // The published file is never written again (every run writes new files),
  // so both trees may share it.
  if (link(from.c_str(), to.c_str()) == 0) return true;
  CopyFileSafely(from, to, false);
  return true;
}

void StagedDirectory::Commit() {
  if (dirFd_ < 0) throw IoError("Rename", target_, "nothing staged");
  // Every file of the tree on the disk before any name changes.
  if (syncfs(dirFd_) != 0 || fsync(dirFd_) != 0) Fail("Write", staged_, errno);
  if (Exists(old_) && !RemoveTree(old_)) Fail("Delete", old_, errno);
  if (Exists(target_)) {
    if (renameat2(AT_FDCWD, staged_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) == 0) {
      // The staged name now holds the old tree.
      if (rename(staged_.c_str(), old_.c_str()) != 0) RemoveTree(staged_);
    } else if (errno == EINVAL || errno == ENOSYS) {
      // No exchange here: two renames, the target missing for a moment.
      if (rename(target_.c_str(), old_.c_str()) != 0) Fail("Rename", target_, errno);
      if (rename(staged_.c_str(), target_.c_str()) != 0) {
        const int err = errno;
        rename(old_.c_str(), target_.c_str());
        Fail("Rename", staged_, err);
      }
    } else {
      Fail("Rename", staged_, errno);
    }
  } else if (rename(staged_.c_str(), target_.c_str()) != 0) {
    Fail("Rename", staged_, errno);
  }
  close(dirFd_);
  dirFd_ = -1;
  staged_.clear();
  const std::string parent = detail::HostParent(target_);
  SyncDirectory(parent);
  // The names now stand for other directories.
  for (const std::string& dir : {parent, target_, old_}) detail::InvalidateDirectory(dir);
}

void StagedDirectory::Abort() {
  if (dirFd_ >= 0) {
    close(dirFd_);
    dirFd_ = -1;
  }
  if (!staged_.empty()) {
    RemoveTree(staged_);
    staged_.clear();
  }
}

}  // namespace plat
