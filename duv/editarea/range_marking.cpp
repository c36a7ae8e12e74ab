// The sort commands of the screen: the whole area or a marked range (O), a
// range sorted by DefaultSort (ALT-W), ENTER ending the range.
#include "duv/editarea/commands.h"
#include "duv/editarea/sort.h"

namespace {

void StartMarking(EditAreaState& s, bool withDialog) {
  if (s.marking) s.redrawPage = true;  // the old range colours go
  s.marking = true;
  s.markStart = s.cursor.current;
  s.markWithDialog = withDialog;
}

}  // namespace

void AskSortAreaOrRange(EditAreaState& s) {
  switch (AskSortWholeOrRange()) {
    case SortChoice::WholeArea: SortDialog(s); break;
    case SortChoice::MarkRange: StartMarking(s, true); break;
    case SortChoice::None: break;
  }
}

void StartDefaultSortMarking(EditAreaState& s) { StartMarking(s, false); }

void EndMarkedRange(EditAreaState& s) {
  // On an empty list (ALT-W works there too) the range is empty: nothing to sort.
  if (s.Count() > 0) {
    FinishSortRange(s);
  }
  s.marking = false;
  s.redrawHeader = s.redrawStatus = s.redrawPage = true;
}
