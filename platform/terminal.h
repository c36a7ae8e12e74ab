// Inside the platform layer: what the terminal back ends share. The full
// screen back end is split by concern: the terminal's capabilities
// (terminal_caps.cpp), its modes and their restoring on every way out
// (terminal_modes.cpp), drawing (terminal_output.cpp), reading keys
// (terminal_input.cpp) and the back end that joins them (terminal.cpp).
#pragma once

#include <signal.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/charset.h"
#include "platform/console.h"

namespace plat {

// The key a back end gives once its input has ended: ESC, which leaves every
// screen. A screen that waits for another key (ENTER) would then spin for
// ever, so after enough of them the read fails with IoError and the program
// ends with "Error : ..." as on any other I/O error.
Key KeyAtEndOfInput(int& escsGiven);

// Back end for a standard output that is not a terminal: console lines as
// plain text, no pictures, keys from standard input (ESC at its end).
std::unique_ptr<Backend> MakePlainBackend(int inFd, int outFd);

// What the terminal can do, from its terminfo entry. The sequences are those
// to send; an empty one means the terminal lacks the feature.
struct TermCaps {
  std::string term;          // TERM
  bool known = false;        // the terminfo database has an entry for it
  bool placesCursor = true;  // cup: without it there is no full screen
  std::string cup;           // the entry's cup when it is not CSI row;col H
  std::string clear = "\x1b[H\x1b[2J";
  std::string enterAlt, leaveAlt;            // smcup / rmcup
  std::string wrapOff, wrapOn;               // rmam / smam
  std::string hide, show;                    // civis / cnorm
  std::string underline, block, shapeReset;  // cursor shapes (Ss); empty: the cursor keeps its own
  int colours = 16;                          // 16 own bright colours, 8 bright as bold, 0 none
  bool bold = true, reverse = true, blink = true;
  bool linuxConsole = false;      // own tones and cursor shapes, no alternate screen
  std::string mouseOn, mouseOff;  // button reports in SGR (1006) form
};

// The capabilities of terminal `term` (setupterm / tigetstr of libtinfo).
// An empty name or "dumb" places no cursor. A name the database does not know
// gets the xterm-like set the program always used, without the mouse.
TermCaps CapsForTerm(const std::string& term);
// The environment's say on top: NO_COLOR (any non-empty value) takes the
// colours away, DUV_MOUSE=0 the mouse.
void ApplyUserChoices(TermCaps& caps, bool noColour, bool noMouse);

// The full-screen back end on a terminal (in and out may be the same fd).
std::unique_ptr<Backend> MakeTerminalBackend(int inFd, int outFd, TermCaps caps, Charset cs);

// Test seam: called by the terminal back end's key wait after it has tested
// for a resize and before it waits, where a resize must not be missed.
void SetBeforeKeyWaitHook(void (*hook)());

// The terminal's modes and their restoring (terminal_modes.cpp). Whatever
// ends the program (normal exit, fatal error, SIGINT/SIGTERM/SIGHUP/SIGQUIT,
// a crash) puts the terminal back: cooked mode, and while the full screen is
// shown, the leave sequence (normal screen, colours, cursor, mouse off).
namespace ttymode {

void WriteAll(int fd, std::string_view bytes);
// Notes the terminal's modes for the way back and installs the handlers;
// false when inFd has no terminal modes.
bool TakeOver(int inFd, int outFd);
// What leaves the full screen, sent on every way out while it is shown.
void SetLeaveSequence(std::string_view seq);
std::string_view LeaveSequence();
void SetFullActive(bool on);
bool FullActive();
// Raw mode on inFd: every key reaches the program. flush: drop typed-ahead
// input (entering and leaving the full screen), else change at once.
void EnterRaw(bool flush);
void LeaveRaw(bool flush);
bool RawActive();
// SIGWINCH came since the last TakeResize.
bool ResizePending();
bool TakeResize();
// Back in the terminal's foreground after a child that kept it.
void TakeForeground(int inFd);
void RestoreNow();

}  // namespace ttymode

// The cursor to column col, row row (1-based) in the terminal's own form.
std::string CursorTo(const TermCaps& caps, int col, int row);

// Drawing on the terminal (terminal_output.cpp): the screen model, sending
// only the cells that changed since the last picture, and console lines.
class ScreenPainter {
 public:
  ScreenPainter(TermCaps caps, Charset cs);
  const TermCaps& Caps() const { return caps_; }

  // Into the full screen (alternate screen, no autowrap, cleared, mouse
  // reports on) and out of it (everything back as the terminal had it).
  std::string EnterSequence() const;
  std::string LeaveSequence() const;
  // A cleared terminal, whose cells the next Paint draws all.
  void Clear(std::string& out);
  // The next Paint draws every cell (what the terminal shows is unknown).
  void Invalidate();
  // Appends what brings the terminal to the model: changed cells, cursor.
  void Paint(std::string& out, const Screen& s);
  // A console line in the terminal's default colour where attribute 07h.
  void Line(std::string& out, const std::vector<Cell>& cells) const;
  // The last picture as console lines: every row down to the last one with
  // text or the row above the cursor, whichever is lower, without trailing
  // blanks. Empty when nothing was drawn.
  std::vector<std::vector<Cell>> PictureLines() const;
  std::string Tone(int hz, int ms) const;

  // The colours of one attribute: on the full screen exactly the PC's, on
  // console lines light grey on black is the terminal's own default.
  std::string ScreenSgr(uint8_t attr) const;
  std::string LineSgr(uint8_t attr) const;

 private:
  bool DrawCells(std::string& out, const ScreenImage& cells, int rows);
  void DrawCursor(std::string& out, const Screen& s, bool drew);
  std::string Colours(uint8_t attr, bool lineDefault) const;

  TermCaps caps_;
  Charset cs_;
  ScreenImage shown_{};
  bool valid_ = false;
  int sgr_ = -1, cursorVisible_ = -1, cursorStyle_ = -1;
  int cursorX_ = 1, cursorY_ = 1;
  int rows_ = kRows;  // of the last picture
};

// Reading keys from the terminal (terminal_input.cpp): the bytes as they
// come, decoded by DecodeKey; a lone ESC is the ESC key once no more bytes
// follow within 25 ms. Two clicks on one cell within half a second are a
// double click.
class KeyReader {
 public:
  KeyReader(int fd, bool utf8) : fd_(fd), utf8_(utf8) {}
  // Decodes what is there (timeoutMs 0), or waits for input (-1: until some
  // comes or a signal wakes the wait). waitMask: the signal mask while
  // waiting (nullptr: the current one).
  void Pump(int timeoutMs, const sigset_t* waitMask = nullptr);
  std::vector<Key>& Keys() { return keys_; }
  bool AtEnd() const { return eof_; }

 private:
  void Decode(bool timedOut);
  void Add(Key k);

  int fd_;
  bool utf8_;
  std::string pending_;
  int64_t pendingSince_ = 0;
  std::vector<Key> keys_;
  bool eof_ = false;
  Key lastClick_{};
  int64_t lastClickMs_ = -1'000'000;
};

int64_t SteadyMs();

}  // namespace plat
