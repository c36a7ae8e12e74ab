// Directory-listing cache: the list compilers look up thousands of names per
// area, and a case-insensitive lookup would otherwise scan the directory each
// time. A listing is reused while the directory's inode and mtime are
// unchanged, and dropped whenever this layer changes the directory. A listing
// taken within the last few seconds of the directory's mtime is not trusted
// (a change in the same timestamp tick would not show), so it is re-read.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/dosfs_internal.h"

namespace plat::detail {
namespace {

// Coarsest timestamp step we expect (FAT keeps two seconds), plus margin.
constexpr std::time_t kRacySeconds = 3;

struct Listing {
  dev_t dev = 0;
  ino_t ino = 0;
  timespec mtime{};
  bool trusted = false;  // false: re-read on the next lookup
  // Upper-cased name -> on-disk names, sorted in byte order.
  std::unordered_map<std::string, std::vector<std::string>> names;
};

std::unordered_map<std::string, Listing>& Cache() {
  static std::unordered_map<std::string, Listing> cache;
  return cache;
}

std::string FoldCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool ReadListing(const std::string& hostDir, const struct stat& st, Listing& out) {
  std::time_t now = std::time(nullptr);
  DIR* d = opendir(hostDir.c_str());
  if (!d) return false;
  out = Listing{};
  out.dev = st.st_dev;
  out.ino = st.st_ino;
  out.mtime = st.st_mtim;
  out.trusted = st.st_mtim.tv_sec + kRacySeconds < now;
  while (dirent* e = readdir(d)) {
    std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    out.names[FoldCase(n)].emplace_back(n);
  }
  closedir(d);
  for (auto& [key, list] : out.names) std::sort(list.begin(), list.end());
  return true;
}

const Listing* GetListing(const std::string& hostDir) {
  struct stat st {};
  auto& cache = Cache();
  if (stat(hostDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    cache.erase(hostDir);
    return nullptr;
  }
  auto it = cache.find(hostDir);
  if (it != cache.end() && it->second.trusted && it->second.dev == st.st_dev &&
      it->second.ino == st.st_ino && SameTime(it->second.mtime, st.st_mtim)) {
    return &it->second;
  }
  Listing fresh;
  if (!ReadListing(hostDir, st, fresh)) {
    cache.erase(hostDir);
    return nullptr;
  }
  return &(cache[hostDir] = std::move(fresh));
}

}  // namespace

std::string FindInDirectory(const std::string& hostDir, std::string_view name) {
  const Listing* l = GetListing(hostDir);
  if (!l) return {};
  auto it = l->names.find(FoldCase(name));
  if (it == l->names.end()) return {};
  const auto& list = it->second;
  if (std::binary_search(list.begin(), list.end(), std::string(name))) return std::string(name);
  return list.front();
}

void InvalidateDirectory(const std::string& hostDir) { Cache().erase(hostDir); }

void InvalidateParentOf(const std::string& hostPath) {
  InvalidateDirectory(HostParent(hostPath));
}

std::string HostParent(const std::string& hostPath) {
  std::string p = hostPath;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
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
