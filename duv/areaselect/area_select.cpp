/*
 * Shows the area table as a scrolling list and returns the index of the entry the user picks, or a
 * negative code. SelectArea owns the key loop: it draws what the last key made necessary, reads a
 * key, changes the position in AreaScreen and decides how much to draw next. AreaScreen holds that
 * position and does the drawing, the prompts and the shell. The area table has to be built
 * beforehand and must stay unchanged while the list is open, because the number of areas is taken
 * once at the start.
 */
#include "duv/areaselect/area_select.h"

#include <algorithm>
#include <string>

#include "common/settings.h"
#include "common/textutil.h"
#include "duv/areas/area_table.h"
#include "duv/state.h"
#include "duv/ui/line_input.h"
#include "duv/ui/output.h"
#include "duv/ui/spawn.h"
#include "platform/console.h"
#include "platform/dosfs.h"
#include "platform/keys.h"

namespace {

// The list fills rows 3 to 23 and the info line sits on row 24, so kFirstRow + kPageRows must not
// exceed kStatusRow. The status bar and the prompts share row plat::kRows.
constexpr int kPageRows = 21;
constexpr int kFirstRow = 3;
constexpr int kStatusRow = 24;
constexpr int kScanAltJ = plat::AltScanCode('J');
constexpr int kScanAltX = plat::AltScanCode('X');

// Cells are set directly: area names and paths are shown as they are ("@" is
// no colour code there) and never wrap or scroll.
void PutText(int col, int row, std::string_view text, uint8_t attr) {
  plat::Screen& s = plat::Con().screen;
  for (char c : text) {
    // Columns count from 1. Text past the right edge is dropped, while characters left of column 1
    // are skipped but still move the position on.
    if (col > plat::kCols) break;
    if (col >= 1) s.At(col, row) = plat::Cell{static_cast<uint8_t>(c), attr};
    ++col;
  }
}

void PutRepeat(int col, int row, char ch, int count, uint8_t attr) {
  // A negative count is raised to 0 first; cast to size_t it would ask for a huge string.
  PutText(col, row, std::string(static_cast<size_t>(std::max(count, 0)), ch), attr);
}

// Position in the list: current is the highlighted table index and top the index on the first list
// row. The key handling keeps top <= current < top + kPageRows, so the highlight is always on the
// page.
struct AreaScreen {
  int count = AreaCount();
  int current = 0;
  int top = 0;

  void DrawHeader(std::string_view purpose) const {
    std::string line(plat::kCols, ' ');
    // The title is exactly 16 characters, so the line keeps its full width and the purpose can
    // follow at column 18.
    line.replace(0, 16, "  Select an area");
    PutText(1, 1, line, g_settings.SALine1Color);
    PutText(18, 1, purpose, g_settings.SALine1Color);
    PutRepeat(1, 2, kChLine, plat::kCols, g_settings.SAFrameColor);
  }

  void DrawRow(int index) const {
    // With top 21, index 25 lands on row 7.
    const int row = kFirstRow + index - top;
    if (row < kFirstRow || row >= kFirstRow + kPageRows) return;
    // Rows after the last area are blanked, which removes what a fuller page left there; AreaAt
    // would throw for such an index.
    if (index >= count) {
      PutRepeat(1, row, ' ', plat::kCols, g_settings.SANameColor);
      return;
    }
    const AreaRecord& a = AreaAt(index);
    const bool high = index == current;
    std::string num = IntToStr(a.recordNumber);
    // Number and name together fill 80 columns (4 + 76), so a shorter name wipes out a longer one.
    // A five-digit number pushes the name one column right and PutText drops the overhang.
    if (num.size() < 4) num.insert(0, 4 - num.size(), ' ');
    std::string name = "  " + a.name;
    if (name.size() < 76) name.append(76 - name.size(), ' ');
    PutText(1, row, num, high ? g_settings.SAHighNumColor : g_settings.SANumColor);
    PutText(1 + static_cast<int>(num.size()), row, name,
            high ? g_settings.SAHighNameColor : g_settings.SANameColor);
  }

  void DrawPage() const {
    for (int i = top; i < top + kPageRows; ++i) DrawRow(i);
  }

  void DrawInfoLine() const {
    const AreaRecord& a = AreaAt(current);
    PutRepeat(1, kStatusRow, kChLine, plat::kCols, g_settings.SAFrameColor);
    const std::string level = " Level " + IntToStr(a.level) + " ";
    PutText(2, kStatusRow, level, g_settings.SALevelColor);
    PutRepeat(2 + static_cast<int>(level.size()), kStatusRow, kChLine, 4, g_settings.SAFrameColor);
    // The path ends at column 78; a long one starts right after column 15.
    const std::string path = " " + a.filePath + " ";
    // A path of 20 characters is 22 with its blanks and starts at column 58, so its last character
    // falls on column 78.
    const int start = std::max(16, 80 - static_cast<int>(path.size()));
    PutText(start, kStatusRow, path, g_settings.SAPathColor);
  }

  void DrawStatusBar() const {
    plat::Screen& s = plat::Con().screen;
    s.GotoXY(1, plat::kRows);
    s.attr = g_settings.StatusNormalColor;
    s.ClearToEol();
    WriteStatusBar("^ENTER^ Select  ^Space^ Manual  "
                   "^F^ Find                                    ^ESC^ Abort");
  }

  void JumpTo(int index) {
    current = index;
    // Integer division puts the index on a page that starts at a multiple of 21: index 50 gives
    // top 42 and appears on the ninth list row.
    top = index / kPageRows * kPageRows;
  }

  void ManualEntry() {
    ClearMessageLine();
    WriteColor("@X0FE@X07nter area number @X0F:");
    std::string input;
    const uint8_t code = LineInput(21, plat::kRows, input, 4, kInputDigits);
    if (input.empty() || code == kExitEsc) return;
    // The user types a record number, not a table index: if record 2 is an empty slot, typing 3
    // finds index 1. Text that StrToInt rejects gives 0, which no record has.
    const int index = AreaIndexOfRecord(StrToInt(input));
    if (index >= 0) {
      JumpTo(index);
      return;
    }
    ShowErrorLine("@X0FU@X07nknown area", kBeepNormal, "   ");
    WaitForEnter();
  }

  // The shell of ALT-J. An area path the shell cannot enter is reported and
  // the screen stays: the list may have been opened for a copy or hurl target
  // from an area with unsaved changes. Only a failure to come back from the
  // area path still ends the program.
  void Shell() const {
    // Remembered so that the handler can tell a shell that never left this directory from one that
    // did not come back.
    const std::string before = plat::GetCurrentDir();
    try {
      DosShell(g_state.comspec, g_state.startDir, AreaAt(current).filePath);
    } catch (const plat::IoError&) {
      if (plat::GetCurrentDir() != before) throw;
      ShowErrorLine("@X0FP@X07ath not found", kBeepError, "  ");
      WaitForEnter();
    }
  }

  void Find() {
    ClearMessageLine();
    WriteColor("@X0FE@X07nter text to search for @X0F:");
    // A reference, so the text is edited in g_state itself and outlives this list.
    std::string& text = g_state.searchText;
    const uint8_t code = LineInput(28, plat::kRows, text, 52, kInputAny);
    if (text.empty() || code == kExitEsc) return;
    const std::string wanted = UpperCase(text);
    // The search starts after the current area and does not wrap round, so repeating it steps
    // through the matches; from the last area it finds nothing.
    for (int i = current + 1; i < count; ++i) {
      const AreaRecord& a = AreaAt(i);
      if (UpperCase(a.name).find(wanted) != std::string::npos ||
          UpperCase(a.filePath).find(wanted) != std::string::npos) {
        JumpTo(i);
        return;
      }
    }
    ShowErrorLine("@X0FT@X07ext not found", kBeepNormal, "  ");
    WaitForEnter();
  }
};

// How much the next turn of the loop draws: nothing, two rows and the info line, the page and the
// info line, or the whole screen.
enum class Redraw { None, Highlight, List, All };

}  // namespace

int SelectArea(int startIndex, std::string_view purpose) {
  AreaScreen sc;
  if (sc.count <= 0) return kAreaAborted;
  plat::EnterFullScreen();
  SetCursorShape(kCursorOff);
  // A start index outside the table, such as -1, is moved to the nearest area.
  sc.current = std::clamp(startIndex, 0, sc.count - 1);
  sc.top = sc.current / kPageRows * kPageRows;

  Redraw redraw = Redraw::All;
  int previous = sc.current;
  for (;;) {
    switch (redraw) {
      case Redraw::All:
        sc.DrawHeader(purpose);
        sc.DrawStatusBar();
        [[fallthrough]];
      case Redraw::List:
        sc.DrawPage();
        sc.DrawInfoLine();
        break;
      case Redraw::Highlight:
        sc.DrawRow(previous);
        sc.DrawRow(sc.current);
        sc.DrawInfoLine();
        break;
      case Redraw::None:
        break;
    }
    redraw = Redraw::None;
    // Taken before the key is handled: previous names the row that loses the highlight, and oldTop
    // shows whether the page moved.
    previous = sc.current;
    const int oldTop = sc.top;

    const int ch = plat::ReadKey();
    if (ch != 0) {
      switch (ch) {
        case kKeyEnter:
        case 'E':
        case 'e':
          return sc.current;
        case kKeyEsc:
          return kAreaAborted;
        case ' ':
          sc.ManualEntry();
          SetCursorShape(kCursorOff);
          // The prompt used the status bar's row, so the bar has to be drawn again even when the
          // position did not change.
          redraw = Redraw::All;
          break;
        case 'F':
        case 'f':
          sc.Find();
          SetCursorShape(kCursorOff);
          redraw = Redraw::All;
          break;
        default:
          break;
      }
      if (redraw == Redraw::None && sc.current != previous) redraw = Redraw::Highlight;
      continue;
    }

    const int last = sc.count - 1;
    // A first value of 0 announces an extended key, whose scan code is the next value; it has to
    // be read here or it would be taken for a plain key.
    switch (plat::ReadKey()) {
      case plat::kScanUp:
        if (sc.current > 0) {
          --sc.current;
          if (sc.current < sc.top) sc.top = sc.current;
        }
        break;
      case plat::kScanDown:
        if (sc.current < last) {
          ++sc.current;
          if (sc.current - sc.top > kPageRows - 1) ++sc.top;
        }
        break;
      case plat::kScanPgUp:
      case plat::kScanLeft:
        // A full page back keeps the highlight on its screen row unless top stops at 0. From one
        // of the first 21 areas it goes to the very first.
        if (sc.current > kPageRows - 1) {
          sc.top = std::max(0, sc.top - kPageRows);
          sc.current -= kPageRows;
        } else {
          sc.top = sc.current = 0;
        }
        break;
      case plat::kScanPgDn:
      case plat::kScanRight:
        // With 50 areas, index 10 and top 0 move to 31 and 21. The next press would pass the end,
        // so it goes to index 49 with top 29, which fills the page with the last 21 areas.
        if (sc.current + kPageRows < sc.count) {
          sc.top += kPageRows;
          sc.current = std::min(sc.current + kPageRows, last);
        } else {
          sc.current = last;
          sc.top = std::max(0, last - (kPageRows - 1));
        }
        break;
      case plat::kScanHome:
        sc.current = sc.top;
        break;
      case plat::kScanEnd:
        sc.current = std::min(sc.top + kPageRows - 1, last);
        break;
      case plat::kScanCtrlHome:
      case plat::kScanCtrlPgUp:
        sc.current = sc.top = 0;
        break;
      case plat::kScanCtrlEnd:
      case plat::kScanCtrlPgDn:
        sc.current = last;
        // Page-aligned, unlike the last step of PgDn: with 50 areas top becomes 42 and 13 rows
        // stay blank.
        sc.top = last / kPageRows * kPageRows;
        break;
      case kScanAltX:
        return kAreaLeaveProgram;
      case kScanAltJ:
        sc.Shell();
        redraw = Redraw::All;
        break;
      default:
        break;
    }
    if (redraw == Redraw::None) {
      // A moved page changes every row. With the same top, both the old and the new highlight are
      // on the page and two rows are enough.
      if (sc.top != oldTop)
        redraw = Redraw::List;
      else if (sc.current != previous)
        redraw = Redraw::Highlight;
    }
  }
}
