// The screen a terminal shows, rebuilt from the bytes a program writes to it
// (for the pseudo-terminal tests and the paging benchmark).
#pragma once

#include <string>
#include <vector>

// The text a terminal shows after the bytes fed to it: cursor moves, clears,
// UTF-8 glyphs, line feeds that scroll, the alternate screen. Colours and
// other modes are dropped.
class TerminalScreen {
 public:
  explicit TerminalScreen(int cols = 80, int rows = 25);
  void Feed(const std::string& bytes);
  // A new size, as a terminal window resized: rows and columns kept where
  // they fit, new ones blank.
  void Resize(int cols, int rows);
  int Rows() const { return rows_; }
  int Cols() const { return cols_; }
  // Row 1..Rows(), each cell's glyph (UTF-8), trailing blanks kept.
  std::string Row(int row) const;
  // All rows, one a line.
  std::string Text() const;
  bool Shows(const std::string& text) const { return Text().find(text) != std::string::npos; }

 private:
  void Clear();
  void Put(const std::string& glyph);
  void LineFeed();
  void Csi(const std::string& params, char final);

  int cols_, rows_;
  std::vector<std::vector<std::string>> cells_;
  // The normal screen while the alternate one is shown.
  struct Kept {
    std::vector<std::vector<std::string>> cells;
    int row = 0, col = 0;
  } normal_;
  bool alternate_ = false;
  int row_ = 0, col_ = 0;
  bool wrapPending_ = false, autowrap_ = true;
  enum class State { Text, Esc, EscCharset, Csi, Osc, OscEsc } state_ = State::Text;
  std::string seq_, glyph_;
  int glyphLeft_ = 0;
};
