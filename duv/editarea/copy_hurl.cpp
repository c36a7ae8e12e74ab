// C, H and M: copy or hurl entries with their files to another area or a
// directory, and gather the tagged entries at the cursor.
#include <algorithm>
#include <vector>

#include "common/textutil.h"
#include "duv/areas/area_table.h"
#include "duv/areaselect/area_select.h"
#include "duv/editarea/commands.h"
#include "duv/editarea/entry_files.h"
#include "duv/editarea/transfer.h"
#include "duv/filesbbs/entries.h"
#include "duv/ui/line_input.h"
#include "duv/ui/output.h"
#include "platform/console.h"
#include "platform/dosfs.h"

namespace {

// Copy and hurl share one Transfer that differs by a flag: it asks for a target, checks the
// directory, the space and the target listing, and only then lets TransferEntries work on the
// files. The kEntryWorkMark flag is scratch state on the entries and is clear again when a command
// has run through. After a hurl it picks the entries to remove, and in MoveTaggedEntries it tells
// those already placed from those still to move. Transfer removes entries only as its last step,
// so a refusal on the way keeps the list complete.
std::optional<TransferTarget> AskTarget(EditAreaState& s, bool hurl) {
  ClearMessageLine();
  WriteColor(std::string(hurl ? "@X0FH@X07url" : "@X0FC@X07opy") + " to an " + KeyCap("A") +
             "@X0B A@X03rea @X07or to a " + KeyCap("P") + "@X0B P@X03ath @X0F? ");
  SetCursorShape(kCursorUnderline);
  const int key = ReadKeyInSet("AaPp\r\x1b");
  SetCursorShape(kCursorOff);
  if (key == 'A' || key == 'a') {
    const int index = SelectArea(s.areaIndex, hurl ? "to hurl to" : "to copy to");
    s.redrawAll = true;
    if (index < 0) return std::nullopt;
    std::optional<TransferTarget> t = AreaTarget(AreaAt(index).recordNumber);
    if (!t) s.pendingError = "@X0FT@X07he area's FILECFG.PRO record cannot be read@X0F!";
    return t;
  }
  if (key != 'P' && key != 'p') return std::nullopt;
  std::optional<std::string> typed = AskLine("@X0FP@X07ath @X0F: ", 8, "", 71);
  if (!typed || typed->empty()) return std::nullopt;
  const std::string dir = WithoutSeparator(*typed);
  // A full path: relative names are taken from the current directory.
  const std::string host = plat::ResolvePath(dir);
  TransferTarget t;
  t.dir = host.empty() ? dir : plat::HostToDos(host);
  return t;
}

// Works on the tagged entries, or on the current one if none is tagged. I/O errors other than
// those of Prepare are left to the GuardIo around the call.
void Transfer(EditAreaState& s, bool hurl) {
  const bool tagged = s.list.taggedCount > 0;
  // An empty list asks its questions as any other, and carries nothing.
  const FileEntry* current = s.Count() > 0 ? &s.Current() : nullptr;
  std::optional<TransferTarget> target = AskTarget(s, hurl);
  if (!target || RefuseOwnListing(s, *target)) return;
  if (!EnsureTargetDirectory(target->dir)) return;

  TransferDirs dirs;
  if (!OpenTransferDirs(s, *target, dirs)) return;
  int64_t needed = 0;
  for (auto& e : s.list.entries) {
    if (tagged && !e->IsTagged()) continue;
    // Compared by address; on an empty list current is null and matches nothing.
    if (!tagged && e.get() != current) continue;
    dirs.CheckSource(*e, s.layout);
    needed += e->size;
  }
  if (!EnoughSpaceAt(target->dir, needed)) return;
  if (!tagged && !current) {
    plat::Delay(700);
    return;
  }

  // The target listing must take entries before any file moves.
  FilesBbsAppender appender(FilesBbsRulesOf(g_settings));
  // A plain directory has no listing to extend, so the appender is prepared for area targets only.
  if (target->area) {
    try {
      appender.Prepare(target->area->listPath);
    } catch (const plat::IoError& err) {
      s.pendingError = IoErrorText("Cannot add entries to", err);
      return;
    }
  }

  std::vector<FileEntry*> entries;
  for (auto& e : s.list.entries) {
    // Old marks must go first, since after a hurl every marked entry is removed.
    e->flags &= ~kEntryWorkMark;
    if (tagged ? e->IsTagged() : e.get() == current) entries.push_back(e.get());
  }
  const int failed = TransferEntries(s, entries, dirs, *target, appender, hurl);

  if (hurl) {
    // Walks backwards so that a removal does not shift the indexes still to be visited.
    for (int i = s.Count() - 1; i >= 0; --i) {
      if (!(s.list[i].flags & kEntryWorkMark)) continue;
      RemoveEntry(s.list, i);
      s.changed = true;
    }
  } else {
    for (auto& e : s.list.entries) e->flags &= ~kEntryWorkMark;
  }
  // Several failures make one line: their count and the last reason.
  if (failed > 1 && !s.pendingError.empty()) {
    std::string last = s.pendingError;
    // The reason's own opening is cut because the summary replaces it: three failures ending in
    // "Cannot hurl X" read "3 not hurled: X".
    for (std::string_view what : {"@X0FC@X07annot hurl ", "@X0FC@X07annot copy "})
      if (last.starts_with(what)) last.erase(0, what.size());
    s.pendingError = "@X0E" + std::to_string(failed) + (hurl ? "@X07 not hurled: " : "@X07 not copied: ") +
                     last;
  }
}

}  // namespace

// An I/O error the steps do not handle themselves goes to row 25.
void CopyEntries(EditAreaState& s) {
  GuardIo(s, [&] { Transfer(s, false); });
}

void HurlEntries(EditAreaState& s) {
  GuardIo(s, [&] { Transfer(s, true); });
}

// Takes each tagged entry out and puts it back at the insertion point, which then moves on by one.
// With A*, B, C*, D and the cursor on B, A returns to index 0, C goes to index 1, and the result
// A, C, B, D has the cursor on B at index 2.
void MoveTaggedEntries(EditAreaState& s) {
  int cursor = std::clamp(s.cursor.current, 0, s.Count());
  for (int i = 0; i < s.Count();) {
    const FileEntry& e = s.list[i];
    // The mark stops an entry that was put back at or after i from being moved again, which would
    // keep the loop from ending.
    if (!e.IsTagged() || (e.flags & kEntryWorkMark)) {
      ++i;
      continue;
    }
    std::unique_ptr<FileEntry> taken = DetachEntry(s.list, i);
    taken->flags |= kEntryWorkMark;
    // Taking out an entry before the cursor slides the cursor's entry down by one.
    if (i < cursor) --cursor;
    InsertEntry(s.list, std::move(taken), cursor);
    ++cursor;
  }
  for (auto& e : s.list.entries) e->flags &= ~kEntryWorkMark;
  // The insertion point may lie one past the last entry, so it is pulled back into the list, or to
  // 0 when the list is empty.
  s.cursor.current = std::min(cursor, std::max(s.Count() - 1, 0));
}
