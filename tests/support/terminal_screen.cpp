/*
 * Turns a byte stream into a grid of glyphs. Feed runs a state machine over the bytes and passes
 * finished glyphs to Put and finished control sequences to Csi, and both change the shared cells
 * and cursor. The state, the partial sequence and the partial glyph are members, so a sequence may
 * be split between two Feed calls. The cursor is kept from 0, while Row and the sequences count
 * from 1.
 */
#include "tests/support/terminal_screen.h"

#include <algorithm>
#include <cstdlib>

TerminalScreen::TerminalScreen(int cols, int rows) : cols_(cols), rows_(rows) { Clear(); }

// Leaves the cursor where it is; only the cells and a pending wrap are reset.
void TerminalScreen::Clear() {
  cells_.assign(static_cast<size_t>(rows_), std::vector<std::string>(static_cast<size_t>(cols_), " "));
  wrapPending_ = false;
}

void TerminalScreen::Resize(int cols, int rows) {
  cols_ = cols;
  rows_ = rows;
  cells_.resize(static_cast<size_t>(rows), std::vector<std::string>(static_cast<size_t>(cols), " "));
  // The resize above gives the new width only to added rows, so the older ones are cut or padded
  // here.
  for (auto& line : cells_) line.resize(static_cast<size_t>(cols), " ");
  row_ = std::min(row_, rows - 1);
  col_ = std::min(col_, cols - 1);
  wrapPending_ = false;
}

std::string TerminalScreen::Row(int row) const {
  std::string out;
  for (const std::string& c : cells_[static_cast<size_t>(row - 1)]) out += c;
  return out;
}

std::string TerminalScreen::Text() const {
  std::string out;
  for (int r = 1; r <= rows_; ++r) out += Row(r) + "\n";
  return out;
}

// Moves down without touching the column. On the last row the top line is dropped and a blank one
// added, so the grid keeps its height.
void TerminalScreen::LineFeed() {
  if (row_ < rows_ - 1) {
    ++row_;
    return;
  }
  cells_.erase(cells_.begin());
  cells_.emplace_back(static_cast<size_t>(cols_), " ");
}

void TerminalScreen::Put(const std::string& glyph) {
  // The wrap is put off until the next glyph: in 80 columns the 80th glyph stays on its row and
  // the 81st starts the next, so a full last row does not scroll by itself.
  if (wrapPending_) {
    wrapPending_ = false;
    col_ = 0;
    LineFeed();
  }
  cells_[static_cast<size_t>(row_)][static_cast<size_t>(col_)] = glyph;
  if (col_ < cols_ - 1) ++col_;
  else if (autowrap_) wrapPending_ = true;
}

void TerminalScreen::Csi(const std::string& params, char final) {
  const bool priv = !params.empty() && params[0] == '?';
  std::vector<int> n;
  std::string digits;
  for (char c : priv ? params.substr(1) : params) {
    if (c == ';') {
      n.push_back(digits.empty() ? 0 : std::atoi(digits.c_str()));
      digits.clear();
    } else if (c >= '0' && c <= '9') {
      digits += c;
    }
  }
  // Pushes the last or only number, so n is never empty and n[0] below is valid even for a
  // sequence without parameters.
  n.push_back(digits.empty() ? 0 : std::atoi(digits.c_str()));
  // A missing or zero parameter takes the default: "5;10" gives 5 and 10, and an empty string
  // gives def for both.
  auto arg = [&](size_t i, int def) { return i < n.size() && n[i] > 0 ? n[i] : def; };
  if (priv) {
    for (int mode : n) {
      if (mode == 7) autowrap_ = final == 'h';
      // The alternate screen: entering keeps the normal one (and the cursor)
      // aside and clears; leaving shows the normal one again as it was.
      if (mode == 1049 && final == 'h' && !alternate_) {
        // The !alternate_ test above matters: entering twice would otherwise overwrite the kept
        // normal screen with the alternate one.
        normal_ = {cells_, row_, col_};
        alternate_ = true;
        Clear();
      } else if (mode == 1049 && final == 'l' && alternate_) {
        alternate_ = false;
        cells_ = normal_.cells;
        // The size may have changed while the alternate screen was shown, so the kept cells and
        // cursor are fitted to the present one.
        cells_.resize(static_cast<size_t>(rows_), std::vector<std::string>(static_cast<size_t>(cols_), " "));
        for (auto& line : cells_) line.resize(static_cast<size_t>(cols_), " ");
        row_ = std::min(normal_.row, rows_ - 1);
        col_ = std::min(normal_.col, cols_ - 1);
      }
    }
    return;
  }
  wrapPending_ = false;
  switch (final) {
    case 'H':
    case 'f':
      // Clamped before the step to counting from 0, so a position past the edge lands on it: row
      // 99 of 25 gives row_ 24.
      row_ = std::clamp(arg(0, 1), 1, rows_) - 1;
      col_ = std::clamp(arg(1, 1), 1, cols_) - 1;
      break;
    case 'A': row_ = std::max(0, row_ - arg(0, 1)); break;
    case 'B': row_ = std::min(rows_ - 1, row_ + arg(0, 1)); break;
    case 'C': col_ = std::min(cols_ - 1, col_ + arg(0, 1)); break;
    case 'D': col_ = std::max(0, col_ - arg(0, 1)); break;
    case 'G': col_ = std::clamp(arg(0, 1), 1, cols_) - 1; break;
    case 'J':
      if (n[0] == 2 || n[0] == 3) {
        Clear();
      } else if (n[0] == 0) {
        // Clears from the cursor's own cell to the end of its row, then every row below.
        for (int c = col_; c < cols_; ++c) cells_[static_cast<size_t>(row_)][static_cast<size_t>(c)] = " ";
        for (int r = row_ + 1; r < rows_; ++r)
          cells_[static_cast<size_t>(r)].assign(static_cast<size_t>(cols_), " ");
      }
      break;
    case 'K': {
      auto& line = cells_[static_cast<size_t>(row_)];
      // 0 clears from the cursor to the end, 1 from the start through the cursor's cell, and other
      // values the whole row.
      const int from = n[0] == 0 ? col_ : 0, to = n[0] == 1 ? col_ + 1 : cols_;
      for (int c = from; c < to; ++c) line[static_cast<size_t>(c)] = " ";
      break;
    }
    default: break;  // colours, cursor shape: not part of the text
  }
}

void TerminalScreen::Feed(const std::string& bytes) {
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    switch (state_) {
      case State::Text:
        // Continuation bytes gather until the glyph is complete, so Put gets whole characters and
        // each takes one cell.
        if (glyphLeft_ > 0 && (c & 0xC0) == 0x80) {
          glyph_ += ch;
          if (--glyphLeft_ == 0) Put(glyph_);
          continue;
        }
        // Any other byte drops an unfinished glyph and is then handled on its own.
        glyphLeft_ = 0;
        if (c == 0x1b) {
          state_ = State::Esc;
        } else if (c == '\r') {
          col_ = 0;
          wrapPending_ = false;
        } else if (c == '\n') {
          wrapPending_ = false;
          LineFeed();
        } else if (c == '\b') {
          col_ = std::max(0, col_ - 1);
        } else if (c == '\t') {
          // Goes to the next multiple of 8, at most the last column: column 3 gives 8, column 8
          // gives 16.
          col_ = std::min(cols_ - 1, (col_ / 8 + 1) * 8);
        } else if (c >= 0xC0) {
          glyph_ = std::string(1, ch);
          // The lead byte tells how many bytes follow: 0xE2 waits for 2 more.
          glyphLeft_ = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
        } else if (c >= 0x20 && c < 0x7f) {
          Put(std::string(1, ch));
        }
        break;
      case State::Esc:
        seq_.clear();
        if (c == '[') state_ = State::Csi;
        else if (c == ']') state_ = State::Osc;
        else if (c == '(' || c == ')') state_ = State::EscCharset;
        else state_ = State::Text;
        break;
      case State::EscCharset: state_ = State::Text; break;
      case State::Csi:
        // A byte from 0x40 to 0x7e ends the sequence and names the command; those before it are
        // collected as parameters.
        if (c >= 0x40 && c <= 0x7e) {
          Csi(seq_, static_cast<char>(c));
          state_ = State::Text;
        } else {
          seq_ += ch;
        }
        break;
      case State::Osc:
        // The text of an OSC is dropped. It ends at BEL, or at ESC and the one byte after it,
        // which OscEsc swallows.
        if (c == 0x07) state_ = State::Text;
        if (c == 0x1b) state_ = State::OscEsc;
        break;
      case State::OscEsc: state_ = State::Text; break;
    }
  }
}
