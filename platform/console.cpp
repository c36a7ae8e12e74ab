// The screen model and the console operations on top of the active back end.
#include "platform/console.h"

#include <algorithm>

namespace plat {

namespace {

// The BIOS teletype bell: a short beep of about 900 Hz.
constexpr int kBellHz = 896;
constexpr int kBellMs = 120;

}  // namespace

void Screen::Put(uint8_t ch) {
  Console& con = Con();
  // Only the console's own screen echoes; any other Screen keeps its characters to itself and
  // sends nothing to the back end.
  const bool echo = (this == &con.screen) && !con.fullScreen;
  switch (ch) {
    case 13: x = 1; return;
    case 10:
      if (echo) EndConsoleLine();
      if (++y > rows) {
        ScrollUp();
        y = rows;
      }
      return;
    case 8:
      if (x > 1) --x;
      return;
    case 7:
      if (this == &con.screen) SoundTone(kBellHz, kBellMs);
      return;
    default: break;
  }
  // Wrapping at column 80 does not end the console line: lineCells grows until a LF or Flush()
  // sends it, so it can hold more than 80 cells.
  if (echo) con.lineCells.push_back(Cell{ch, attr});
  At(x, y) = Cell{ch, attr};
  // With 25 rows, a character put at column 80 of row 25 takes x to 81 and y to 26: the screen
  // scrolls, the character ends up on row 24 and the cursor at column 1 of row 25.
  if (++x > kCols) {
    x = 1;
    if (++y > rows) {
      ScrollUp();
      y = rows;
    }
  }
}

void Screen::Write(std::string_view text) {
  for (char c : text) Put(static_cast<uint8_t>(c));
}

void Screen::ClearScreen() {
  cells.fill(Cell{' ', attr});
  x = 1;
  y = 1;
}

void Screen::ClearToEol() {
  for (int c = x; c <= kCols; ++c) At(c, y) = Cell{' ', attr};
}

void Screen::GotoXY(int col, int row) {
  // Out-of-range positions are ignored, as the console driver does.
  if (col < 1 || col > kCols || row < 1 || row > rows) return;
  x = col;
  y = row;
}

void Screen::ScrollUp() {
  // Top row first, so each row is read before it is overwritten.
  for (int r = 1; r < rows; ++r)
    for (int c = 1; c <= kCols; ++c) At(c, r) = At(c, r + 1);
  for (int c = 1; c <= kCols; ++c) At(c, rows) = Cell{' ', attr};
}

std::string Screen::RowText(int row) const {
  std::string s;
  if (row < 1 || row > rows) return s;
  s.reserve(kCols);
  for (int c = 1; c <= kCols; ++c) s.push_back(static_cast<char>(At(c, row).ch));
  return s;
}

void Backend::LineOutCells(const std::vector<Cell>& cells, bool /*endLine*/) {
  std::string text;
  text.reserve(cells.size());
  for (const Cell& c : cells) text.push_back(static_cast<char>(c.ch));
  LineOut(text, cells.empty() ? uint8_t{0x07} : cells.front().attr);
}

Console& Con() {
  static Console con;
  return con;
}

Backend& ActiveBackend() {
  Console& con = Con();
  if (!con.backend) UseTerminalBackend();
  return *con.backend;
}

void EndConsoleLine() {
  Console& con = Con();
  std::vector<Cell> line;
  // Taken out before the back end runs, so lineCells is already empty if that call throws or
  // writes more. An empty line is sent too, which is how a lone LF reaches the back end.
  line.swap(con.lineCells);
  ActiveBackend().LineOutCells(line, true);
}

namespace {

void SendOpenLine() {
  Console& con = Con();
  // Unlike EndConsoleLine, an empty line is not sent, so repeated Flush() calls add no output.
  if (con.lineCells.empty()) return;
  std::vector<Cell> line;
  line.swap(con.lineCells);
  ActiveBackend().LineOutCells(line, false);
}

}  // namespace

void Flush() {
  Console& con = Con();
  if (con.fullScreen) ActiveBackend().Present(con.screen);
  else SendOpenLine();
}

namespace {

// The key of the click zone under a click, when it still shows what it did.
bool ZoneKey(Console& con, const Key& click, Key& out) {
  // Zones whose cells changed in character or colour are dropped before the hit test, so a click
  // cannot give the key of a hotkey that has been drawn over.
  std::erase_if(con.clickZones, [&con](const ClickZone& z) {
    for (size_t i = 0; i < z.cells.size(); ++i)
      if (!(con.screen.At(z.col + static_cast<int>(i), z.row) == z.cells[i])) return true;
    return false;
  });
  for (const ClickZone& z : con.clickZones) {
    if (click.row == z.row && click.col >= z.col && click.col < z.col + static_cast<int>(z.cells.size())) {
      out = z.key;
      return true;
    }
  }
  return false;
}

// The model to the terminal's height; new rows are blank.
void FitRows(Console& con) {
  Screen& s = con.screen;
  const int rows = std::clamp(ActiveBackend().Rows(), kRows, kMaxRows);
  // Growing from 25 to 40 rows blanks rows 26 to 40, which may still hold cells from an earlier,
  // taller size. Shrinking clears nothing.
  for (int r = s.rows + 1; r <= rows; ++r)
    for (int c = 1; c <= kCols; ++c) s.At(c, r) = Cell{};
  s.rows = rows;
  s.y = std::min(s.y, rows);
}

}  // namespace

Key ReadKey() {
  Flush();
  Console& con = Con();
  Key k = ActiveBackend().WaitKey(con.screen);
  if (k == Key{0, kScanResize}) FitRows(con);
  if (k.IsMouse() && (k.mouse == MouseAction::Click || k.mouse == MouseAction::DoubleClick)) {
    Key zone;
    if (ZoneKey(con, k, zone)) {
      // The key remembers the click that gave it (its action and cell).
      zone.mouse = k.mouse;
      zone.col = k.col;
      zone.row = k.row;
      return zone;
    }
  }
  return k;
}

void AddClickZone(int col, int row, int width, Key key) {
  Console& con = Con();
  if (row < 1 || row > con.screen.rows || col < 1 || width < 1) return;
  // Clipped at the right edge: col 75 with width 10 becomes 80 - 75 + 1 = 6 cells.
  width = std::min(width, kCols - col + 1);
  // The ends are exclusive: a zone on columns 10 to 14 stays when the new one starts at 15 and
  // goes when it starts at 14.
  std::erase_if(con.clickZones, [&](const ClickZone& z) {
    return z.row == row && z.col < col + width && col < z.col + static_cast<int>(z.cells.size());
  });
  ClickZone z{col, row, {}, key};
  // ZoneKey compares the screen with this snapshot, so the hotkey must be drawn before its zone is
  // added.
  for (int c = col; c < col + width; ++c) z.cells.push_back(con.screen.At(c, row));
  con.clickZones.push_back(std::move(z));
}

bool KeyPressed() {
  Flush();
  return ActiveBackend().KeyAvailable();
}

void Delay(int ms) {
  Flush();
  if (ms > 0) ActiveBackend().DelayMs(ms);
}

int64_t NowMs() { return ActiveBackend().NowMs(); }

void SoundTone(int hz, int ms) {
  Flush();
  if (ms > 0) ActiveBackend().Tone(hz, ms);
}

void SetCursor(uint16_t shape) { Con().screen.cursorShape = shape; }

uint16_t GetCursor() { return Con().screen.cursorShape; }

void EnterFullScreen() {
  Console& con = Con();
  // Must come before fullScreen is set: from then on Flush() presents the model and no longer
  // sends the open line.
  SendOpenLine();
  FitRows(con);
  con.fullScreen = true;
}

int Rows() { return Con().screen.rows; }

void LeaveFullScreen(bool keepPicture) {
  Console& con = Con();
  if (!con.fullScreen) return;
  // The last drawing may not have been flushed yet, so it is shown before Finish decides what
  // stays.
  ActiveBackend().Present(con.screen);
  ActiveBackend().Finish(keepPicture);
  con.fullScreen = false;
}

// Cells only: the cursor, the current attribute and the row count are not part of the image.
ScreenImage SaveScreen() { return Con().screen.cells; }

void RestoreScreen(const ScreenImage& image) { Con().screen.cells = image; }

}  // namespace plat
