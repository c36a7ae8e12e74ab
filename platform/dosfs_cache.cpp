// Directory-listing cache: the list compilers look up thousands of names per
// area, and a case-insensitive lookup would otherwise scan the directory each
// time. Listings are keyed by the directory's device and inode (so every path
// spelling of one directory shares one listing), reused while its mtime and
// ctime are unchanged (ctime too, since a program may set the mtime back after
// adding a file, as archivers do).
//
// A listing taken within the racy window of the directory's mtime is not
// trusted (a change in the same timestamp tick would not show), so it is
// re-read. The window is 3 s where the directory's times are whole seconds (FAT
// keeps two), and 50 ms where they carry nanoseconds: the kernel stamps
// changes from a clock that moves every few milliseconds.
//
// A change this layer makes itself (DirChange) patches a trusted listing that
// was current just before it, instead of dropping it, so a bulk move into a big
// directory does not list it again for each file. What a patch cannot see: an
// outside change made while ours runs, or in the same clock tick right after
// it, leaves the times as ours left them. So a patched listing is only used
// (exact spelling looked up first) until its racy window has passed, then read
// once more; the remaining blind spot is a case variant that someone else adds
// during a burst of our own changes, up to 50 ms after the last of them. On
// whole-second times the window would be seconds, so there a change drops the
// listing as before.
//
// The list compilers read areas on several threads: one mutex guards the
// cache, and directories are read outside it so that scans do not wait for
// each other.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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
constexpr int64_t kRacyCoarseNs = 3'000'000'000;
// Fine-grained times: several kernel clock ticks.
constexpr int64_t kRacyFineNs = 50'000'000;

std::atomic<bool> g_coarseForTest{false};
std::atomic<long> g_readsForTest{0};
std::atomic<int64_t> g_nowForTest{0};

struct Times {
  dev_t dev{};
  ino_t ino{};
  timespec mtime{}, ctime{};
};

Times TimesOf(const struct stat& st) {
  Times t{st.st_dev, st.st_ino, st.st_mtim, st.st_ctim};
  if (g_coarseForTest) t.mtime.tv_nsec = t.ctime.tv_nsec = 0;
  return t;
}

bool Coarse(const timespec& t) { return t.tv_nsec == 0; }

int64_t Ns(const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

int64_t NowNs() {
  if (const int64_t fixed = g_nowForTest) return fixed;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return Ns(now);
}

// True once no later change can carry the same mtime.
bool PastRacyWindow(const timespec& mtime, int64_t nowNs) {
  return Ns(mtime) + (Coarse(mtime) ? kRacyCoarseNs : kRacyFineNs) < nowNs;
}

struct Listing {
  timespec mtime{}, ctime{};
  bool trusted = false;  // false: re-read on the next lookup
  // Kept current by our own changes: see the file comment.
  bool patched = false;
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

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// Usable without reading the directory again, given its times now.
bool Current(const Listing& l, const Times& t, int64_t nowNs) {
  return l.trusted && SameTime(l.mtime, t.mtime) && SameTime(l.ctime, t.ctime) &&
         (!l.patched || !PastRacyWindow(l.mtime, nowNs));
}

// Reads the open directory d into out and closes d.
bool ReadListingFrom(DIR* d, const Times& t, Listing& out) {
  const int64_t now = NowNs();
  if (!d) return false;
  ++g_readsForTest;
  out = Listing{};
  out.mtime = t.mtime;
  out.ctime = t.ctime;
  out.trusted = PastRacyWindow(t.mtime, now);
  while (dirent* e = readdir(d)) {
    std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    out.names[AsciiUpperCopy(n)].emplace_back(n);
  }
  closedir(d);
  for (auto& [key, list] : out.names) std::sort(list.begin(), list.end());
  return true;
}

bool ReadListing(const std::string& hostDir, const Times& t, Listing& out) {
  return ReadListingFrom(opendir(hostDir.c_str()), t, out);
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
  const Times t = TimesOf(st);
  const DirKey key{t.dev, t.ino};
  std::string exact = hostDir == "/" ? "/" : hostDir + "/";
  exact += name;
  struct stat entry {};
  {
    std::unique_lock lock(CacheMutex());
    auto it = cache.find(key);
    if (it != cache.end() && Current(it->second, t, NowNs())) {
      if (!it->second.patched) return Pick(it->second, name);  // the common case: no further system call
      std::string picked = Pick(it->second, name);
      lock.unlock();
      // A name added by someone else since our last change shows here at least.
      if (picked != name && lstat(exact.c_str(), &entry) == 0) return std::string(name);
      return picked;
    }
  }
  // No listing to trust: the exact spelling wins outright and needs none.
  if (lstat(exact.c_str(), &entry) == 0) return std::string(name);
  Listing fresh;
  const bool read = ReadListing(hostDir, t, fresh);
  std::lock_guard lock(CacheMutex());
  if (!read) {
    cache.erase(key);
    return {};
  }
  return Pick(cache[key] = std::move(fresh), name);
}

Found FindInOpenDirectory(int dirFd, const struct stat& dirStatus, std::string_view name) {
  if (!S_ISDIR(dirStatus.st_mode)) return {};
  const Times t = TimesOf(dirStatus);
  const DirKey key{t.dev, t.ino};
  {
    std::lock_guard lock(CacheMutex());
    auto& cache = Cache();
    auto it = cache.find(key);
    if (it != cache.end() && Current(it->second, t, NowNs()))
      return {Pick(it->second, name), !it->second.patched};
    // Read within the racy window of these very times: usable, not sure (the
    // caller asks for the exact spelling), rather than read again per name.
    if (it != cache.end() && !it->second.trusted && SameTime(it->second.mtime, t.mtime) &&
        SameTime(it->second.ctime, t.ctime))
      return {Pick(it->second, name), false};
  }
  Listing fresh;
  const int fd = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* d = fd >= 0 ? fdopendir(fd) : nullptr;
  if (fd >= 0 && !d) close(fd);
  const bool read = ReadListingFrom(d, t, fresh);
  std::lock_guard lock(CacheMutex());
  if (!read) {
    Cache().erase(key);
    return {};
  }
  const bool sure = fresh.trusted;
  return {Pick(Cache()[key] = std::move(fresh), name), sure};
}

DirChange::DirChange(std::initializer_list<std::string> hostPaths) {
  for (const std::string& p : hostPaths) Add(p);
}

void DirChange::Add(const std::string& hostPath) {
  const std::string dir = HostParent(hostPath);
  const std::string path = WithoutTrailingSlashes(hostPath);
  const std::string name = path.substr(path.rfind('/') + 1);
  auto it = std::find_if(dirs_.begin(), dirs_.end(), [&](const Dir& d) { return d.host == dir; });
  if (it == dirs_.end()) {
    Dir d;
    d.host = dir;
    struct stat st {};
    d.known = stat(dir.c_str(), &st) == 0;
    if (d.known) {
      const Times t = TimesOf(st);
      d.dev = t.dev;
      d.ino = t.ino;
      d.mtime = t.mtime;
      d.ctime = t.ctime;
    }
    dirs_.push_back(std::move(d));
    it = dirs_.end() - 1;
  }
  if (std::find(it->names.begin(), it->names.end(), name) == it->names.end()) it->names.push_back(name);
}

void DirChange::Done() {
  done_ = true;
  for (const Dir& d : dirs_) {
    struct stat st {};
    if (!d.known || stat(d.host.c_str(), &st) != 0) {
      InvalidateDirectory(d.host);
      continue;
    }
    const Times after = TimesOf(st);
    // The new state of each name, taken outside the lock.
    std::vector<std::pair<std::string, bool>> state;
    for (const std::string& n : d.names) {
      struct stat entry {};
      const std::string host = (d.host == "/" ? "" : d.host) + "/" + n;
      state.emplace_back(n, lstat(host.c_str(), &entry) == 0);
    }
    std::lock_guard lock(CacheMutex());
    auto& cache = Cache();
    auto it = cache.find(DirKey{d.dev, d.ino});
    if (it == cache.end()) continue;
    Listing& l = it->second;
    const Times before{d.dev, d.ino, d.mtime, d.ctime};
    if (after.dev != d.dev || after.ino != d.ino || Coarse(after.mtime) || !Current(l, before, NowNs())) {
      cache.erase(it);
      continue;
    }
    for (const auto& [n, exists] : state) {
      const std::string key = AsciiUpperCopy(n);
      auto& list = l.names[key];
      auto pos = std::lower_bound(list.begin(), list.end(), n);
      const bool listed = pos != list.end() && *pos == n;
      if (exists && !listed) list.insert(pos, n);
      if (!exists && listed) list.erase(pos);
      if (list.empty()) l.names.erase(key);
    }
    l.mtime = after.mtime;
    l.ctime = after.ctime;
    l.patched = true;
  }
}

DirChange::~DirChange() {
  if (done_) return;
  for (const Dir& d : dirs_) InvalidateDirectory(d.host);
}

long DirectoryReadsForTest() { return g_readsForTest; }
void CoarseTimesForTest(bool on) { g_coarseForTest = on; }
void SetNowForTest(int64_t ns) { g_nowForTest = ns; }

void InvalidateDirectory(const std::string& hostDir) {
  struct stat st {};
  if (stat(hostDir.c_str(), &st) != 0) return;
  std::lock_guard lock(CacheMutex());
  Cache().erase(DirKey{st.st_dev, st.st_ino});
}

void InvalidateListing(uint64_t device, uint64_t inode) {
  std::lock_guard lock(CacheMutex());
  Cache().erase(DirKey{static_cast<dev_t>(device), static_cast<ino_t>(inode)});
}

void InvalidateParentOf(const std::string& hostPath) { InvalidateDirectory(HostParent(hostPath)); }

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
