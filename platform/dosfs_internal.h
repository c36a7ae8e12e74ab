// Pieces the dosfs*.cpp files share; not for code above platform/.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dosfs.h"

namespace plat::detail {

// Name of an entry in hostDir that equals name ignoring ASCII case: the exact
// spelling when present, else the first match in byte order; empty when none
// (or hostDir cannot be listed). Served from the directory cache.
std::string FindInDirectory(const std::string& hostDir, std::string_view name);

// FindInDirectory for a directory held open as dirFd, whose status the caller
// has taken (one call for any number of names). sure: the listing was current
// and complete, so an empty name means there is no such entry; otherwise the
// caller tries the exact spelling itself.
struct Found {
  std::string name;
  bool sure = false;
};
Found FindInOpenDirectory(int dirFd, const struct stat& dirStatus, std::string_view name);

// Forget the cached listing of hostDir; every change made through this layer
// calls it for the directory it touched.
void InvalidateDirectory(const std::string& hostDir);
// Same for the directory of that device and inode (no system call).
void InvalidateListing(uint64_t device, uint64_t inode);
// Same for the directory that holds hostPath.
void InvalidateParentOf(const std::string& hostPath);

// Brackets a change this layer makes to names: made before it with every name
// it may add, rename or remove (host paths), Done() after it. A cached listing
// that was current and trusted before gets the names' new state patched in;
// any other is dropped, as every touched one is when Done() is never reached.
class DirChange {
 public:
  explicit DirChange(std::initializer_list<std::string> hostPaths);
  DirChange(const DirChange&) = delete;
  DirChange& operator=(const DirChange&) = delete;
  ~DirChange();
  // One more name, e.g. a temporary whose name is known only now; its
  // directory must be one noted before the change began.
  void Add(const std::string& hostPath);
  void Done();

 private:
  struct Dir {
    std::string host;
    bool known = false;  // its times were read before the change
    dev_t dev{};
    ino_t ino{};
    timespec mtime{}, ctime{};
    std::vector<std::string> names;
  };
  std::vector<Dir> dirs_;
  bool done_ = false;
};

// Test seams: how many times a directory was read into the cache; a switch
// that makes the cache see whole-second times, as on FAT; the time the cache
// takes as now, in nanoseconds since the epoch (0: the real clock).
long DirectoryReadsForTest();
void CoarseTimesForTest(bool on);
void SetNowForTest(int64_t ns);

// Parent directory of a host path ("/a/b" -> "/a", "/a" -> "/").
std::string HostParent(const std::string& hostPath);
// The host path without the slashes that end it ("/a/b//" -> "/a/b"); "/" stays.
std::string WithoutTrailingSlashes(std::string hostPath);
// rename(2) that never replaces an existing name, not even in a race:
// RENAME_NOREPLACE, else a hard link and an unlink. 0, or -1 with errno.
int RenameNoReplace(const char* from, const char* to);

// renameat2 that never replaces, relative to directory descriptors (or
// AT_FDCWD); as RenameNoReplace.
int RenameNoReplaceAt(int fromDir, const char* from, int toDir, const char* to);

// The errno the fault-injection hook asks for at this step, 0 for none.
int Injected(FsStep step);
// When this run started: temporaries older than that are a killed run's.
std::time_t RunStart();
// Test seam: the run starts at t (a later run sweeps what this one left).
void SetRunStartForTest(std::time_t t);
// Named temporaries that SIGINT, SIGTERM and SIGHUP remove: a slot number
// (-1 when all are taken), released again when the file has its name.
int RegisterTemp(const std::string& hostPath);
void UnregisterTemp(int slot);
// Six random letters and digits for a temporary's name.
std::string RandomSuffix();

// The file name in dirFd (or a path with AT_FDCWD) gets the packed DOS time
// as its modification time, a link its own; the access time stays.
bool SetDosTimeAt(int dirFd, const std::string& name, uint32_t packed);

// strerror text of an errno value.
std::string ErrnoText(int err);

// Writes all the bytes, going on after EINTR and short writes; false when a
// write fails. Async-signal-safe: only write().
bool WriteFully(int fd, std::string_view bytes);

// Removes name in dirFd whatever its kind: a link as a link (never followed),
// a directory with what it holds, to a bounded depth. True when it is gone.
bool RemoveEntryNoFollow(int dirFd, const std::string& name);

}  // namespace plat::detail
