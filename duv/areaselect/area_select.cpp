/*
 * Runs a modal full-screen list: SelectArea draws, reads a key and applies it until a handler
 * stores a result. Handlers move the cursor or ask for a redraw; the loop compares the cursor
 * before and after the key and picks the smallest repaint that covers the move. The state of the
 * screen lives in one AreaScreen per call, while the search text stays in g_state between calls.
 * Rows come from the area table, which has to be built beforehand and stay unchanged while the
 * list is open.
 */
#include "duv/areaselect/area_select.h"

#include <algorithm>
#include <optional>
#include <string>

#include "common/settings.h"
#include "common/textutil.h"
#include "duv/areas/area_table.h"
#include "duv/state.h"
#include "duv/ui/key_table.h"
#include "duv/ui/line_input.h"
#include "duv/ui/list_cursor.h"
#include "duv/ui/output.h"
#include "duv/ui/spawn.h"
#include "platform/console.h"
#include "platform/dosfs.h"
#include "platform/keys.h"

namespace {

// Rows 1 and 2 hold the title and a frame line. Drawing and mouse clicks both count from this row,
// so they have to share it.
constexpr int kFirstRow = 3;

// Cells are set directly: area names and paths are shown as they are ("@" is
// no colour code there) and never wrap or scroll.
void PutText(int col, int row, std::string_view text, uint8_t attr) {
  plat::Screen& s = plat::Con().screen;
  for (char c : text) {
    // Text past the right edge is cut. Cells left of column 1 are skipped while col still
    // advances, so a start of -1 loses the first two characters.
    if (col > plat::kCols) break;
    if (col >= 1) s.At(col, row) = plat::Cell{static_cast<uint8_t>(c), attr};
    ++col;
  }
}

void PutRepeat(int col, int row, char ch, int count, uint8_t attr) {
  // A negative count would turn into a huge size_t and make the string constructor throw; it draws
  // nothing instead.
  PutText(col, row, std::string(static_cast<size_t>(std::max(count, 0)), ch), attr);
}

// How much the next Draw repaints. Highlight covers two rows and the info line, List the whole
// page and the info line, All also the header and the status bar.
enum class Redraw { None, Highlight, List, All };

struct AreaScreen {
  // Taken once when the screen is made; the cursor moves and the blank rows rely on it matching
  // the table.
  int count = AreaCount();
  ListCursor cursor;
  Redraw redraw = Redraw::All;
  std::optional<int> result;  // the answer of SelectArea, once a key gave it

  void DrawHeader(std::string_view purpose) const {
    std::string line(plat::kCols, ' ');
    // The literal is exactly 16 characters, so the line keeps its full width and wipes the row.
    // Column 17 stays blank before the purpose at column 18.
    line.replace(0, 16, "  Select an area");
    PutText(1, 1, line, g_settings.SALine1Color);
    PutText(18, 1, purpose, g_settings.SALine1Color);
    PutRepeat(1, 2, kChLine, plat::kCols, g_settings.SAFrameColor);
  }

  void DrawRow(int index) const {
    // An index off the page would give a row on the header or below the list.
    if (!cursor.OnPage(index)) return;
    const int row = kFirstRow + index - cursor.top;
    // Rows past the last area are blanked, so a short table leaves nothing of an earlier screen
    // behind.
    if (index >= count) {
      PutRepeat(1, row, ' ', plat::kCols, g_settings.SANameColor);
      return;
    }
    const AreaRecord& a = AreaAt(index);
    const bool high = index == cursor.current;
    std::string num = IntToStr(a.recordNumber);
    // Right-aligned in four cells: 37 becomes two blanks and 37. A five-digit number keeps its
    // digits and pushes the name one column right.
    if (num.size() < 4) num.insert(0, 4 - num.size(), ' ');
    std::string name = "  " + a.name;
    if (name.size() < 76) name.append(76 - name.size(), ' ');
    PutText(1, row, num, high ? g_settings.SAHighNumColor : g_settings.SANumColor);
    PutText(1 + static_cast<int>(num.size()), row, name,
            high ? g_settings.SAHighNameColor : g_settings.SANameColor);
  }

  void DrawPage() const {
    for (int i = cursor.top; i < cursor.top + cursor.pageSize; ++i) DrawRow(i);
  }

  void DrawInfoLine() const {
    const int infoRow = plat::Rows() - 1;  // below the list
    const AreaRecord& a = AreaAt(cursor.current);
    PutRepeat(1, infoRow, kChLine, plat::kCols, g_settings.SAFrameColor);
    const std::string level = " Level " + IntToStr(a.level) + " ";
    PutText(2, infoRow, level, g_settings.SALevelColor);
    PutRepeat(2 + static_cast<int>(level.size()), infoRow, kChLine, 4, g_settings.SAFrameColor);
    // The path ends at column 78; a long one starts right after column 15.
    const std::string path = " " + a.filePath + " ";
    // A path of 18 characters makes a text of 20 with its blanks: start is 60 and the closing
    // blank falls in column 79. At 70 characters start stays 16 and PutText cuts the end.
    const int start = std::max(16, 80 - static_cast<int>(path.size()));
    PutText(start, infoRow, path, g_settings.SAPathColor);
  }

  void DrawStatusBar() const {
    plat::Screen& s = plat::Con().screen;
    s.GotoXY(1, plat::Rows());
    s.attr = g_settings.StatusNormalColor;
    s.ClearToEol();
    WriteStatusBar(
        "^ENTER^ Select  ^Space^ Manual  "
        "^F^ Find                                    ^ESC^ Abort");
  }

  void ManualEntry() {
    ClearMessageLine();
    WriteColor("@X0FE@X07nter area number @X0F:");
    const InputResult input = LineInput({21, plat::Rows(), 4, InputMode::Digits}, "");
    if (input.text.empty() || input.Cancelled()) return;
    // The number typed is the record number shown in the list, not a table index, so the number of
    // an empty slot ends as unknown.
    const int index = AreaIndexOfRecord(StrToInt(input.text));
    if (index >= 0) {
      cursor.JumpTo(index, count);
      return;
    }
    ShowErrorAndWait("@X0FU@X07nknown area", BeepKind::Normal, "   ");
  }

  // The shell of ALT-J. An area path the shell cannot enter is reported and
  // the screen stays: the list may have been opened for a copy or hurl target
  // from an area with unsaved changes. Only a failure to come back from the
  // area path still ends the program.
  void Shell() const {
    const std::string before = plat::GetCurrentDir();
    try {
      DosShell(g_state.comspec, g_state.startDir, AreaAt(cursor.current).filePath);
    } catch (const plat::IoError&) {
      // The current directory tells the two failures apart: unchanged, the list can go on;
      // changed, the exception is passed on.
      if (plat::GetCurrentDir() != before) throw;
      ShowErrorAndWait("@X0FP@X07ath not found", BeepKind::Error, "  ");
    }
  }

  void Find() {
    ClearMessageLine();
    WriteColor("@X0FE@X07nter text to search for @X0F:");
    const InputResult input = LineInput({28, plat::Rows(), 52}, g_state.searchText);
    std::string& text = g_state.searchText;
    // Stored before the check, so an emptied or cancelled entry also replaces the remembered text.
    text = input.text;
    if (text.empty() || input.Cancelled()) return;
    const std::string wanted = UpperCase(text);
    // Starts after the current area and does not wrap, so repeating the same search steps through
    // the matches until none is left below.
    for (int i = cursor.current + 1; i < count; ++i) {
      const AreaRecord& a = AreaAt(i);
      if (UpperCase(a.name).find(wanted) != std::string::npos ||
          UpperCase(a.filePath).find(wanted) != std::string::npos) {
        cursor.JumpTo(i, count);
        return;
      }
    }
    ShowErrorAndWait("@X0FT@X07ext not found", BeepKind::Normal, "  ");
  }
};

// The keys of the area selection.
void Choose(AreaScreen& sc) { sc.result = sc.cursor.current; }
void Abort(AreaScreen& sc) { sc.result = kAreaAborted; }
void LeaveProgram(AreaScreen& sc) { sc.result = kAreaLeaveProgram; }
// The plain moves leave redraw alone; SelectArea works out from the cursor what to repaint.
void Up(AreaScreen& sc) { sc.cursor.Up(); }
void Down(AreaScreen& sc) { sc.cursor.Down(sc.count); }
void PageUp(AreaScreen& sc) { sc.cursor.PageUp(); }
void PageDown(AreaScreen& sc) { sc.cursor.PageDown(sc.count); }
void PageTop(AreaScreen& sc) { sc.cursor.ToPageTop(); }
void PageBottom(AreaScreen& sc) { sc.cursor.ToPageBottom(sc.count); }
void First(AreaScreen& sc) { sc.cursor.ToFirst(); }
void Last(AreaScreen& sc) { sc.cursor.ToLast(sc.count); }
void Manual(AreaScreen& sc) {
  sc.ManualEntry();
  // The entry ran on the bottom row, over the status bar, so the cursor is hidden again and the
  // whole screen repainted.
  SetCursorShape(kCursorOff);
  sc.redraw = Redraw::All;
}
void Find(AreaScreen& sc) {
  sc.Find();
  SetCursorShape(kCursorOff);
  sc.redraw = Redraw::All;
}
void Shell(AreaScreen& sc) {
  sc.Shell();
  sc.redraw = Redraw::All;
}

// A click on an area's row makes it current, a double click chooses it;
// the wheel moves three areas. True when the key chooses.
bool MoveByMouse(AreaScreen& sc, plat::Key key) {
  switch (key.mouse) {
    case plat::MouseAction::WheelUp:
    case plat::MouseAction::WheelDown:
      sc.cursor.Wheel(key.mouse == plat::MouseAction::WheelDown, sc.count);
      return false;
    case plat::MouseAction::Click:
    case plat::MouseAction::DoubleClick:
      // ClickRow stands first so that a single click moves the cursor too; a double click chooses
      // only when ClickRow accepts the row.
      return sc.cursor.ClickRow(key.row, kFirstRow, sc.count) && key.mouse == plat::MouseAction::DoubleClick;
    case plat::MouseAction::None: break;
  }
  return false;
}

using plat::CharKey;
using plat::ScanKey;

const KeyBinding<AreaScreen> kAreaKeys[] = {
    {CharKey(plat::kKeyEnter), Choose},
    {CharKey('E'), Choose},
    {CharKey(plat::kKeyEsc), Abort},
    {ScanKey(plat::AltScanCode('X')), LeaveProgram},
    {CharKey(' '), Manual},
    {CharKey('F'), Find},
    {ScanKey(plat::AltScanCode('J')), Shell},
    {ScanKey(plat::kScanUp), Up},
    {ScanKey(plat::kScanDown), Down},
    {ScanKey(plat::kScanPgUp), PageUp},
    {ScanKey(plat::kScanLeft), PageUp},
    {ScanKey(plat::kScanPgDn), PageDown},
    {ScanKey(plat::kScanRight), PageDown},
    {ScanKey(plat::kScanHome), PageTop},
    {ScanKey(plat::kScanEnd), PageBottom},
    {ScanKey(plat::kScanCtrlHome), First},
    {ScanKey(plat::kScanCtrlPgUp), First},
    {ScanKey(plat::kScanCtrlEnd), Last},
    {ScanKey(plat::kScanCtrlPgDn), Last},
};

void Draw(AreaScreen& sc, std::string_view purpose, int previous) {
  switch (sc.redraw) {
    case Redraw::All:
      sc.DrawHeader(purpose);
      sc.DrawStatusBar();
      [[fallthrough]];
    case Redraw::List:
      sc.DrawPage();
      sc.DrawInfoLine();
      break;
    case Redraw::Highlight:
      // The cursor has already moved, so DrawRow gives the previous row its normal colours and the
      // current one the highlight.
      sc.DrawRow(previous);
      sc.DrawRow(sc.cursor.current);
      sc.DrawInfoLine();
      break;
    case Redraw::None: break;
  }
  sc.redraw = Redraw::None;
}

}  // namespace

int SelectArea(int startIndex, std::string_view purpose) {
  AreaScreen sc;
  // Has to come before any drawing: the info line reads the current area, and an empty table has
  // none.
  if (sc.count <= 0) return kAreaAborted;
  plat::EnterFullScreen();
  SetCursorShape(kCursorOff);
  sc.cursor.pageSize = ListRows();
  sc.cursor.JumpTo(startIndex, sc.count);

  int previous = sc.cursor.current;
  while (!sc.result) {
    Draw(sc, purpose, previous);
    // Taken after Draw, which still needs the position before the last key, and before the next
    // key moves the cursor.
    previous = sc.cursor.current;
    const int oldTop = sc.cursor.top;
    const plat::Key key = plat::ReadKey();
    if (key == plat::ScanKey(plat::kScanResize)) {
      // The info line and status bar are placed from the number of rows, so a resize moves them as
      // well as the page end.
      sc.cursor.SetPageSize(ListRows());
      sc.redraw = Redraw::All;
    } else if (!key.IsMouse()) DispatchKey(kAreaKeys, sc, key);
    else if (MoveByMouse(sc, key)) Choose(sc);
    // A larger redraw asked for by a handler is kept. Otherwise a changed top shifts every row and
    // needs the list, while a step from 4 to 5 on one page needs just those two rows.
    if (sc.redraw == Redraw::None) {
      if (sc.cursor.top != oldTop) sc.redraw = Redraw::List;
      else if (sc.cursor.current != previous) sc.redraw = Redraw::Highlight;
    }
  }
  return *sc.result;
}
