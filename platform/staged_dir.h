// A directory of many files published as a whole: built beside its target
// (TARGET.new) and swapped in by renames, the previous one kept as TARGET.old
// until the next publication. A reader of TARGET (a web server) sees the old
// tree or the new one, never a mix or a half-written one; a failure or a
// killed run leaves TARGET as it was (a TARGET.new that a killed run left is
// removed by the next Begin). TARGET.new is locked while it is built, so a
// second run started meanwhile stops with an error instead of taking it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dosfs.h"

namespace plat {

// What tells that a file or directory changed: identity, size and the
// modification and status-change times to the nanosecond. nullopt when
// nothing is there.
struct PathStamp {
  uint64_t device = 0, inode = 0;
  int64_t size = 0, mtimeNs = 0, ctimeNs = 0;
  bool directory = false;
  bool operator==(const PathStamp&) const = default;
};
std::optional<PathStamp> StampOf(std::string_view dosPath);

class StagedDirectory {
 public:
  StagedDirectory() = default;
  ~StagedDirectory();  // without Commit: the staged tree is removed
  StagedDirectory(const StagedDirectory&) = delete;
  StagedDirectory& operator=(const StagedDirectory&) = delete;

  // target is a DOS or host path whose parent directory exists; an existing
  // target must be a directory. Throws IoError.
  void Begin(std::string_view target);
  const std::string& Target() const { return target_; }  // host path, no trailing "/"
  // The host path of a file of the staged tree.
  std::string StagedPath(std::string_view name) const { return staged_ + "/" + std::string(name); }

  // A new file of the staged tree (a plain name, no separator). Buffered;
  // synced at Commit. Throws IoError.
  class Output {
   public:
    Output(Output&&) = default;
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    void Write(std::string_view bytes);
    void Close();  // throws IoError
   private:
    friend class StagedDirectory;
    Output() = default;
    void Flush();
    File file_;
    std::string buf_;
  };
  Output Create(std::string_view name);
  void WriteFile(std::string_view name, std::string_view bytes);

  // A regular file of the current target (as published before), read whole;
  // nullopt when it is not there.
  std::optional<std::string> ReadPublished(std::string_view name) const;
  // Takes a regular file of the current target into the staged tree unchanged
  // (a hard link; a copy where links cannot be made). False when it is not
  // there; throws IoError when it cannot be taken.
  bool KeepPublished(std::string_view name);

  // Syncs the staged tree and swaps it in: TARGET.old removed, TARGET renamed
  // to TARGET.old, the staged tree to TARGET (one exchange of the two names
  // where the file system has it, so TARGET is never missing). Throws IoError;
  // before the swap a failure leaves TARGET as it was.
  void Commit();
  void Abort();

 private:
  std::string target_, staged_, old_;
  int dirFd_ = -1;  // the staged tree
};

}  // namespace plat
