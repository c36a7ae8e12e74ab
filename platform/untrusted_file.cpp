#include "platform/ascii.h"
#include "platform/untrusted_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/dosfs.h"
#include "platform/dosfs_internal.h"

namespace plat {

namespace {

// An open directory: its descriptor and the names in it that match.
class OpenDir {
 public:
  explicit OpenDir(std::string_view dosDir) {
    const std::string host = ResolvePath(dosDir);
    if (!host.empty()) fd_ = ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  ~OpenDir() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenDir(const OpenDir&) = delete;
  OpenDir& operator=(const OpenDir&) = delete;
  int Fd() const { return fd_; }

  // Names equal to name ignoring case, the exact spelling first.
  std::vector<std::string> Matches(std::string_view name) const { return Matches({name}); }
  // Names equal to one of names ignoring case, in one read; each exact
  // spelling before the other spellings of its name.
  std::vector<std::string> Matches(std::initializer_list<std::string_view> names) const {
    std::vector<std::string> out;
    if (fd_ < 0) return out;
    int dup = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (dup < 0) return out;
    DIR* d = ::fdopendir(dup);
    if (!d) {
      ::close(dup);
      return out;
    }
    while (dirent* e = ::readdir(d)) {
      std::string_view n = e->d_name;
      for (std::string_view name : names) {
        if (!EqualsNoCase(n, name)) continue;
        if (n == name) out.insert(out.begin(), std::string(n));
        else out.emplace_back(n);
        break;
      }
    }
    ::closedir(d);
    return out;
  }

 private:
  int fd_ = -1;
};

bool RemoveEntryAt(int dirFd, const std::string& name, int depth);

// Removes the directory called name in parent with all it holds: links as
// links (never followed), to a bounded depth.
bool RemoveTree(int parent, const std::string& name, int depth) {
  if (depth > 16) return false;
  const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  DIR* d = ::fdopendir(fd);
  if (!d) {
    ::close(fd);
    return false;
  }
  std::vector<std::string> names;
  while (dirent* e = ::readdir(d)) {
    const std::string_view n = e->d_name;
    if (n != "." && n != "..") names.emplace_back(n);
  }
  bool ok = true;
  for (const std::string& n : names) ok = RemoveEntryAt(::dirfd(d), n, depth + 1) && ok;
  ::closedir(d);
  return ok && (::unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT);
}

// Removes the entry whatever its kind; a directory (an archiver that keeps
// member paths makes one) goes with its contents.
bool RemoveEntryAt(int dirFd, const std::string& name, int depth) {
  struct stat st {};
  if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  if (S_ISDIR(st.st_mode)) return RemoveTree(dirFd, name, depth);
  return ::unlinkat(dirFd, name.c_str(), 0) == 0 || errno == ENOENT;
}

// Opens the entry for reading only when it is a regular file itself: its
// kind is looked at first, so a device node or a FIFO is never opened (an
// open may act on a device) and a link never followed. -1 otherwise (errno
// ENOENT when there is no such entry).
int OpenRegularNoFollow(int dirFd, const std::string& name) {
  struct stat seen {};
  if (::fstatat(dirFd, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0) return -1;
  if (!S_ISREG(seen.st_mode)) {
    errno = EINVAL;
    return -1;
  }
  const int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat st {};
  if (fd >= 0 && (::fstat(fd, &st) != 0 || st.st_dev != seen.st_dev || st.st_ino != seen.st_ino)) {
    ::close(fd);  // swapped for another file in between
    errno = EINVAL;
    return -1;
  }
  return fd;
}

}  // namespace

bool detail::RemoveEntryNoFollow(int dirFd, const std::string& name) { return RemoveEntryAt(dirFd, name, 0); }

bool RemoveNameAnyCase(std::string_view dosDir, std::string_view name) {
  OpenDir dir(dosDir);
  if (dir.Fd() < 0) return false;
  bool ok = true;
  for (const std::string& n : dir.Matches(name)) ok = detail::RemoveEntryNoFollow(dir.Fd(), n) && ok;
  return ok;
}

bool RemoveNamesAnyCase(std::string_view dosDir, std::initializer_list<std::string_view> names) {
  OpenDir dir(dosDir);
  if (dir.Fd() < 0) return false;
  bool ok = true;
  for (const std::string& n : dir.Matches(names)) ok = detail::RemoveEntryNoFollow(dir.Fd(), n) && ok;
  return ok;
}

namespace {

// At most maxBytes of the regular file (not a link) open as fd; closes fd.
std::optional<std::string> ReadOpened(int fd, size_t maxBytes);

}  // namespace

std::optional<std::string> TakeRegularFileNoFollow(std::string_view dosDir, std::string_view name,
                                                   size_t maxBytes) {
  OpenDir dir(dosDir);
  if (dir.Fd() < 0) return std::nullopt;
  std::string found(name);
  int fd = OpenRegularNoFollow(dir.Fd(), found);
  if (fd < 0 && errno == ENOENT) {
    found = AsciiLowerCopy(name);
    fd = OpenRegularNoFollow(dir.Fd(), found);
  }
  if (fd < 0 && errno == ENOENT) {
    const std::vector<std::string> names = dir.Matches(name);
    if (names.empty()) return std::nullopt;
    found = names.front();
    fd = OpenRegularNoFollow(dir.Fd(), found);
  }
  if (fd < 0) {
    detail::RemoveEntryNoFollow(dir.Fd(), found);  // a link or worse: never left behind
    return std::nullopt;
  }
  std::optional<std::string> out = ReadOpened(fd, maxBytes);
  ::unlinkat(dir.Fd(), found.c_str(), 0);
  return out;
}

namespace {

std::optional<std::string> ReadOpened(int fd, size_t maxBytes) {
  struct stat st {};
  std::optional<std::string> out;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    std::string data(maxBytes, '\0');
    size_t done = 0;
    bool ok = true;
    while (done < maxBytes) {
      ssize_t r = ::read(fd, data.data() + done, maxBytes - done);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) ok = false;
      if (r <= 0) break;
      done += static_cast<size_t>(r);
    }
    if (ok) {
      data.resize(done);
      out = std::move(data);
    }
  }
  ::close(fd);
  return out;
}

}  // namespace

std::optional<std::string> ReadRegularFileNoFollow(std::string_view dosDir, std::string_view name,
                                                   size_t maxBytes) {
  OpenDir dir(dosDir);
  if (dir.Fd() < 0) return std::nullopt;
  std::vector<std::string> names = dir.Matches(name);
  if (names.empty()) return std::nullopt;
  int fd = OpenRegularNoFollow(dir.Fd(), names.front());
  if (fd < 0) return std::nullopt;
  return ReadOpened(fd, maxBytes);
}

bool CreateNewFile(std::string_view dosDir, std::string_view name, std::string_view text) {
  OpenDir dir(dosDir);
  if (dir.Fd() < 0) return false;
  const std::string n(name);
  int fd = ::openat(dir.Fd(), n.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = detail::WriteFully(fd, text);
  if (::close(fd) != 0) ok = false;
  if (!ok) ::unlinkat(dir.Fd(), n.c_str(), 0);
  return ok;
}

RegularFileReader::~RegularFileReader() {
  if (fd_ >= 0) ::close(fd_);
}

bool RegularFileReader::Open(std::string_view dosPath) {
  // The earlier file is dropped first, so after a failed Open the size is 0 and ReadAt gives 0
  // bytes.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = 0;
  const std::string host = ResolvePath(dosPath);
  if (host.empty()) return false;
  int fd = ::open(host.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  size_ = static_cast<uint64_t>(st.st_size);
  return true;
}

size_t RegularFileReader::ReadAt(uint64_t offset, void* buf, size_t n) {
  if (fd_ < 0) return 0;
  auto* p = static_cast<char*>(buf);
  size_t done = 0;
  while (done < n) {
    // pread takes its own offset, so calls may come in any order. After a short read of 20 bytes
    // out of 50 at offset 100, the next asks for 30 at 120.
    ssize_t r = ::pread(fd_, p + done, n - done, static_cast<off_t>(offset + done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    done += static_cast<size_t>(r);
  }
  return done;
}

}  // namespace plat
