// Loading one area for a compile and checking all its entries at once.
#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/textutil.h"
#include "duv/lists/list_internal.h"
#include "platform/dosfs.h"

EntryList LoadAreaEntries(const FileCfgRecord& area, FilesBbsLayout& layout) {
  // An unreadable file is an empty area in layout FE.
  EntryList list;
  LoadFilesBbs(list, area, layout, kNoEntryLimit);
  return list;
}

namespace {

std::string EntryKey(std::string_view name, std::string_view ext) {
  std::string key(name);
  key += '.';
  key += ext;
  return key;
}

}  // namespace

void CheckAreaEntries(EntryList& list, const FileCfgRecord& area, FilesBbsLayout layout) {
  const bool needed = std::any_of(list.entries.begin(), list.entries.end(),
                                  [](const auto& e) { return e->NeedsStatusCheck(); });
  if (!needed) return;

  // The directory as the per-entry lookup joins it: the path as stored ("C:\"
  // is the root, "C:" the current directory of C:), an empty path is the
  // current directory.
  const std::string dir = area.filePath.empty() ? std::string(".") : area.filePath;

  // Upper-case NAME.EXT -> the file; of several spellings the exact upper-case
  // one wins, else the first in byte order, as a single lookup would pick.
  std::vector<plat::DirEntry> found = plat::FindFiles(dir, "*.*");
  std::unordered_map<std::string, const plat::DirEntry*> files;
  files.reserve(found.size());
  for (const plat::DirEntry& f : found) {
    const NameParts parts = SplitName(f.name, kMaxNameLength);
    auto [it, inserted] =
        files.try_emplace(EntryKey(parts.base, CutString(parts.ext, kMaxExtLength)), &f);
    const plat::DirEntry& kept = *it->second;
    if (!inserted && kept.hostName != kept.name &&
        (f.hostName == f.name || f.hostName < kept.hostName))
      it->second = &f;
  }

  for (auto& ref : list.entries) {
    FileEntry& e = *ref;
    if (!e.NeedsStatusCheck()) continue;
    const auto it = files.find(EntryKey(e.name, e.extension));
    if (it == files.end())
      ApplyMissingFile(e, layout);
    else
      ApplyFoundFile(e, layout, it->second->size, it->second->dosTime);
  }
}
