// Reading one area for a compile: its FILES.BBS streamed entry by entry, each
// entry checked against one scan of the area's directory.
#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "common/textutil.h"
#include "duv/lists/list_internal.h"
#include "duv/ui/log.h"
#include "platform/dosfs.h"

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
