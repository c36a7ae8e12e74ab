#include "duv/filesbbs/area_directory.h"

#include "common/textutil.h"
#include "duv/areas/area_table.h"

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
  if (it == files_.end()) ApplyMissingFile(e, layout);
  else ApplyFoundFile(e, layout, it->second->size, it->second->dosTime);
}

std::string AreaDirectory::ScanPath(const FileCfgRecord& area) {
  // The path as stored ("C:\" is the root, "C:" the current directory of C:),
  // an empty path is the current directory.
  return area.filePath.empty() ? std::string(".") : area.filePath;
}

void AreaDirectory::UseScan(std::vector<plat::DirEntry> found) {
  found_ = std::move(found);
  scanGiven_ = true;
}

void AreaDirectory::Load() {
  loaded_ = true;
  if (!scanGiven_) found_ = plat::FindFiles(ScanPath(area_), "*.*");
  // Upper-case NAME.EXT -> the file; of several spellings the exact upper-case
  // one wins, else the first in byte order, as a single lookup would pick.
  files_.reserve(found_.size());
  for (const plat::DirEntry& f : found_) {
    const NameParts parts = SplitName(f.name, kMaxNameLength);
    auto [it, inserted] = files_.try_emplace(EntryKey(parts.base, CutString(parts.ext, kMaxExtLength)), &f);
    const plat::DirEntry& kept = *it->second;
    if (!inserted && kept.hostName != kept.name && (f.hostName == f.name || f.hostName < kept.hostName))
      it->second = &f;
  }
}

void CheckAreaEntries(EntryList& list, const FileCfgRecord& area, FilesBbsLayout layout) {
  AreaDirectory dir(area);
  for (auto& ref : list.entries) dir.Check(*ref, layout);
}
