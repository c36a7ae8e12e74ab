// Reading one area for a compile: its FILES.BBS entry by entry, each entry
// checked against one scan of the area's directory.
#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "common/textutil.h"
#include "duv/lists/list_internal.h"
#include "platform/dosfs.h"

AreaEntries::AreaEntries(const FileCfgRecord& area, const FilesBbsRules& rules) : dir_(area) {
  if (stream_.Open(area.listPath, area.dateFormat, rules)) return;
  // No FILES.BBS yet is an empty area; one that is there but cannot be read
  // (a FIFO, a device, a directory, no rights) is read as empty too, and said.
  const int err = stream_.OpenError();
  if (err == ENOENT || err == ENOTDIR) return;
  warning_ = "Error : " + area.listPath + ": " + plat::OpenErrorText(err) + " (area " +
             std::to_string(area.recordNumber) + " read as empty)";
}

void AreaEntries::ReadAhead(bool checked) {
  if (!Holdable()) return;  // streamed by the writer
  const FilesBbsLayout layout = stream_.Layout();
  stream_.ForEach([&](FileEntry& e) {
    if (checked) dir_.Check(e, layout);
    entries_.push_back(std::move(e));
  });
  held_ = true;
  heldChecked_ = checked;
}

bool AreaEntries::NeedsStatuses() const {
  return stream_.Size() > 0 && !LayoutCarriesSizeAndDate(stream_.Layout());
}

void AreaEntries::ForEach(const std::function<void(FileEntry&)>& visit) {
  const FilesBbsLayout layout = stream_.Layout();
  if (held_) {
    for (FileEntry& e : entries_) {
      if (!heldChecked_) dir_.Check(e, layout);
      visit(e);
    }
    return;
  }
  stream_.ForEach([&](FileEntry& e) {
    dir_.Check(e, layout);
    visit(e);
  });
}

void AreaEntries::ForEachAsListed(const std::function<void(FileEntry&)>& visit) {
  if (!held_) {
    stream_.ForEach(visit);
    return;
  }
  for (FileEntry& e : entries_) visit(e);
}

AreaRead::AreaRead(const FileCfgRecord& a, AreaReading r, const FilesBbsRules& rules)
    : area(a), reading(r), entries(a, rules) {}

std::string AreaRead::ScanPath() const {
  if (reading == AreaReading::CheckedEntries)
    return entries.NeedsStatuses() ? AreaDirectory::ScanPath(area) : std::string();
  // One backslash before the search pattern, as on DOS: "C:\\" and "C:" both
  // search the root of C:, never its current directory.
  return WithoutSeparator(area.filePath) + '\\';
}

void AreaRead::UseScan(std::vector<plat::DirEntry> found) {
  if (reading == AreaReading::CheckedEntries) {
    entries.UseScan(std::move(found));
    return;
  }
  // By name: a Linux directory has no stable order of its own.
  files = std::move(found);
  std::sort(files.begin(), files.end(),
            [](const plat::DirEntry& x, const plat::DirEntry& y) { return x.name < y.name; });
  // An area without a file path of its own has no uploads of its own either:
  // its search stands for the root of the current drive.
  if (!area.filePath.empty()) {
    nonDosNames = plat::FindNonDosFiles(ScanPath());
    std::sort(nonDosNames.begin(), nonDosNames.end());
  }
}

void AreaRead::ScanHere() {
  // The checked entries scan when the first entry needs it.
  if (reading == AreaReading::ListedEntriesAndFiles) UseScan(plat::FindFiles(ScanPath(), "*.*"));
}
