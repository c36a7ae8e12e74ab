// The PC text screen and keyboard. Every screen of the suite draws into the one
// screen model below; a back end shows it (the real terminal) or lets tests read
// it (the scripted back end). Coordinates are 1-based, column then row, as the
// PC console's GotoXY. The scripted back end of the tests is in
// tests/support/scripted_backend.h.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

constexpr int kCols = 80;
// The PC screen's rows, and the fewest the full screen needs. A taller
// terminal gives the screen model its height, up to kMaxRows.
constexpr int kRows = 25;
constexpr int kMaxRows = 200;

constexpr uint16_t kCursorNormal = 0x0607;
constexpr uint16_t kCursorBlock = 0x000A;
constexpr uint16_t kCursorHidden = 0x2000;

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

// The text memory (4,000 bytes on the PC; the model keeps room for the
// tallest terminal): saved and restored around shells and dialogs.
using ScreenImage = std::array<Cell, kCols * kMaxRows>;

// The screen model: cells, current attribute, cursor.
struct Screen {
  ScreenImage cells{};
  uint8_t attr = 0x07;
  int x = 1, y = 1;  // cursor, 1-based
  uint16_t cursorShape = kCursorNormal;
  int rows = kRows;  // the rows in use: 25, or the terminal's height

  Cell& At(int col, int row) { return cells[(row - 1) * kCols + (col - 1)]; }
  const Cell& At(int col, int row) const { return cells[(row - 1) * kCols + (col - 1)]; }
  // Writes one character at the cursor as the PC console does: CR to column 1,
  // LF a line down, BS one left, BEL sounds; others are stored and advance the
  // cursor, wrapping at column 80 and scrolling at the last row (so, as on the
  // PC, a character written at column 80 of the last row scrolls the screen: fill
  // that cell with At() when it must not).
  // Outside full-screen mode every character written to Con().screen also goes
  // to the back end as console line output (LF ends a line): callers write
  // console lines with the ordinary output operations and nothing else.
  void Put(uint8_t ch);
  void Write(std::string_view text);
  void ClearScreen();  // current attribute, cursor to 1,1
  void ClearToEol();   // from the cursor, current attribute; cursor stays
  void GotoXY(int col, int row);
  void ScrollUp();
  // Row text (code page 437 bytes) for tests and diagnostics.
  std::string RowText(int row) const;
};

// Keyboard shift state bits, as the BIOS keeps them.
constexpr uint8_t kShiftRight = 0x01;
constexpr uint8_t kShiftLeft = 0x02;
constexpr uint8_t kShiftCtrl = 0x04;
constexpr uint8_t kShiftAlt = 0x08;

// One key as the PC keyboard gives it: ch != 0 is a character; ch == 0 is an
// extended key with its BIOS scan code. shift holds the shift state bits.
// Keys are handed on whole: nothing reads a key as two characters.
// The mouse, where the terminal reports it, comes as keys too: an extended
// key with the scan code kScanMouse (no BIOS key has it), what happened and
// the cell it happened on.
constexpr uint8_t kScanMouse = 0xF0;
// The terminal changed its size: the screen model has its new height (see
// Rows()), and a screen that fills the height lays itself out again.
constexpr uint8_t kScanResize = 0xF1;
enum class MouseAction : uint8_t { None, Click, DoubleClick, WheelUp, WheelDown };

struct Key {
  uint8_t ch = 0;
  uint8_t scan = 0;
  uint8_t shift = 0;
  MouseAction mouse = MouseAction::None;
  uint16_t col = 0, row = 0;  // 1-based cell of a mouse key

  constexpr bool IsExtended() const { return ch == 0; }
  constexpr bool IsMouse() const { return ch == 0 && scan == kScanMouse; }
  constexpr bool Shifted() const { return (shift & (kShiftLeft | kShiftRight)) != 0; }
  // Which key it is; the shift state held with it is no part of that.
  friend constexpr bool operator==(Key a, Key b) { return a.ch == b.ch && (a.ch != 0 || a.scan == b.scan); }
};

// What a back end does: show the model, hand over keys, sound, keep time.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual void Present(const Screen& s) = 0;  // show changed cells and cursor
  virtual bool KeyAvailable() = 0;
  virtual Key WaitKey(const Screen& s) = 0;  // blocks
  virtual void Tone(int hz, int ms) = 0;     // one speaker tone (0 Hz = silence)
  virtual void DelayMs(int ms) = 0;          // virtual in tests
  virtual int64_t NowMs() = 0;               // monotonic; virtual in tests
  // Console lines outside the full screen (logo, loader messages, errors):
  // written to the terminal as ordinary lines, stay after the program ends.
  virtual void LineOut(std::string_view cp437Text, uint8_t attr) = 0;
  // The same with a colour per character; endLine false leaves the line open
  // (a prompt, or a line finished later). Default: LineOut of the text in the
  // first cell's colour.
  virtual void LineOutCells(const std::vector<Cell>& cells, bool endLine);
  // Give the real terminal to a child program, then take it back.
  virtual void SuspendForChild() = 0;
  virtual void ResumeAfterChild() = 0;
  // Leave full-screen mode, keeping the last picture on the normal screen
  // (compile screens and the exit banner stay visible).
  virtual void Finish(bool keepPicture) = 0;
  virtual bool IsInteractive() const = 0;  // a real terminal is behind it
  // The rows of the screen the terminal can show, kRows to kMaxRows.
  virtual int Rows() { return kRows; }
};

// Cells of the screen that a click turns into a key (a hotkey of a status
// bar). A zone holds while its cells show what they showed when it was set.
struct ClickZone {
  int col = 1, row = 1;
  std::vector<Cell> cells;
  Key key;
};

// The program's console: the one screen model plus the active back end.
struct Console {
  Screen screen;
  std::unique_ptr<Backend> backend;
  bool fullScreen = false;      // false: console lines go out as ordinary lines
  std::vector<Cell> lineCells;  // console line written so far, not yet sent
  std::vector<ClickZone> clickZones;
};

Console& Con();

// Back ends.
void UseTerminalBackend();  // real terminal (or plain stdout when not a tty)
// After UseTerminalBackend: true when standard input and output are a
// terminal that cannot place the cursor (TERM=dumb, unset, or an entry
// without cursor addressing); it gets console lines only, and term is its
// TERM.
bool TerminalPlacesNoCursor(std::string& term);
// Puts the terminal back (normal screen, cooked mode, cursor shown) at once;
// for the fatal-error path before "Error : ..." is written. Normal exit and
// SIGINT, SIGTERM, SIGHUP and crashes (abort, faults) restore it by
// themselves.
void RestoreTerminal();

// Console operations used by everything above the platform.
void Flush();  // present the model (or send the open console line)
// Waits for one key (presents the model first); a click on a click zone
// comes as the zone's key, with the click's action and cell (so a screen
// can tell a clicked key from a typed one).
Key ReadKey();
// Makes the width cells from col, row (as they are now) a click zone for
// key; zones it overlaps go.
void AddClickZone(int col, int row, int width, Key key);
bool KeyPressed();
void Delay(int ms);
int64_t NowMs();
void SoundTone(int hz, int ms);
void SetCursor(uint16_t shape);
uint16_t GetCursor();
void EnterFullScreen();  // first full-screen drawing switches over
// The rows of the screen model: 25, or the terminal's height. Screens with a
// list fill them: list rows 3 to Rows() - 2, frames on rows 2 and
// Rows() - 1, the status or message line on Rows().
int Rows();
void LeaveFullScreen(bool keepPicture);
// The whole text screen, saved and put back around shells and dialogs (the
// caller Flush()es or reads keys afterwards to show it).
ScreenImage SaveScreen();
void RestoreScreen(const ScreenImage& image);
// The active back end; the terminal one when none was chosen yet.
Backend& ActiveBackend();
// Sends the console line written so far (see Screen::Put) and ends it.
void EndConsoleLine();

// Code page 437 <-> Unicode, for the terminal and for typed input.
char32_t Cp437ToUnicode(uint8_t ch);
int UnicodeToCp437(char32_t cp);  // -1 when there is no code-page-437 form

}  // namespace plat
