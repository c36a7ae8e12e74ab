// The description clipboard: one description, shared by every area of the run.
#include "duv/editarea/commands.h"
#include "duv/filesbbs/entries.h"
#include "duv/state.h"

namespace {

void CopyToClipboard(EditAreaState& s, bool cut) {
  FileEntry& e = s.Current();
  g_state.clipboard = e.lines;
  if (cut) {
    e.lines.clear();
    s.changed = true;
    s.redrawHighlight = true;
  }
}

}  // namespace

void CopyDescription(EditAreaState& s) { CopyToClipboard(s, false); }
void CutDescription(EditAreaState& s) { CopyToClipboard(s, true); }

void PasteDescription(EditAreaState& s) {
  s.Current().lines = g_state.clipboard;
  s.changed = true;
  s.redrawHighlight = true;
}
