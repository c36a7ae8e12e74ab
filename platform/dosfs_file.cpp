// Files: the RAII handle, whole-file and DOS text reading, atomic replacement.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits.h>
#include <optional>
#include <random>
#include <string>

#include "platform/dosfs.h"
#include "platform/dosfs_internal.h"
#include "platform/signals.h"

namespace plat {
namespace {

[[noreturn]] void Fail(const char* op, const std::string& file, int err) {
  throw IoError(op, file, detail::ErrnoText(err));
}

// AtomicFile hands data to the disk in pieces of this size.
constexpr size_t kFlushAt = 64 * 1024;

std::atomic<FsFaultHook> g_faultHook{nullptr};

// When this run started: temporaries older than that are a killed run's.
std::time_t g_runStart = std::time(nullptr);

// ---- Temporaries the signal handler removes ----------------------------------
// Named temporaries of this process, in plain storage that an async signal
// handler may read: a slot is filled before it is marked used.
struct TempSlot {
  volatile sig_atomic_t used = 0;
  char path[PATH_MAX] = {};
};
constexpr int kTempSlots = 32;
TempSlot g_tempSlots[kTempSlots];

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction g_previous[std::size(kCleanupSignals)];

void OnSignalRemoveTemps(int sig) {
  for (TempSlot& t : g_tempSlots)
    if (t.used) ::unlink(t.path);
  // Hand the signal on to what was there before (the terminal's restore, or
  // the default action): it is delivered again once this handler returns.
  for (size_t i = 0; i < std::size(kCleanupSignals); ++i)
    if (kCleanupSignals[i] == sig) SetSignalAction(sig, &g_previous[i], nullptr);
  ::raise(sig);
}

// Puts the handler in front of whatever handles the signals now (a back end
// may have installed its own since); an ignored signal stays ignored.
void EnsureCleanupHandlers() {
  for (size_t i = 0; i < std::size(kCleanupSignals); ++i) {
    struct sigaction cur {};
    ::sigaction(kCleanupSignals[i], nullptr, &cur);
    if (cur.sa_handler == SIG_IGN || cur.sa_handler == OnSignalRemoveTemps) continue;
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = OnSignalRemoveTemps;
    g_previous[i] = cur;
    SetSignalAction(kCleanupSignals[i], &sa, nullptr);
  }
}

// ".NAME.tmp" + 6 characters: the names AtomicFile gives its temporaries.
std::string TempPrefix(const std::string& base) { return "." + base + ".tmp"; }

// Removes the temporaries a killed run left for this target: the naming
// pattern, a regular file older than this run, and no live writer holding it.
void SweepStaleTemps(const std::string& dir, const std::string& base) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  const std::string prefix = TempPrefix(base);
  while (dirent* de = ::readdir(d)) {
    const std::string name = de->d_name;
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    const int fd = ::openat(::dirfd(d), name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_mtime < g_runStart &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlinkat(::dirfd(d), name.c_str(), 0);
    ::close(fd);
  }
  ::closedir(d);
}

}  // namespace

namespace detail {

bool WriteFully(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t w = ::write(fd, bytes.data(), bytes.size());
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(w));
  }
  return true;
}

int Injected(FsStep step) {
  FsFaultHook hook = g_faultHook.load(std::memory_order_relaxed);
  return hook ? hook(step) : 0;
}

std::time_t RunStart() { return g_runStart; }
void SetRunStartForTest(std::time_t t) { g_runStart = t; }

int RegisterTemp(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  EnsureCleanupHandlers();
  for (int i = 0; i < kTempSlots; ++i) {
    TempSlot& t = g_tempSlots[i];
    if (t.used) continue;
    std::memcpy(t.path, path.c_str(), path.size() + 1);
    t.used = 1;
    return i;
  }
  return -1;  // more open at once than slots: the next run's sweep removes it
}

void UnregisterTemp(int slot) {
  if (slot >= 0 && slot < kTempSlots) g_tempSlots[slot].used = 0;
}

std::string RandomSuffix() {
  static std::mt19937_64 rng{std::random_device{}() ^ static_cast<uint64_t>(::getpid())};
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string s(6, 'X');
  for (char& c : s) c = kChars[rng() % (sizeof kChars - 1)];
  return s;
}

}  // namespace detail

using detail::Injected;
using detail::RandomSuffix;
using detail::RegisterTemp;
using detail::UnregisterTemp;

void SetFsFaultHook(FsFaultHook hook) { g_faultHook.store(hook); }

std::string OpenErrorText(int openError) {
  if (openError == kNotRegularFile) return "not a regular file";
  return detail::ErrnoText(openError);
}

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
  openError_ = 0;
  dosPath_ = std::string(dosPath);
  std::string host = ResolvePath(dosPath);
  if (host.empty()) {
    openError_ = ENOENT;
    return false;
  }
  int flags = O_CLOEXEC | O_NONBLOCK;
  switch (mode) {
    case Mode::Read: flags |= O_RDONLY; break;
    case Mode::ReadWrite: flags |= O_RDWR; break;
    case Mode::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    case Mode::OpenOrCreate: flags |= O_RDWR | O_CREAT; break;
    case Mode::Append: flags |= O_WRONLY | O_APPEND; break;
  }
  const bool creates = mode == Mode::Create || mode == Mode::OpenOrCreate;
  std::optional<detail::DirChange> change;
  if (creates) change.emplace(std::initializer_list<std::string>{host});
  int fd = ::open(host.c_str(), flags, 0644);
  if (change) change->Done();
  if (fd < 0) {
    openError_ = errno;
    return false;
  }
  struct stat st {};
  const bool input = mode == Mode::Read || mode == Mode::ReadWrite || mode == Mode::OpenOrCreate;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || (input && !S_ISREG(st.st_mode))) {
    openError_ = S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile;
    ::close(fd);
    return false;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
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
  if (int err = Injected(FsStep::Write)) Fail("Write", dosPath_, err);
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

DosTextLines::DosTextLines(std::string_view bytes, size_t maxLine)
    : rest_(bytes.substr(0, bytes.find('\x1A'))), maxLine_(maxLine) {}

bool DosTextLines::Next(std::string_view& line) {
  if (rest_.empty()) return false;
  const size_t lf = rest_.find('\n');
  std::string_view l = rest_.substr(0, lf);
  rest_ = lf == std::string_view::npos ? std::string_view{} : rest_.substr(lf + 1);
  if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
  line = l.substr(0, maxLine_);
  return true;
}

std::vector<std::string> SplitDosText(std::string_view bytes, size_t maxLine) {
  std::vector<std::string> lines;
  DosTextLines reader(bytes, maxLine);
  std::string_view line;
  while (reader.Next(line)) lines.emplace_back(line);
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
  if (stat(host.c_str(), &st) == 0) {
    // A device or a FIFO is never replaced by a plain file.
    if (!S_ISREG(st.st_mode)) throw IoError("Create", std::string(dosPath), "not a regular file");
    // A file without write rights is DOS's read-only file: replacing it
    // through the directory would succeed, so refuse it as a write to it would.
    if ((st.st_mode & 0222) == 0 || access(host.c_str(), W_OK) != 0)
      throw IoError("Create", std::string(dosPath), "file is read-only");
  }
  std::string dir = detail::HostParent(host);
  std::string base = host.substr(host.rfind('/') + 1);
  SweepStaleTemps(dir, base);
  const std::string tempBase = (dir == "/" ? "" : dir) + "/" + TempPrefix(base);
  int fd = -1;
  std::string temp;
  int err = Injected(FsStep::TmpFile);
  if (err == 0) {
    fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    err = fd < 0 ? errno : 0;
  }
  if (fd < 0 && err != ENOENT && err != ENOTDIR && err != EACCES && err != EROFS) {
    // No unnamed temporaries here: a named one that the signal path removes.
    temp = tempBase + "XXXXXX";
    fd = mkostemp(temp.data(), O_CLOEXEC);
    err = errno;
  }
  if (fd < 0) Fail("Create", std::string(dosPath), err);
  // Held while the file is ours: the sweep of another run passes it by.
  ::flock(fd, LOCK_EX | LOCK_NB);
  target_ = host;
  dir_ = dir;
  temp_ = temp;
  slot_ = temp.empty() ? -1 : RegisterTemp(temp);
  buf_.clear();
  finished_ = false;
  dosTime_.reset();
  file_.fd_ = fd;
  file_.dosPath_ = std::string(dosPath);
  if (!temp.empty()) detail::InvalidateDirectory(dir);
}

namespace {

// The descriptor a path of the process's own streams names ("/dev/stdout",
// "/dev/fd/1", "/proc/self/fd/1"); -1 for any other path.
int OwnStreamFd(std::string_view path) {
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  for (std::string_view prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    if (!path.starts_with(prefix) || path.size() == prefix.size() || path.size() > prefix.size() + 6)
      continue;
    int fd = 0;
    for (char c : path.substr(prefix.size())) {
      if (c < '0' || c > '9') return -1;
      fd = fd * 10 + (c - '0');
    }
    return fd;
  }
  return -1;
}

}  // namespace

void AtomicFile::BeginOrStream(std::string_view dosPath) {
  Abort();
  const std::string host = ResolvePath(dosPath);
  int fd = -1;
  int own = OwnStreamFd(dosPath);
  if (own < 0) own = OwnStreamFd(host);
  if (own >= 0) {
    fd = ::fcntl(own, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) Fail("Create", std::string(dosPath), errno);
  } else {
    struct stat st {};
    if (host.empty() || ::stat(host.c_str(), &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode))) {
      Begin(dosPath);
      return;
    }
    fd = ::open(host.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno == ENXIO && S_ISFIFO(st.st_mode))
      throw IoError("Create", std::string(dosPath), "a FIFO without a reader");
    if (fd < 0) Fail("Create", std::string(dosPath), errno);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  }
  target_ = host;
  buf_.clear();
  finished_ = false;
  stream_ = true;
  dosTime_.reset();
  file_.fd_ = fd;
  file_.dosPath_ = std::string(dosPath);
}

void AtomicFile::Write(std::string_view s) {
  if (!Active() || finished_) throw IoError("Write", file_.Path(), "file not open");
  if (buf_.empty() && s.size() >= kFlushAt) {
    // Big enough to go as it is: no copy into the buffer first.
    try {
      file_.Write(s);
    } catch (...) {
      Abort();
      throw;
    }
    return;
  }
  buf_ += s;
  if (buf_.size() >= kFlushAt) {
    try {
      file_.Write(buf_);
    } catch (...) {
      Abort();  // a write that failed half-way leaves no temporary either
      throw;
    }
    buf_.clear();
  }
}

void AtomicFile::WriteLine(std::string_view s) {
  Write(s);
  Write("\r\n");
}

void AtomicFile::SetDosTime(uint32_t packed) { dosTime_ = packed; }

void AtomicFile::Finish() {
  if (!Active()) throw IoError("Write", file_.Path(), "file not open");
  if (finished_) return;
  const std::string name = file_.Path();
  if (stream_) {
    // A device has no temporary to sync and rename: the rest goes out now.
    try {
      file_.Write(buf_);
    } catch (...) {
      Abort();
      throw;
    }
    buf_.clear();
    finished_ = true;
    return;
  }
  try {
    file_.Write(buf_);
    buf_.clear();
    struct stat old {};
    bool hadOld = stat(target_.c_str(), &old) == 0;
    if (hadOld) {
      // Keep the owner where we may (running as root) and the mode bits.
      if (fchown(file_.fd_, old.st_uid, old.st_gid) != 0) { /* not ours to give away */
      }
      if (fchmod(file_.fd_, old.st_mode & 07777) != 0) Fail("Write", name, errno);
    } else if (fchmod(file_.fd_, 0644) != 0) {
      Fail("Write", name, errno);
    }
    if (dosTime_) {
      const std::time_t t = UnpackDosDateTime(*dosTime_);
      const timespec times[2] = {{t, 0}, {t, 0}};
      if (futimens(file_.fd_, times) != 0) Fail("Write", name, errno);
    }
    if (int err = Injected(FsStep::Sync)) Fail("Write", name, err);
    if (fsync(file_.fd_) != 0) Fail("Write", name, errno);
    if (temp_.empty()) {
      // The unnamed file gets its hidden name now; only the rename is left.
      const std::string self = "/proc/self/fd/" + std::to_string(file_.fd_);
      const std::string base = (dir_ == "/" ? "" : dir_) + "/" +
                               TempPrefix(target_.substr(target_.rfind('/') + 1));
      for (int tries = 0;; ++tries) {
        std::string temp = base + RandomSuffix();
        int err = Injected(FsStep::Link);
        if (err == 0 && linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) != 0) {
          err = errno;
          // Without /proc: the same link by the descriptor itself.
          if (err == ENOENT && linkat(file_.fd_, "", AT_FDCWD, temp.c_str(), AT_EMPTY_PATH) == 0) err = 0;
          else if (err == ENOENT) err = errno;
        }
        if (err == 0) {
          temp_ = temp;
          slot_ = RegisterTemp(temp_);
          break;
        }
        if (err != EEXIST || tries > 20) Fail("Write", name, err);
      }
    }
  } catch (...) {
    Abort();
    throw;
  }
  finished_ = true;
}

void AtomicFile::Publish() {
  if (stream_) {
    stream_ = false;
    finished_ = false;
    file_.Close();
    return;
  }
  const std::string name = file_.Path();
  int err = Injected(FsStep::Rename);
  if (err == 0 && rename(temp_.c_str(), target_.c_str()) != 0) err = errno;
  if (err != 0) {
    Abort();
    Fail("Rename", name, err);
  }
  UnregisterTemp(slot_);
  slot_ = -1;
  temp_.clear();
  file_.Close();
  finished_ = false;
  detail::InvalidateParentOf(target_);
  // Make the rename itself durable.
  int dfd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    ::close(dfd);
  }
}

void AtomicFile::Commit() {
  Finish();
  Publish();
}

void AtomicFile::Abort() {
  if (file_.IsOpen()) {
    ::close(file_.fd_);
    file_.fd_ = -1;
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    detail::InvalidateDirectory(dir_);
    temp_.clear();
  }
  UnregisterTemp(slot_);
  slot_ = -1;
  finished_ = false;
  stream_ = false;
  buf_.clear();
}

void CommitTogether(const std::vector<AtomicFile*>& files) {
  try {
    for (AtomicFile* f : files) f->Finish();
    for (AtomicFile* f : files) f->Commit();
  } catch (...) {
    for (AtomicFile* f : files) f->Abort();
    throw;
  }
}

void CommitTogether(std::initializer_list<AtomicFile*> files) {
  CommitTogether(std::vector<AtomicFile*>(files));
}

}  // namespace plat
