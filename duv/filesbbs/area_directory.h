// One scan of an area's directory answering the status checks of many
// entries: what CheckFileStatus gives, without a path lookup per entry.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "duv/filesbbs/entries.h"
#include "platform/dosfs.h"

struct FileCfgRecord;

// The area's directory for the status checks of its entries, scanned once,
// at the first entry that needs it. Areas whose FILES.BBS carries size and
// date are not scanned at all.
class AreaDirectory {
 public:
  explicit AreaDirectory(const FileCfgRecord& area);
  // The directory that is scanned, as the per-entry lookup joins it.
  static std::string ScanPath(const FileCfgRecord& area);
  // The scan taken already (FindFiles of ScanPath, in any order), for a
  // caller that took the statuses on several threads.
  void UseScan(std::vector<plat::DirEntry> found);
  // The result CheckFileStatus gives, for an entry not checked yet.
  void Check(FileEntry& e, FilesBbsLayout layout);

 private:
  void Load();
  const FileCfgRecord& area_;
  bool loaded_ = false;
  bool scanGiven_ = false;
  std::vector<plat::DirEntry> found_;
  std::unordered_map<std::string, const plat::DirEntry*> files_;
};

// Brings every entry not checked yet in line with the area's directory.
void CheckAreaEntries(EntryList& list, const FileCfgRecord& area, FilesBbsLayout layout);
