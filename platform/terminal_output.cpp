// Drawing the screen model on the terminal.
//
// Colours: the 16 PC colours map to the terminal's 16 (or to its 8, bright
// ones as bold); attribute bit 7 is shown as the DOS default shows it,
// blinking text over one of the eight low background colours (SGR 5;
// terminals that do not blink show it steady). Without colours (NO_COLOR, or
// an entry without them) bright text is bold and text on a coloured
// background (the highlight bars, status bars, title bars) is reverse video.
#include <string>

#include "platform/terminal.h"

namespace plat {

namespace {

// PC colour number to ANSI colour number (the RGB bits are in reverse order).
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

ScreenPainter::ScreenPainter(TermCaps caps, Charset cs) : caps_(std::move(caps)), cs_(cs) {}

std::string ScreenPainter::EnterSequence() const {
  return caps_.enterAlt + caps_.wrapOff + "\x1b[0m" + caps_.clear + caps_.mouseOn;
}

std::string ScreenPainter::LeaveSequence() const {
  // Without an alternate screen the picture would stay: it is cleared.
  return "\x1b[0m" + caps_.mouseOff + caps_.shapeReset + caps_.wrapOn + caps_.show +
         (caps_.leaveAlt.empty() ? caps_.clear : caps_.leaveAlt);
}

void ScreenPainter::Clear(std::string& out) {
  out += "\x1b[0m" + caps_.clear;
  Invalidate();
}

void ScreenPainter::Invalidate() {
  valid_ = false;
  sgr_ = -1;
  cursorVisible_ = -1;
  cursorStyle_ = -1;
}

std::string ScreenPainter::Colours(uint8_t attr, bool lineDefault) const {
  const int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
  std::string s = "\x1b[0";
  if (caps_.colours == 0) {
    if (fg >= 8 && caps_.bold) s += ";1";
    if (bg != 0 && caps_.reverse) s += ";7";
    return s + "m";
  }
  if (lineDefault && fg == 7)
    ;
  else if (fg >= 8 && caps_.colours < 16) s += ";1;3" + std::to_string(kAnsi[fg & 7]);
  else if (fg >= 8) s += ";9" + std::to_string(kAnsi[fg & 7]);
  else s += ";3" + std::to_string(kAnsi[fg]);
  if (!lineDefault || bg != 0) s += ";4" + std::to_string(kAnsi[bg]);
  if ((attr & 0x80) && caps_.blink) s += ";5";
  return s + "m";
}

std::string ScreenPainter::ScreenSgr(uint8_t attr) const { return Colours(attr, false); }
std::string ScreenPainter::LineSgr(uint8_t attr) const { return Colours(attr, true); }

void ScreenPainter::Paint(std::string& out, const Screen& s) {
  const bool drew = DrawCells(out, s.cells, s.rows);
  DrawCursor(out, s, drew);
}

bool ScreenPainter::DrawCells(std::string& out, const ScreenImage& cells, int rows) {
  bool drew = false;
  rows_ = rows;
  for (int row = 1; row <= rows; ++row) {
    int col = 1;
    while (col <= kCols) {
      const int i = (row - 1) * kCols + (col - 1);
      if (valid_ && shown_[i] == cells[i]) {
        ++col;
        continue;
      }
      out += CursorTo(caps_, col, row);
      while (col <= kCols) {
        const int j = (row - 1) * kCols + (col - 1);
        if (valid_ && shown_[j] == cells[j]) break;
        if (cells[j].attr != sgr_) {
          out += ScreenSgr(cells[j].attr);
          sgr_ = cells[j].attr;
        }
        AppendCp437Glyph(out, cells[j].ch, cs_);
        shown_[j] = cells[j];
        ++col;
        drew = true;
      }
    }
  }
  valid_ = true;
  return drew;
}

// Moves the terminal's cursor only when something changed, so that a screen
// polling for keys sends nothing.
void ScreenPainter::DrawCursor(std::string& out, const Screen& s, bool drew) {
  // Bit 13 of the BIOS shape (2000h) hides the cursor; a terminal that
  // cannot hide it shows it where the program put it last.
  const bool visible = (s.cursorShape & 0x2000) == 0 || caps_.hide.empty();
  if (visible) {
    // A shape that starts in the top lines of the cell is a block (000Ah),
    // else an underline (0607h); both blink, as the PC's do.
    const int start = (s.cursorShape >> 8) & 0x1F;
    const int style = start <= 3 ? 1 : 3;
    if (style != cursorStyle_ && !caps_.underline.empty()) {
      out += style == 1 ? caps_.block : caps_.underline;
      drew = true;
    }
    cursorStyle_ = style;
    if (drew || s.x != cursorX_ || s.y != cursorY_ || cursorVisible_ != 1) out += CursorTo(caps_, s.x, s.y);
  }
  cursorX_ = s.x;
  cursorY_ = s.y;
  if ((visible ? 1 : 0) != cursorVisible_) {
    out += visible ? caps_.show : caps_.hide;
    cursorVisible_ = visible ? 1 : 0;
  }
}

void ScreenPainter::Line(std::string& out, const std::vector<Cell>& cells) const {
  int cur = 0x07;  // each line starts and ends in the terminal's default colour
  for (const Cell& c : cells) {
    if (c.attr != cur) {
      out += LineSgr(c.attr);
      cur = c.attr;
    }
    if (c.ch == '\t') out.push_back('\t');
    else AppendCp437Glyph(out, c.ch, cs_);
  }
  if (cur != 0x07) out += "\x1b[0m";
}

std::vector<std::vector<Cell>> ScreenPainter::PictureLines() const {
  std::vector<std::vector<Cell>> lines;
  if (!valid_) return lines;
  auto blank = [](const Cell& c) { return (c.ch == ' ' || c.ch == 0) && (c.attr & 0x70) == 0; };
  int last = cursorY_ - 1;
  for (int row = rows_; row > last; --row) {
    bool text = false;
    for (int col = 1; col <= kCols && !text; ++col) text = !blank(shown_[(row - 1) * kCols + col - 1]);
    if (text) {
      last = row;
      break;
    }
  }
  for (int row = 1; row <= last; ++row) {
    const auto begin = shown_.begin() + (row - 1) * kCols;
    int end = kCols;
    while (end >= 1 && blank(begin[end - 1])) --end;
    lines.emplace_back(begin, begin + end);
  }
  return lines;
}

std::string ScreenPainter::Tone(int hz, int ms) const {
  if (caps_.linuxConsole)
    return "\x1b[10;" + std::to_string(hz) + "]\x1b[11;" + std::to_string(ms) + "]\a\x1b[10]\x1b[11]";
  return "\a";
}

}  // namespace plat
