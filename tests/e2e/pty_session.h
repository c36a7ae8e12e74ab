// The real duv binary in a pseudo-terminal, and the 80x25 screen it draws,
// rebuilt from what it writes. Every key waits for the screen it should lead
// to, so that neither a slow machine nor a lone ESC running into the next
// key's bytes changes what the program sees.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// The text a terminal shows after the bytes fed to it: cursor moves, clears,
// UTF-8 glyphs, line feeds that scroll. Colours and modes are dropped.
class TerminalScreen {
 public:
  static constexpr int kRows = 25, kCols = 80;
  TerminalScreen();
  void Feed(const std::string& bytes);
  // Row 1..25, each cell's glyph (UTF-8), trailing blanks kept.
  std::string Row(int row) const;
  // All rows, one a line.
  std::string Text() const;
  bool Shows(const std::string& text) const { return Text().find(text) != std::string::npos; }

 private:
  void Clear();
  void Put(const std::string& glyph);
  void LineFeed();
  void Csi(const std::string& params, char final);

  std::vector<std::vector<std::string>> cells_;
  int row_ = 0, col_ = 0;
  bool wrapPending_ = false, autowrap_ = true;
  enum class State { Text, Esc, EscCharset, Csi, Osc, OscEsc } state_ = State::Text;
  std::string seq_, glyph_;
  int glyphLeft_ = 0;
};

class PtySession {
 public:
  using Condition = std::function<bool(const TerminalScreen&)>;

  ~PtySession();
  // Starts duv in the board's directory with the board's drive mapping;
  // succeeds once the main menu is on the screen.
  testing::AssertionResult Start(const std::filesystem::path& board);
  // Sends the bytes of one key (or typed text) and waits until the screen
  // shows `text`, which it must not show before.
  testing::AssertionResult Press(const std::string& bytes, const std::string& text);
  testing::AssertionResult Press(const std::string& bytes, const std::string& what, const Condition& until);
  // Sends bytes after which the program ends (nothing left to wait for).
  void SendLast(const std::string& bytes);
  // Waits for the program to end; its exit code, -1 when it did not end.
  int Wait();
  bool TerminalRestored() const;

  const std::string& Output() const { return out_; }
  const TerminalScreen& Screen() const { return screen_; }

 private:
  bool ReadSome(int timeoutMs);
  testing::AssertionResult WaitFor(const std::string& what, const Condition& until, const std::string& after);

  pid_t pid_ = -1;
  int fd_ = -1;
  std::string out_;
  TerminalScreen screen_;
};
