// Reading one area for a compile: its FILES.BBS streamed entry by entry, each
// entry checked against one scan of the area's directory.
#include <algorithm>
#include <cerrno>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/textutil.h"
#include "duv/lists/list_internal.h"
#include "duv/ui/log.h"
#include "platform/dosfs.h"

namespace {

std::string EntryKey(std::string_view name, std::string_view ext) {
  std::string key(name);
  key += '.';
  key += ext;
  return key;
}

}  // namespace

AreaDirectory::AreaDirectory(const FileCfgRecord& area) : area_(area) {}

void AreaDirectory::Check(FileEntry& e, FilesBbsLayout layout) {
  if (!e.NeedsStatusCheck()) return;
  if (!loaded_) Load();
  const auto it = files_.find(EntryKey(e.name, e.extension));
  if (it == files_.end())
    ApplyMissingFile(e, layout);
  else
    ApplyFoundFile(e, layout, it->second->size, it->second->dosTime);
}

void AreaDirectory::Load() {
  loaded_ = true;
  // The directory as the per-entry lookup joins it: the path as stored ("C:\"
  // is the root, "C:" the current directory of C:), an empty path is the
  // current directory.
  const std::string dir = area_.filePath.empty() ? std::string(".") : area_.filePath;
  // Upper-case NAME.EXT -> the file; of several spellings the exact upper-case
  // one wins, else the first in byte order, as a single lookup would pick.
  found_ = plat::FindFiles(dir, "*.*");
  files_.reserve(found_.size());
  for (const plat::DirEntry& f : found_) {
    const NameParts parts = SplitName(f.name, kMaxNameLength);
    auto [it, inserted] =
        files_.try_emplace(EntryKey(parts.base, CutString(parts.ext, kMaxExtLength)), &f);
    const plat::DirEntry& kept = *it->second;
    if (!inserted && kept.hostName != kept.name &&
        (f.hostName == f.name || f.hostName < kept.hostName))
      it->second = &f;
  }
}

void CheckAreaEntries(EntryList& list, const FileCfgRecord& area, FilesBbsLayout layout) {
  AreaDirectory dir(area);
  for (auto& ref : list.entries) dir.Check(*ref, layout);
}

AreaEntries::AreaEntries(const FileCfgRecord& area) : dir_(area) {
  if (stream_.Open(area.listPath, area.dateFormat)) return;
  // No FILES.BBS yet is an empty area; one that is there but cannot be read
  // (a FIFO, a device, a directory, no rights) is read as empty too, and said.
  const int err = stream_.OpenError();
  if (err == ENOENT || err == ENOTDIR) return;
  const std::string text =
      "Error : " + area.listPath + ": " + plat::OpenErrorText(err) + " (area " +
      std::to_string(area.recordNumber) + " read as empty)";
  ShowCompileWarning(text);
  WriteLog(text);
}

void AreaEntries::ForEach(const std::function<void(FileEntry&)>& visit) {
  const FilesBbsLayout layout = stream_.Layout();
  stream_.ForEach([&](FileEntry& e) {
    dir_.Check(e, layout);
    visit(e);
  });
}

void AreaEntries::ForEachAsListed(const std::function<void(FileEntry&)>& visit) {
  stream_.ForEach(visit);
}
