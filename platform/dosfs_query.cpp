// Existence, sizes, dates, free space, directory changes and search.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "platform/ascii.h"
#include "platform/dosfs.h"
#include "platform/dosfs_internal.h"
#include "platform/env.h"

namespace plat {
namespace {

// An empty result from ResolvePath, as for an unmapped drive, counts as failure. stat follows
// symbolic links, so a link is judged by its target and a dangling one fails.
bool StatDos(std::string_view dosPath, struct stat& st) {
  std::string host = ResolvePath(dosPath);
  return !host.empty() && stat(host.c_str(), &st) == 0;
}

// A name or pattern as the 11 characters of a DOS directory entry: base and
// extension padded with spaces, "*" widened to "?" up to the end of its field.
std::string To83Template(std::string_view s) {
  size_t dot = s.find('.');
  std::string_view base = s.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : s.substr(dot + 1);
  auto field = [](std::string_view f, size_t width) {
    std::string out;
    for (char c : f) {
      // Stopping at full width drops the excess characters and keeps width - out.size() from
      // wrapping below zero.
      if (out.size() == width) break;
      if (c == '*') {
        out.append(width - out.size(), '?');
        break;
      }
      out += c;
    }
    out.append(width - out.size(), ' ');
    return out;
  };
  return field(base, 8) + field(ext, 3);
}

// DOS search-pattern test on upper-cased 8.3 names: "?" matches any character
// of its field, including the blank padding.
bool MatchesDosPattern(const std::string& patternTemplate, std::string_view name) {
  // Both templates are exactly 11 characters, so the fixed loop stays in range. The pattern "*"
  // becomes eight "?" and three blanks, so it matches only names without an extension; "*.*"
  // matches all.
  std::string n = To83Template(name);
  for (size_t i = 0; i < 11; ++i) {
    if (patternTemplate[i] != '?' && patternTemplate[i] != n[i]) return false;
  }
  return true;
}

}  // namespace

bool IsDosNameChar(unsigned char c) {
  if (c >= 128) return true;
  if (c <= ' ') return false;
  return std::string_view("\"*+,./:;<=>?[\\]|").find(static_cast<char>(c)) == std::string_view::npos;
}

// "NAME.EXT" with 1-8 name characters and 0-3 extension characters.
bool IsValidDosName(std::string_view name) {
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string_view::npos && ext.empty()) return false;
  for (char c : base)
    if (!IsDosNameChar(static_cast<unsigned char>(c))) return false;
  for (char c : ext)
    if (!IsDosNameChar(static_cast<unsigned char>(c))) return false;
  return true;
}

bool PathExists(std::string_view dosPath) {
  struct stat st {};
  return StatDos(dosPath, st);
}

bool IsRegularFile(std::string_view dosPath) {
  struct stat st {};
  return StatDos(dosPath, st) && S_ISREG(st.st_mode);
}

bool IsDirectory(std::string_view dosPath) {
  struct stat st {};
  return StatDos(dosPath, st) && S_ISDIR(st.st_mode);
}

bool CanOpenForRead(std::string_view dosPath) {
  std::string host = ResolvePath(dosPath);
  struct stat st {};
  // The type is checked before opening because open() on a FIFO could block. The open itself then
  // lets the system decide on permissions.
  if (host.empty() || stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  close(fd);
  return true;
}

// A directory or missing file gives nullopt, so 0 always means an existing empty file.
std::optional<int64_t> FileSize(std::string_view dosPath) {
  struct stat st {};
  if (!StatDos(dosPath, st) || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<int64_t>(st.st_size);
}

// The date fills the high 16 bits (7 for the year since 1980, 4 month, 5 day), the time the low 16
// (5 hour, 6 minute, 5 for seconds halved). 2000-03-04 10:20:30 local time gives 0x2864528F.
uint32_t PackDosDateTime(std::time_t t) {
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return (1u << 5 | 1u) << 16;
  int year = tm.tm_year + 1900;
  if (year < 1980) return (1u << 5 | 1u) << 16;  // 1980-01-01 00:00:00, the earliest
  // Seven bits hold 0 to 127, so 2107 is the last year that fits. Only the year is clamped; month,
  // day and time stay.
  if (year > 2107) year = 2107;
  uint32_t date = static_cast<uint32_t>((year - 1980) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
  uint32_t time = static_cast<uint32_t>(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
  return date << 16 | time;
}

std::time_t UnpackDosDateTime(uint32_t packed) {
  uint32_t date = packed >> 16, time = packed & 0xFFFF;
  std::tm tm{};
  // tm_year counts from 1900, hence 80 for 1980.
  tm.tm_year = static_cast<int>(date >> 9) + 80;
  tm.tm_mon = static_cast<int>((date >> 5) & 15) - 1;
  tm.tm_mday = static_cast<int>(date & 31);
  tm.tm_hour = static_cast<int>(time >> 11);
  tm.tm_min = static_cast<int>((time >> 5) & 63);
  tm.tm_sec = static_cast<int>(time & 31) * 2;
  // -1 makes mktime work out daylight saving for that date. mktime also normalizes fields out of
  // range: a packed 0 has month 0 and day 0 and comes out as 1979-11-30.
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

std::optional<uint32_t> GetFileDosTime(std::string_view dosPath) {
  struct stat st {};
  if (!StatDos(dosPath, st)) return std::nullopt;
  return PackDosDateTime(st.st_mtime);
}

bool detail::SetDosTimeAt(int dirFd, const std::string& name, uint32_t packed) {
  timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;  // access time stays
  times[1].tv_sec = UnpackDosDateTime(packed);
  times[1].tv_nsec = 0;
  // A link gets its own time: what it points to may lie outside the area.
  return utimensat(dirFd, name.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

bool SetFileDosTime(std::string_view dosPath, uint32_t packed) {
  std::string host = ResolvePath(dosPath);
  return !host.empty() && detail::SetDosTimeAt(AT_FDCWD, host, packed);
}

// Returns the bytes available to unprivileged users, or -1 on failure. A path that does not exist
// yet is measured at its nearest existing ancestor.
int64_t FreeSpace(std::string_view dosPathOrDrive) {
  std::string host = ResolvePath(dosPathOrDrive);
  if (host.empty()) return -1;
  // A drive whose directory is missing does not exist either; never measure
  // some other file system above it.
  DosPath p = ParseDosPath(dosPathOrDrive);
  struct stat st {};
  if (p.drive && stat(DriveRoot(p.drive).c_str(), &st) != 0) return -1;
  for (;;) {
    struct statvfs vfs {};
    if (statvfs(host.c_str(), &vfs) == 0) {
      return static_cast<int64_t>(vfs.f_bavail) * static_cast<int64_t>(vfs.f_frsize);
    }
    // Only a missing component justifies climbing; other errors, such as denied access, end the
    // search.
    if (errno != ENOENT && errno != ENOTDIR) return -1;
    std::string parent = detail::HostParent(host);
    if (parent == host) return -1;
    host = parent;
  }
}

bool IsCDROMDrive(char drive) {
  drive = AsciiUpper(drive);
  if (drive < 'A' || drive > 'Z') return false;
  // The list is consulted first, so a letter named there counts as a CD-ROM drive even when it has
  // no mapping. Any separators work, since only the letter is searched for.
  if (AsciiUpperCopy(GetEnv("DUV_CDROM_DRIVES")).find(drive) != std::string::npos) return true;
  std::string root = DriveRoot(drive);
  if (root.empty()) return false;
  struct statfs fs {};
  if (statfs(root.c_str(), &fs) != 0) return false;
  constexpr long kIso9660 = 0x9660, kUdf = 0x15013346;
  return fs.f_type == kIso9660 || fs.f_type == kUdf;
}

bool MakeDir(std::string_view dosPath) {
  std::string host = ResolvePath(dosPath);
  if (host.empty()) return false;
  detail::DirChange change({host});
  // mkdir creates one level only, so a missing parent makes this fail.
  bool ok = mkdir(host.c_str(), 0755) == 0;
  change.Done();
  return ok;
}

bool RenamePath(std::string_view from, std::string_view to) {
  std::string src = ResolvePath(from), dst = ResolvePath(to);
  if (src.empty() || dst.empty()) return false;
  struct stat s {
  }, d{};
  if (lstat(src.c_str(), &s) != 0) return false;
  if (lstat(dst.c_str(), &d) == 0) {
    // DOS never renames over another file. The target may be the source
    // itself spelled in another case: then take the new spelling.
    if (s.st_dev != d.st_dev || s.st_ino != d.st_ino) return false;
    DosPath p = ParseDosPath(to);
    if (p.parts.empty()) return false;
    dst = detail::HostParent(dst) + "/" + p.parts.back();
    if (dst == src) return true;
  }
  detail::DirChange change({src, dst});
  int rc = detail::RenameNoReplace(src.c_str(), dst.c_str());
  change.Done();
  return rc == 0;
}

bool ReplacePath(std::string_view from, std::string_view to) {
  std::string src = ResolvePath(from), dst = ResolvePath(to);
  if (src.empty() || dst.empty()) return false;
  struct stat s {
  }, d{};
  if (lstat(src.c_str(), &s) != 0 || S_ISDIR(s.st_mode)) return false;
  if (lstat(dst.c_str(), &d) == 0 && S_ISDIR(d.st_mode)) return false;
  bool ok = rename(src.c_str(), dst.c_str()) == 0;
  detail::InvalidateParentOf(src);
  detail::InvalidateParentOf(dst);
  if (ok) {
    int dfd = ::open(detail::HostParent(dst).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
      fsync(dfd);
      ::close(dfd);
    }
  }
  return ok;
}

bool DeletePath(std::string_view dosPath) {
  std::string host = ResolvePath(dosPath);
  if (host.empty()) return false;
  struct stat st {};
  // lstat looks at a link itself, so a link to a directory passes and unlink removes the link, not
  // its target.
  if (lstat(host.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  detail::DirChange change({host});
  bool ok = unlink(host.c_str()) == 0;
  change.Done();
  return ok;
}

bool RemoveDir(std::string_view dosPath) {
  std::string host = ResolvePath(dosPath);
  if (host.empty()) return false;
  detail::DirChange change({host});
  // rmdir refuses a directory that still has entries.
  bool ok = rmdir(host.c_str()) == 0;
  change.Done();
  return ok;
}

namespace {
// Null means no hook. FindFiles calls it with the host directory before each file status query;
// being atomic, it can be changed while another thread searches.
std::atomic<FileStatusHook> g_fileStatusHook{nullptr};
}  // namespace

void SetFileStatusHook(FileStatusHook hook) { g_fileStatusHook.store(hook); }

DirSearch::~DirSearch() { Close(); }

void DirSearch::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  std::vector<std::string>().swap(names_);
}

bool DirSearch::Open(std::string_view dosDir, std::string_view pattern) {
  host_ = ResolvePath(dosDir);
  if (host_.empty()) return false;
  DIR* d = opendir(host_.c_str());
  if (!d) return false;
  const std::string tmpl = To83Template(AsciiUpperCopy(pattern));
  while (dirent* e = readdir(d)) {
    std::string_view n = e->d_name;
    if (!IsValidDosName(n)) continue;  // hidden names (a leading ".") are never 8.3
    if (MatchesDosPattern(tmpl, AsciiUpperCopy(n))) names_.emplace_back(n);
  }
  // The statuses are taken relative to the directory as it was read.
  fd_ = ::dup(dirfd(d));
  closedir(d);
  if (fd_ < 0) names_.clear();
  return fd_ >= 0;
}

bool DirSearch::Stat(size_t i, DirEntry& out) const {
  const std::string& n = names_[i];
  if (FileStatusHook hook = g_fileStatusHook.load(std::memory_order_relaxed)) hook(host_);
  struct stat st {};
  if (fstatat(fd_, n.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode)) return false;
  out.hostName = n;
  out.name = n;
  for (char& c : out.name) c = AsciiUpper(c);
  out.size = static_cast<int64_t>(st.st_size);
  out.dosTime = PackDosDateTime(st.st_mtime);
  return true;
}

std::vector<DirEntry> FindFiles(std::string_view dosDir, std::string_view pattern) {
  std::vector<DirEntry> out;
  DirSearch search;
  if (!search.Open(dosDir, pattern)) return out;
  DirEntry found;
  for (size_t i = 0; i < search.Count(); ++i)
    if (search.Stat(i, found)) out.push_back(found);
  return out;
}

std::vector<std::string> FindNonDosFiles(std::string_view dosDir) {
  std::vector<std::string> out;
  const std::string host = ResolvePath(dosDir);
  if (host.empty()) return out;
  DIR* d = opendir(host.c_str());
  if (!d) return out;
  while (dirent* e = readdir(d)) {
    std::string_view n = e->d_name;
    if (n.empty() || n[0] == '.' || IsValidDosName(n)) continue;  // hidden, or a DOS name
    struct stat st {};
    if (fstatat(dirfd(d), e->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    out.emplace_back(n);
  }
  closedir(d);
  return out;
}

}  // namespace plat
