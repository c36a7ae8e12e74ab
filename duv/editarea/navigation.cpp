// Moving the highlight and switching the status bar.
#include "duv/editarea/commands.h"

namespace {

constexpr int kBarCount = kStatusBars;

// A move inside the page repaints two rows; one that scrolls repaints the page.
void AfterMove(EditAreaState& s, bool pageMoved) {
  // Just one flag is raised and none is lowered, so a full repaint already asked for still stands.
  if (pageMoved) s.redrawPage = true;
  else s.redrawHighlight = true;
}

}  // namespace

// Treats the bars as a ring: from bar 0 it steps to kBarCount - 1, so the index stays within
// 0..kBarCount - 1.
void ShowPreviousStatusBar(EditAreaState& s) {
  s.statusBar = s.statusBar == 0 ? kBarCount - 1 : s.statusBar - 1;
  s.redrawStatus = true;
}

void ShowNextStatusBar(EditAreaState& s) {
  s.statusBar = s.statusBar == kBarCount - 1 ? 0 : s.statusBar + 1;
  s.redrawStatus = true;
}

void MoveUp(EditAreaState& s) {
  if (s.cursor.current == 0) return;
  AfterMove(s, s.cursor.Up());
}

void MoveDown(EditAreaState& s) {
  // On an empty list Count() - 1 is -1, so position 0 already counts as the end and nothing moves
  // or repaints.
  if (s.cursor.current >= s.Count() - 1) return;
  AfterMove(s, s.cursor.Down(s.Count()));
}

void MovePageUp(EditAreaState& s) {
  s.cursor.PageUp();
  s.redrawPage = true;
}

void MovePageDown(EditAreaState& s) {
  s.cursor.PageDown(s.Count());
  s.redrawPage = true;
}

// While a range is marked its colours run up to the cursor: the page repaints.
void MoveToPageTop(EditAreaState& s) {
  s.cursor.ToPageTop();
  AfterMove(s, s.marking);
}

void MoveToPageBottom(EditAreaState& s) {
  s.cursor.ToPageBottom(s.Count());
  AfterMove(s, s.marking);
}

void MoveToFirstEntry(EditAreaState& s) {
  s.cursor.ToFirst();
  s.redrawPage = true;
}

void MoveToLastEntry(EditAreaState& s) {
  s.cursor.ToLast(s.Count());
  s.redrawPage = true;
}

bool MoveByMouse(EditAreaState& s, plat::Key key) {
  constexpr int kListCols = 34;
  switch (key.mouse) {
    case plat::MouseAction::WheelUp:
    case plat::MouseAction::WheelDown: {
      // Scrolling is detected by comparing the first visible entry before and after: a top going
      // from 10 to 13 repaints the page.
      const int top = s.cursor.top;
      s.cursor.Wheel(key.mouse == plat::MouseAction::WheelDown, s.Count());
      AfterMove(s, s.marking || s.cursor.top != top);
      return false;
    }
    case plat::MouseAction::Click:
    case plat::MouseAction::DoubleClick:
      // The column is tested first, so a click right of column 34 does not reach ClickRow. Only a
      // double click that ClickRow accepts returns true.
      if (key.col > kListCols || !s.cursor.ClickRow(key.row, kFirstListRow, s.Count())) return false;
      AfterMove(s, s.marking);
      return key.mouse == plat::MouseAction::DoubleClick;
    case plat::MouseAction::None: break;
  }
  return false;
}
