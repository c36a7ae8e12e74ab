// Tagging entries for the bulk commands.
#include "duv/editarea/commands.h"
#include "duv/filesbbs/entries.h"

void ToggleTagAndMoveDown(EditAreaState& s) {
  FileEntry& e = s.Current();
  e.flags ^= kEntryTagged;
  s.list.taggedCount += e.IsTagged() ? 1 : -1;
  if (s.current < s.Count() - 1) ++s.current;
  if (s.current - s.pageStart >= kPageRows) {
    s.pageStart += kPageRows;
    s.redrawPage = true;
  } else {
    s.redrawHighlight = true;
  }
}
