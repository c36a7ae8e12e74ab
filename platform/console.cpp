// The screen model and the console operations on top of the active back end.
#include "platform/console.h"

namespace plat {

namespace {

// The BIOS teletype bell: a short beep of about 900 Hz.
constexpr int kBellHz = 896;
constexpr int kBellMs = 120;

}  // namespace

void Screen::Put(uint8_t ch) {
  Console& con = Con();
  const bool echo = (this == &con.screen) && !con.fullScreen;
  switch (ch) {
    case 13:
      x = 1;
      return;
    case 10:
      if (echo) EndConsoleLine();
      if (++y > kRows) {
        ScrollUp();
        y = kRows;
      }
      return;
    case 8:
      if (x > 1) --x;
      return;
    case 7:
      if (this == &con.screen) SoundTone(kBellHz, kBellMs);
      return;
    default:
      break;
  }
  if (echo) con.lineCells.push_back(Cell{ch, attr});
  At(x, y) = Cell{ch, attr};
  if (++x > kCols) {
    x = 1;
    if (++y > kRows) {
      ScrollUp();
      y = kRows;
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
  if (col < 1 || col > kCols || row < 1 || row > kRows) return;
  x = col;
  y = row;
}

void Screen::ScrollUp() {
  for (int r = 1; r < kRows; ++r)
    for (int c = 1; c <= kCols; ++c) At(c, r) = At(c, r + 1);
  for (int c = 1; c <= kCols; ++c) At(c, kRows) = Cell{' ', attr};
}

std::string Screen::RowText(int row) const {
  std::string s;
  if (row < 1 || row > kRows) return s;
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
  line.swap(con.lineCells);
  ActiveBackend().LineOutCells(line, true);
}

namespace {

void SendOpenLine() {
  Console& con = Con();
  if (con.lineCells.empty()) return;
  std::vector<Cell> line;
  line.swap(con.lineCells);
  ActiveBackend().LineOutCells(line, false);
}

}  // namespace

void Flush() {
  Console& con = Con();
  if (con.fullScreen)
    ActiveBackend().Present(con.screen);
  else
    SendOpenLine();
}

Key ReadKey() {
  Flush();
  return ActiveBackend().WaitKey(Con().screen);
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
  SendOpenLine();
  con.fullScreen = true;
}

void LeaveFullScreen(bool keepPicture) {
  Console& con = Con();
  if (!con.fullScreen) return;
  ActiveBackend().Present(con.screen);
  ActiveBackend().Finish(keepPicture);
  con.fullScreen = false;
}

ScreenImage SaveScreen() { return Con().screen.cells; }

void RestoreScreen(const ScreenImage& image) { Con().screen.cells = image; }

}  // namespace plat
