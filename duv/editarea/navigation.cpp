// Moving the highlight and switching the status bar.
#include <algorithm>

#include "duv/editarea/commands.h"

namespace {

constexpr int kBarCount = kStatusBars;

// A move inside the page repaints two rows; one that scrolls repaints the page.
void AfterMove(EditAreaState& s, bool pageMoved) {
  if (pageMoved) s.redrawPage = true;
  else s.redrawHighlight = true;
}

// Gives 0 for an empty list, so current never becomes negative.
int LastIndex(const EditAreaState& s) { return std::max(s.Count() - 1, 0); }

}  // namespace

void ShowPreviousStatusBar(EditAreaState& s) {
  s.statusBar = s.statusBar == 0 ? kBarCount - 1 : s.statusBar - 1;
  s.redrawStatus = true;
}

void ShowNextStatusBar(EditAreaState& s) {
  s.statusBar = s.statusBar == kBarCount - 1 ? 0 : s.statusBar + 1;
  s.redrawStatus = true;
}

// The page start follows by one row only when the highlight leaves the top of the page.
void MoveUp(EditAreaState& s) {
  if (s.current == 0) return;
  --s.current;
  const bool scrolls = s.current < s.pageStart;
  if (scrolls) --s.pageStart;
  AfterMove(s, scrolls);
}

void MoveDown(EditAreaState& s) {
  // On an empty list the right side is -1, so this returns there too.
  if (s.current >= s.Count() - 1) return;
  ++s.current;
  const bool scrolls = s.current - s.pageStart >= kPageRows;
  if (scrolls) ++s.pageStart;
  AfterMove(s, scrolls);
}

void MovePageUp(EditAreaState& s) {
  // With less than a full page above the highlight, it goes to the first entry instead.
  if (s.current > kPageRows - 1) {
    s.pageStart = std::max(s.pageStart - kPageRows, 0);
    s.current -= kPageRows;
  } else {
    s.pageStart = s.current = 0;
  }
  s.redrawPage = true;
}

void MovePageDown(EditAreaState& s) {
  const int last = LastIndex(s);
  // Page start and highlight advance together, so the highlight keeps its screen row. Otherwise
  // the last entry is selected and placed on the bottom row, or higher if the list is shorter than
  // a page.
  if (s.current + kPageRows < s.Count()) {
    s.pageStart += kPageRows;
    s.current = std::min(s.current + kPageRows, last);
  } else {
    s.current = last;
    s.pageStart = std::max(s.current - (kPageRows - 1), 0);
  }
  s.redrawPage = true;
}

// While a range is marked its colours run up to the cursor: the page repaints.
void MoveToPageTop(EditAreaState& s) {
  s.current = s.pageStart;
  AfterMove(s, s.marking);
}

void MoveToPageBottom(EditAreaState& s) {
  // A partly filled page ends at the last entry, not at the bottom row.
  s.current = std::min(s.pageStart + kPageRows - 1, LastIndex(s));
  AfterMove(s, s.marking);
}

void MoveToFirstEntry(EditAreaState& s) {
  s.current = s.pageStart = 0;
  s.redrawPage = true;
}

void MoveToLastEntry(EditAreaState& s) {
  const int last = LastIndex(s);
  s.current = last;
  // Integer division rounds down to a page boundary: with pages of 10 rows, last entry 47 gives
  // page start 40. The final page may therefore be partly empty, unlike the one MovePageDown ends
  // on.
  s.pageStart = last / kPageRows * kPageRows;
  s.redrawPage = true;
}
