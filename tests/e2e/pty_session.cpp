#include "tests/e2e/pty_session.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace fs = std::filesystem;

namespace {

// Long enough for a loaded two-core machine running the sanitizer build;
// a step that takes this long is a hang, not slowness.
constexpr auto kStepTimeout = std::chrono::seconds(60);

std::string Printable(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == 0x1b) {
      out += "ESC";
    } else if (c < 0x20 || c == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

TerminalScreen::TerminalScreen(int cols, int rows) : cols_(cols), rows_(rows) { Clear(); }

void TerminalScreen::Clear() {
  cells_.assign(static_cast<size_t>(rows_), std::vector<std::string>(static_cast<size_t>(cols_), " "));
  wrapPending_ = false;
}

void TerminalScreen::Resize(int cols, int rows) {
  cols_ = cols;
  rows_ = rows;
  cells_.resize(static_cast<size_t>(rows), std::vector<std::string>(static_cast<size_t>(cols), " "));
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

void TerminalScreen::LineFeed() {
  if (row_ < rows_ - 1) {
    ++row_;
    return;
  }
  cells_.erase(cells_.begin());
  cells_.emplace_back(static_cast<size_t>(cols_), " ");
}

void TerminalScreen::Put(const std::string& glyph) {
  if (wrapPending_) {
    wrapPending_ = false;
    col_ = 0;
    LineFeed();
  }
  cells_[static_cast<size_t>(row_)][static_cast<size_t>(col_)] = glyph;
  if (col_ < cols_ - 1)
    ++col_;
  else if (autowrap_)
    wrapPending_ = true;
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
  n.push_back(digits.empty() ? 0 : std::atoi(digits.c_str()));
  auto arg = [&](size_t i, int def) { return i < n.size() && n[i] > 0 ? n[i] : def; };
  if (priv) {
    for (int mode : n) {
      if (mode == 7) autowrap_ = final == 'h';
      // The alternate screen: entering keeps the normal one (and the cursor)
      // aside and clears; leaving shows the normal one again as it was.
      if (mode == 1049 && final == 'h' && !alternate_) {
        normal_ = {cells_, row_, col_};
        alternate_ = true;
        Clear();
      } else if (mode == 1049 && final == 'l' && alternate_) {
        alternate_ = false;
        cells_ = normal_.cells;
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
        for (int c = col_; c < cols_; ++c) cells_[static_cast<size_t>(row_)][static_cast<size_t>(c)] = " ";
        for (int r = row_ + 1; r < rows_; ++r) cells_[static_cast<size_t>(r)].assign(static_cast<size_t>(cols_), " ");
      }
      break;
    case 'K': {
      auto& line = cells_[static_cast<size_t>(row_)];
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
        if (glyphLeft_ > 0 && (c & 0xC0) == 0x80) {
          glyph_ += ch;
          if (--glyphLeft_ == 0) Put(glyph_);
          continue;
        }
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
          col_ = std::min(cols_ - 1, (col_ / 8 + 1) * 8);
        } else if (c >= 0xC0) {
          glyph_ = std::string(1, ch);
          glyphLeft_ = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
        } else if (c >= 0x20 && c < 0x7f) {
          Put(std::string(1, ch));
        }
        break;
      case State::Esc:
        seq_.clear();
        if (c == '[')
          state_ = State::Csi;
        else if (c == ']')
          state_ = State::Osc;
        else if (c == '(' || c == ')')
          state_ = State::EscCharset;
        else
          state_ = State::Text;
        break;
      case State::EscCharset: state_ = State::Text; break;
      case State::Csi:
        if (c >= 0x40 && c <= 0x7e) {
          Csi(seq_, static_cast<char>(c));
          state_ = State::Text;
        } else {
          seq_ += ch;
        }
        break;
      case State::Osc:
        if (c == 0x07) state_ = State::Text;
        if (c == 0x1b) state_ = State::OscEsc;
        break;
      case State::OscEsc: state_ = State::Text; break;
    }
  }
}

PtySession::~PtySession() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (fd_ >= 0) close(fd_);
}

testing::AssertionResult PtySession::Start(const fs::path& board, const PtyOptions& options) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(options.rows);
  ws.ws_col = static_cast<unsigned short>(options.cols);
  screen_ = TerminalScreen(options.cols, options.rows);
  std::vector<const char*> argv{DUV_EXE};
  for (const std::string& a : options.args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  pid_ = forkpty(&fd_, nullptr, nullptr, &ws);
  if (pid_ < 0) return testing::AssertionFailure() << "forkpty failed";
  if (pid_ == 0) {
    if (chdir(board.c_str()) != 0) _exit(127);
    clearenv();
    setenv("PATH", "/usr/bin:/bin", 1);
    setenv("TERM", options.term.c_str(), 1);
    setenv("LANG", options.lang.c_str(), 1);
    setenv("TZ", "UTC", 1);
    setenv("DUV_DRIVE_C", board.c_str(), 1);
    setenv("PROBOARD", "C:\\PB", 1);
    setenv("DUV_HOME", (board / "DUV").c_str(), 1);
    for (const auto& [name, value] : options.env) setenv(name.c_str(), value.c_str(), 1);
    execv(DUV_EXE, const_cast<char* const*>(argv.data()));
    _exit(127);
  }
  if (options.until.empty()) return testing::AssertionSuccess();
  const std::string until = options.until;
  return WaitFor(until, [until](const TerminalScreen& s) { return s.Shows(until); }, "the start");
}

testing::AssertionResult PtySession::Resize(int cols, int rows, const std::string& what, const Condition& until) {
  while (ReadSome(0)) {
  }
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  screen_.Resize(cols, rows);
  if (ioctl(fd_, TIOCSWINSZ, &ws) != 0) return testing::AssertionFailure() << "TIOCSWINSZ failed";
  return WaitFor(what, until, "a resize to " + std::to_string(cols) + " x " + std::to_string(rows));
}

bool PtySession::ReadSome(int timeoutMs) {
  pollfd p{fd_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return false;
  char buf[4096];
  const ssize_t n = read(fd_, buf, sizeof buf);
  if (n <= 0) return false;
  const std::string bytes(buf, static_cast<size_t>(n));
  out_ += bytes;
  screen_.Feed(bytes);
  return true;
}

testing::AssertionResult PtySession::WaitFor(const std::string& what, const Condition& until,
                                             const std::string& after) {
  const auto deadline = std::chrono::steady_clock::now() + kStepTimeout;
  while (!until(screen_)) {
    if (std::chrono::steady_clock::now() >= deadline)
      return testing::AssertionFailure() << "no \"" << what << "\" on the screen "
                                         << std::chrono::seconds(kStepTimeout).count() << " s after " << after
                                         << "; the screen:\n"
                                         << screen_.Text();
    if (!ReadSome(100) && pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return testing::AssertionFailure() << "duv ended while waiting for \"" << what << "\" after " << after
                                         << "; the screen:\n"
                                         << screen_.Text();
    }
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult PtySession::AwaitOutput(const std::string& bytes) {
  const auto deadline = std::chrono::steady_clock::now() + kStepTimeout;
  while (out_.find(bytes) == std::string::npos) {
    if (std::chrono::steady_clock::now() >= deadline || (!ReadSome(100) && pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == pid_))
      return testing::AssertionFailure() << "no " << Printable(bytes) << " in the output";
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult PtySession::Press(const std::string& bytes, const std::string& text) {
  return Press(bytes, text, [text](const TerminalScreen& s) { return s.Shows(text); });
}

testing::AssertionResult PtySession::Press(const std::string& bytes, const std::string& what,
                                           const Condition& until) {
  // Take in what is already there, so the check below sees the current screen.
  while (ReadSome(0)) {
  }
  if (until(screen_))
    return testing::AssertionFailure() << "\"" << what << "\" is on the screen before " << Printable(bytes)
                                       << ", so its coming cannot show the key was handled; the screen:\n"
                                       << screen_.Text();
  if (write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    return testing::AssertionFailure() << "writing " << Printable(bytes) << " to the terminal failed";
  return WaitFor(what, until, "sending " + Printable(bytes));
}

void PtySession::SendLast(const std::string& bytes) {
  if (write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    ADD_FAILURE() << "writing " << Printable(bytes) << " to the terminal failed";
}

int PtySession::Wait() {
  const auto deadline = std::chrono::steady_clock::now() + kStepTimeout;
  while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
    ReadSome(50);
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      while (ReadSome(0)) {
      }
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
  }
  return -1;
}

bool PtySession::TerminalRestored() const {
  termios t{};
  if (tcgetattr(fd_, &t) != 0) return false;
  return (t.c_lflag & ICANON) && (t.c_lflag & ECHO);
}
