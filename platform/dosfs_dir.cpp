// One status call per file: the status of a path in one call, and directories
// held open so that a command over many files resolves them once.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/dosfs.h"
#include "platform/dosfs_internal.h"

namespace plat {
namespace {

FileStatus StatusOf(const struct stat& st) {
  FileStatus f;
  f.regular = S_ISREG(st.st_mode);
  f.directory = S_ISDIR(st.st_mode);
  // Read-only means that no write bit is set for owner, group or others: 0444 is read-only, 0644
  // and 0200 are not.
  f.readOnly = (st.st_mode & 0222) == 0;
  f.size = static_cast<int64_t>(st.st_size);
  f.dosTime = PackDosDateTime(st.st_mtime);
  f.device = static_cast<uint64_t>(st.st_dev);
  f.inode = static_cast<uint64_t>(st.st_ino);
  return f;
}

// One component inside the directory, never a way out of it.
bool PlainName(std::string_view name) {
  // A NUL is refused because the name later goes to system calls as a C string, which would end
  // there and address a different entry.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

}  // namespace

std::optional<FileStatus> StatFile(std::string_view dosPath) {
  const std::string host = ResolvePath(dosPath);
  struct stat st {};
  if (host.empty() || stat(host.c_str(), &st) != 0) return std::nullopt;
  return StatusOf(st);
}

DirHandle::~DirHandle() { Close(); }

// The assignment closes this object first, so fd_ must already hold its "not open" value here.
DirHandle::DirHandle(DirHandle&& o) noexcept { *this = std::move(o); }

DirHandle& DirHandle::operator=(DirHandle&& o) noexcept {
  if (this != &o) {
    Close();
    fd_ = o.fd_;
    writable_ = o.writable_;
    swept = o.swept;
    host_ = std::move(o.host_);
    dev_ = o.dev_;
    ino_ = o.ino_;
    times_ = o.times_;
    o.fd_ = -1;
  }
  return *this;
}

bool DirHandle::Open(std::string_view dosDir) { return OpenResolved(ResolvePath(dosDir)); }

bool DirHandle::OpenResolved(const std::string& hostDir) {
  Close();
  std::string host = hostDir;
  if (host.empty()) return false;
  fd_ = ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) return false;
  host_ = detail::WithoutTrailingSlashes(std::move(host));
  Refresh();
  // Refresh closes the handle when fstat fails, so success is asked of the handle, not assumed
  // from the open.
  return IsOpen();
}

void DirHandle::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  writable_ = -1;
  swept = false;
  host_.clear();
}

bool DirHandle::Writable() {
  // Below zero means not asked yet; 0 or 1 is kept until Close, so a later change of rights goes
  // unnoticed.
  if (writable_ < 0) writable_ = fd_ >= 0 && faccessat(fd_, ".", W_OK, 0) == 0;
  return writable_ == 1;
}

void DirHandle::Changed() {
  if (fd_ < 0) return;
  // Both steps are needed: Lookup passes the stored times, so without Refresh the next listing
  // would be filed under the old ones.
  detail::InvalidateListing(dev_, ino_);
  Refresh();
}

void DirHandle::Refresh() {
  struct stat st {};
  if (fd_ < 0) return;
  if (fstat(fd_, &st) != 0) {
    Close();
    return;
  }
  dev_ = static_cast<uint64_t>(st.st_dev);
  ino_ = static_cast<uint64_t>(st.st_ino);
  times_ = {st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
}

std::string DirHandle::Find(std::string_view name) {
  std::string onDisk;
  Stat(name, onDisk);
  return onDisk;
}

std::optional<FileStatus> DirHandle::Stat(std::string_view name) {
  std::string onDisk;
  return Stat(name, onDisk);
}

// The caller's out must point to a struct stat, which holds the entry's status when the returned
// on-disk name is not empty; flags go to fstatat.
std::string DirHandle::Lookup(std::string_view name, int flags, void* out) {
  auto* st = static_cast<struct stat*>(out);
  if (fd_ < 0 || !PlainName(name)) return {};
  // The directory as it was at Open or Refresh: the key of its listing.
  struct stat dir {};
  // Rebuilt from stored values, so a run of lookups costs no fstat of the directory per name.
  dir.st_mode = S_IFDIR;
  dir.st_dev = static_cast<dev_t>(dev_);
  dir.st_ino = static_cast<ino_t>(ino_);
  dir.st_mtim = {static_cast<time_t>(times_.mtimeSec), static_cast<long>(times_.mtimeNsec)};
  dir.st_ctim = {static_cast<time_t>(times_.ctimeSec), static_cast<long>(times_.ctimeNsec)};
  const detail::Found found = detail::FindInOpenDirectory(fd_, dir, name);
  // A listing that may miss a recent change: the exact spelling is asked.
  const std::string exact(name);
  // With only "readme.txt" listed, a request for a newly added "README.TXT" is answered here. When
  // the names already match, the next line makes the one status call.
  if (!found.sure && found.name != name && fstatat(fd_, exact.c_str(), st, flags) == 0) return exact;
  // A listed name may have been deleted since; the failing status call turns it into "not found".
  if (found.name.empty() || fstatat(fd_, found.name.c_str(), st, flags) != 0) return {};
  return found.name;
}

std::optional<FileStatus> DirHandle::Stat(std::string_view name, std::string& onDisk) {
  struct stat st {};
  // Flags of 0 follow symlinks, so a dangling link yields no status.
  onDisk = Lookup(name, 0, &st);
  if (onDisk.empty()) return std::nullopt;
  return StatusOf(st);
}

int DirHandle::Erase(std::string_view name) {
  struct stat st {};
  // The link itself is examined, as unlinkat removes the link and not its target.
  const std::string onDisk = Lookup(name, AT_SYMLINK_NOFOLLOW, &st);
  if (onDisk.empty()) return ENOENT;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  // Unlinking needs rights on the directory only, so a 0444 file would vanish without this test.
  if (S_ISREG(st.st_mode) && ((st.st_mode & 0222) == 0 || faccessat(fd_, onDisk.c_str(), W_OK, 0) != 0))
    return EACCES;
  // The cached listing and stored times stay as they were until Changed is called, which lets one
  // call serve many erasures.
  if (unlinkat(fd_, onDisk.c_str(), 0) != 0) return errno;
  return 0;
}

bool DirHandle::SetDosTime(std::string_view name, uint32_t packed) {
  struct stat st {};
  const std::string onDisk = Lookup(name, AT_SYMLINK_NOFOLLOW, &st);
  return !onDisk.empty() && detail::SetDosTimeAt(fd_, onDisk, packed);
}

}  // namespace plat
