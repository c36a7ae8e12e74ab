// Directory-listing cache: the list compilers look up thousands of names per
// area, and a case-insensitive lookup would otherwise scan the directory each
// time. Listings are keyed by the directory's device and inode (so every path
// spelling of one directory shares one listing), reused while its mtime and
// ctime are unchanged (ctime too, since a program may set the mtime back after
// adding a file, as archivers do), and dropped whenever this layer changes the
// directory. A listing taken within the last few seconds of the directory's
// mtime is not trusted (a change in the same timestamp tick would not show),
// so it is re-read.
//
// The list compilers read areas on several threads: one mutex guards the
// cache, and directories are read outside it so that scans do not wait for
// each other.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ascii.h"
#include "platform/dosfs_internal.h"

namespace plat::detail {
namespace {

// Coarsest timestamp step we expect (FAT keeps two seconds), plus margin.
constexpr std::time_t kRacySeconds = 3;

struct Listing {
  timespec mtime{}, ctime{};
  bool trusted = false;  // false: re-read on the next lookup
  // Upper-cased name -> on-disk names, sorted in byte order.
  std::unordered_map<std::string, std::vector<std::string>> names;
};

struct DirKey {
  dev_t dev;
  ino_t ino;
  bool operator==(const DirKey&) const = default;
};
struct DirKeyHash {
  size_t operator()(const DirKey& k) const {
    return std::hash<uint64_t>()(static_cast<uint64_t>(k.ino) * 1000003u ^ static_cast<uint64_t>(k.dev));
  }
};

std::unordered_map<DirKey, Listing, DirKeyHash>& Cache() {
  static std::unordered_map<DirKey, Listing, DirKeyHash> cache;
  return cache;
}

std::mutex& CacheMutex() {
  static std::mutex m;
  return m;
}


bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool ReadListing(const std::string& hostDir, const struct stat& st, Listing& out) {
  std::time_t now = std::time(nullptr);
  DIR* d = opendir(hostDir.c_str());
  if (!d) return false;
  out = Listing{};
  out.mtime = st.st_mtim;
  out.ctime = st.st_ctim;
  out.trusted = st.st_mtim.tv_sec + kRacySeconds < now;
  while (dirent* e = readdir(d)) {
    std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    out.names[AsciiUpperCopy(n)].emplace_back(n);
  }
  closedir(d);
  for (auto& [key, list] : out.names) std::sort(list.begin(), list.end());
  return true;
}

// Exact spelling if listed, else the first case-insensitive match.
std::string Pick(const Listing& l, std::string_view name) {
  auto it = l.names.find(AsciiUpperCopy(name));
  if (it == l.names.end()) return {};
  const auto& list = it->second;
  if (std::binary_search(list.begin(), list.end(), name, std::less<>())) return std::string(name);
  return list.front();
}

}  // namespace

std::string FindInDirectory(const std::string& hostDir, std::string_view name) {
  struct stat st {};
  if (stat(hostDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  auto& cache = Cache();
  const DirKey key{st.st_dev, st.st_ino};
  {
    std::lock_guard lock(CacheMutex());
    auto it = cache.find(key);
    if (it != cache.end() && it->second.trusted && SameTime(it->second.mtime, st.st_mtim) &&
        SameTime(it->second.ctime, st.st_ctim)) {
      return Pick(it->second, name);  // the common case: no further system call
    }
  }
  // No listing to trust: the exact spelling wins outright and needs none.
  std::string exact = hostDir == "/" ? "/" : hostDir + "/";
  exact += name;
  struct stat entry {};
  if (lstat(exact.c_str(), &entry) == 0) return std::string(name);
  Listing fresh;
  const bool read = ReadListing(hostDir, st, fresh);
  std::lock_guard lock(CacheMutex());
  if (!read) {
    cache.erase(key);
    return {};
  }
  return Pick(cache[key] = std::move(fresh), name);
}

void InvalidateDirectory(const std::string& hostDir) {
  struct stat st {};
  if (stat(hostDir.c_str(), &st) != 0) return;
  std::lock_guard lock(CacheMutex());
  Cache().erase(DirKey{st.st_dev, st.st_ino});
}

void InvalidateParentOf(const std::string& hostPath) {
  InvalidateDirectory(HostParent(hostPath));
}

std::string WithoutTrailingSlashes(std::string hostPath) {
  while (hostPath.size() > 1 && hostPath.back() == '/') hostPath.pop_back();
  return hostPath;
}

std::string HostParent(const std::string& hostPath) {
  const std::string p = WithoutTrailingSlashes(hostPath);
  auto slash = p.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return p.substr(0, slash);
}

std::string ErrnoText(int err) {
  char buf[256];
  // GNU strerror_r returns the text, which may not be buf.
  return strerror_r(err, buf, sizeof buf);
}

}  // namespace plat::detail
