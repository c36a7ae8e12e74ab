// The bulk rule: a command works on every tagged entry when at least one is
// tagged, otherwise on the entry under the cursor.
#include "duv/editarea/commands.h"
#include "duv/filesbbs/entries.h"
#include "duv/ui/output.h"
#include "platform/console.h"

namespace {

void ShowNotice(std::string_view notice) {
  if (notice.empty()) return;
  ShowBusyNotice(notice);
}

// Files-only commands skip entries that turn out missing or text.
bool Applies(EditAreaState& s, FileEntry& e, const BulkCommand& command, plat::DirHandle& dir) {
  if (!command.filesOnly) return true;
  if (e.NeedsStatusCheck()) CheckFileStatus(e, dir, s.layout);
  return e.IsFile();
}

void RunOn(EditAreaState& s, FileEntry& e, const BulkCommand& command, plat::DirHandle& dir) {
  command.operation(s, e, command.argument);
  if (!command.recheckAfter) return;
  // The command changed the file (an archiver rewrote it): its status anew.
  dir.Refresh();
  CheckFileStatus(e, dir, s.layout);
}

}  // namespace

ErrorTally::~ErrorTally() {
  if (count_ > 1) s_.pendingError = "@X0E" + std::to_string(count_) + "@X07 failed, the last: " + last_;
  else if (count_ == 1) s_.pendingError = std::move(last_);
}

void ErrorTally::Take() {
  if (s_.pendingError.empty()) return;
  ++count_;
  last_ = std::move(s_.pendingError);
  s_.pendingError.clear();
}

bool RunBulkCommand(EditAreaState& s, const BulkCommand& command) {
  if (!command.operation) return false;
  // The area's directory resolved once for all the entries of the command.
  plat::DirHandle dir;
  OpenAreaDirectory(dir, s.area.filePath);
  if (s.list.taggedCount > 0 && !s.marking) {
    ShowNotice(command.pluralNotice);
    ErrorTally errors(s);
    for (int i = 0; i < s.Count(); ++i) {
      FileEntry& e = s.list[i];
      if (!e.IsTagged() || !Applies(s, e, command, dir)) continue;
      RunOn(s, e, command, dir);
      errors.Take();
    }
    return true;
  }
  if (s.Count() == 0 || s.marking) return false;
  FileEntry& e = s.Current();
  if (!Applies(s, e, command, dir)) return false;
  ShowNotice(command.singularNotice);
  RunOn(s, e, command, dir);
  return true;
}
