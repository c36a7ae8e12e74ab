// Files: the RAII handle, whole-file and DOS text reading, atomic replacement.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits.h>
#include <string>

#include "platform/dosfs.h"
#include "platform/dosfs_internal.h"

namespace plat {
namespace {

[[noreturn]] void Fail(const char* op, const std::string& file, int err) {
  throw IoError(op, file, detail::ErrnoText(err));
}

// AtomicFile hands data to the disk in pieces of this size.
constexpr size_t kFlushAt = 64 * 1024;

}  // namespace

IoError::IoError(std::string op_, std::string file_, std::string reason_)
    : std::runtime_error(op_ + " " + file_ + ": " + reason_),
      op(std::move(op_)),
      file(std::move(file_)),
      reason(std::move(reason_)) {}

// ---- File ----------------------------------------------------------------------

File::~File() {
  if (fd_ >= 0) ::close(fd_);
}

File::File(File&& o) noexcept : fd_(o.fd_), dosPath_(std::move(o.dosPath_)) { o.fd_ = -1; }

File& File::operator=(File&& o) noexcept {
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = o.fd_;
    dosPath_ = std::move(o.dosPath_);
    o.fd_ = -1;
  }
  return *this;
}

bool File::Open(std::string_view dosPath, Mode mode) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  dosPath_ = std::string(dosPath);
  std::string host = ResolvePath(dosPath);
  if (host.empty()) return false;
  int flags = O_CLOEXEC;
  switch (mode) {
    case Mode::Read: flags |= O_RDONLY; break;
    case Mode::ReadWrite: flags |= O_RDWR; break;
    case Mode::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    case Mode::OpenOrCreate: flags |= O_RDWR | O_CREAT; break;
    case Mode::Append: flags |= O_WRONLY | O_APPEND; break;
  }
  int fd = ::open(host.c_str(), flags, 0644);
  if (mode == Mode::Create || mode == Mode::OpenOrCreate) detail::InvalidateParentOf(host);
  if (fd < 0) return false;
  struct stat st {};
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

void File::Close() {
  if (fd_ < 0) return;
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) Fail("Close", dosPath_, errno);
}

size_t File::Read(void* buf, size_t n) {
  if (fd_ < 0) Fail("Read", dosPath_, EBADF);
  auto* p = static_cast<char*>(buf);
  size_t done = 0;
  while (done < n) {
    ssize_t r = ::read(fd_, p + done, n - done);
    if (r < 0) {
      if (errno == EINTR) continue;
      Fail("Read", dosPath_, errno);
    }
    if (r == 0) break;
    done += static_cast<size_t>(r);
  }
  return done;
}

void File::Write(const void* buf, size_t n) {
  if (fd_ < 0) Fail("Write", dosPath_, EBADF);
  const auto* p = static_cast<const char*>(buf);
  size_t done = 0;
  while (done < n) {
    ssize_t w = ::write(fd_, p + done, n - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      Fail("Write", dosPath_, errno);
    }
    if (w == 0) Fail("Write", dosPath_, ENOSPC);
    done += static_cast<size_t>(w);
  }
}

void File::Seek(int64_t pos) {
  if (fd_ < 0) Fail("Seek", dosPath_, EBADF);
  if (pos < 0 || ::lseek(fd_, static_cast<off_t>(pos), SEEK_SET) < 0) {
    Fail("Seek", dosPath_, pos < 0 ? EINVAL : errno);
  }
}

int64_t File::Size() const {
  struct stat st {};
  if (fd_ < 0 || fstat(fd_, &st) != 0) Fail("Size", dosPath_, fd_ < 0 ? EBADF : errno);
  return static_cast<int64_t>(st.st_size);
}

void File::Sync() {
  if (fd_ < 0) Fail("Write", dosPath_, EBADF);
  if (fsync(fd_) != 0) Fail("Write", dosPath_, errno);
}

// ---- Reading ---------------------------------------------------------------------

std::optional<std::string> ReadWholeFile(std::string_view dosPath) {
  File f;
  if (!f.Open(dosPath, File::Mode::Read)) return std::nullopt;
  std::string data;
  char buf[16384];
  while (size_t n = f.Read(buf, sizeof buf)) data.append(buf, n);
  return data;
}

std::vector<std::string> SplitDosText(std::string_view bytes, size_t maxLine) {
  size_t eof = bytes.find('\x1A');
  if (eof != std::string_view::npos) bytes = bytes.substr(0, eof);
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t lf = bytes.find('\n', pos);
    size_t end = lf == std::string_view::npos ? bytes.size() : lf;
    std::string_view line = bytes.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line.substr(0, maxLine));
    pos = lf == std::string_view::npos ? bytes.size() : lf + 1;
  }
  return lines;
}

std::optional<std::vector<std::string>> ReadDosTextFile(std::string_view dosPath, size_t maxLine) {
  auto data = ReadWholeFile(dosPath);
  if (!data) return std::nullopt;
  return SplitDosText(*data, maxLine);
}

// ---- AtomicFile ----------------------------------------------------------------------

AtomicFile::~AtomicFile() { Abort(); }

bool AtomicFile::Active() const { return file_.IsOpen(); }

void AtomicFile::Begin(std::string_view dosPath) {
  Abort();
  std::string host = ResolvePath(dosPath);
  if (host.empty()) {
    DosPath p = ParseDosPath(dosPath);
    throw IoError("Create", std::string(dosPath),
                  p.drive ? std::string("drive not mapped (DUV_DRIVE_") + p.drive + " is not set)"
                          : std::string("no file name"));
  }
  // Replace the file a symlink points to, not the link.
  struct stat st {};
  if (lstat(host.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char real[PATH_MAX];
    if (realpath(host.c_str(), real)) host = real;
  }
  // A file without write rights is DOS's read-only file: replacing it through
  // the directory would succeed, so refuse it as a write to it would fail.
  if (stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
      ((st.st_mode & 0222) == 0 || access(host.c_str(), W_OK) != 0))
    throw IoError("Create", std::string(dosPath), "file is read-only");
  std::string dir = detail::HostParent(host);
  std::string base = host.substr(host.rfind('/') + 1);
  std::string temp = (dir == "/" ? "" : dir) + "/." + base + ".tmpXXXXXX";
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) Fail("Create", std::string(dosPath), errno);
  target_ = host;
  temp_ = temp;
  buf_.clear();
  file_.fd_ = fd;
  file_.dosPath_ = std::string(dosPath);
}

void AtomicFile::Write(std::string_view s) {
  if (!Active()) throw IoError("Write", file_.Path(), "file not open");
  buf_ += s;
  if (buf_.size() >= kFlushAt) {
    file_.Write(buf_);
    buf_.clear();
  }
}

void AtomicFile::WriteLine(std::string_view s) {
  Write(s);
  Write("\r\n");
}

void AtomicFile::Commit() {
  if (!Active()) throw IoError("Write", file_.Path(), "file not open");
  const std::string name = file_.Path();
  try {
    file_.Write(buf_);
    buf_.clear();
    struct stat old {};
    bool hadOld = stat(target_.c_str(), &old) == 0;
    if (hadOld) {
      // Keep the owner where we may (running as root) and the mode bits.
      if (fchown(file_.fd_, old.st_uid, old.st_gid) != 0) { /* not ours to give away */ }
      if (fchmod(file_.fd_, old.st_mode & 07777) != 0) Fail("Write", name, errno);
    } else if (fchmod(file_.fd_, 0644) != 0) {
      Fail("Write", name, errno);
    }
    if (fsync(file_.fd_) != 0) Fail("Write", name, errno);
    file_.Close();
    if (rename(temp_.c_str(), target_.c_str()) != 0) Fail("Rename", name, errno);
  } catch (...) {
    Abort();
    throw;
  }
  temp_.clear();
  detail::InvalidateParentOf(target_);
  // Make the rename itself durable.
  int dfd = ::open(detail::HostParent(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    ::close(dfd);
  }
}

void AtomicFile::Abort() {
  if (file_.IsOpen()) {
    ::close(file_.fd_);
    file_.fd_ = -1;
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
  buf_.clear();
}

}  // namespace plat
