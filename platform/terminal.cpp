// The full-screen terminal back end: the screen model drawn in the alternate
// screen, raw keyboard, the bell as speaker. The terminal is put back on every
// way out of the program (normal exit, fatal error, SIGINT/SIGTERM/SIGHUP,
// a crash).
//
// Colours: the 16 PC colours map to the terminal's 16; attribute bit 7 is
// shown as the DOS default shows it, blinking text over one of the eight low
// background colours (SGR 5; terminals that do not blink show it steady).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>

#include "platform/keys.h"
#include "platform/terminal.h"

namespace plat {

namespace {

// What the signal handlers and atexit need to put the terminal back. Written
// only outside the handlers, read in them; plain data, no allocation.
struct RestoreState {
  volatile sig_atomic_t rawActive = 0;   // saved termios must be put back
  volatile sig_atomic_t fullActive = 0;  // alternate screen is shown
  volatile sig_atomic_t linuxConsole = 0;  // TERM=linux: see kLeaveLinux
  int fd = -1;
  termios saved{};
};
RestoreState g_restore;
volatile sig_atomic_t g_resized = 0;
void (*g_beforeWaitHook)() = nullptr;

// Leaves the alternate screen with default colours, autowrap and a visible
// cursor of the terminal's own shape.
constexpr char kLeaveFull[] = "\x1b[0m\x1b[0 q\x1b[?7h\x1b[?25h\x1b[?1049l";
// The Linux console has no alternate screen and its own cursor shapes
// (CSI ? n c): it gets its default shape back and a cleared screen.
constexpr char kLeaveLinux[] = "\x1b[0m\x1b[?0c\x1b[?7h\x1b[?25h\x1b[H\x1b[2J";

std::string_view LeaveSequence() {
  if (g_restore.linuxConsole) return {kLeaveLinux, sizeof kLeaveLinux - 1};
  return {kLeaveFull, sizeof kLeaveFull - 1};
}
constexpr char kEnterFull[] = "\x1b[?1049h\x1b[?7l\x1b[0m\x1b[H\x1b[2J";

void WriteRaw(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
}

// Async-signal-safe: only write() and tcsetattr().
void RestoreNow() {
  if (g_restore.fd < 0) return;
  if (g_restore.fullActive) {
    WriteRaw(g_restore.fd, LeaveSequence().data(), LeaveSequence().size());
    g_restore.fullActive = 0;
  }
  if (g_restore.rawActive) {
    ::tcsetattr(g_restore.fd, TCSAFLUSH, &g_restore.saved);
    g_restore.rawActive = 0;
  }
}

void OnFatalSignal(int sig) {
  RestoreNow();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void OnResize(int) { g_resized = 1; }

// A crash (an abort from an uncaught exception, a fault) must not leave the
// sysop's terminal in raw mode on the alternate screen either. The handler
// puts the terminal back and hands the signal to what was there before (the
// default action, or a sanitizer's report), with the real fault intact.
constexpr int kCrashSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
struct sigaction g_crashOld[std::size(kCrashSignals)];

void OnCrashSignal(int sig, siginfo_t* info, void*) {
  RestoreNow();
  for (size_t i = 0; i < std::size(kCrashSignals); ++i)
    if (kCrashSignals[i] == sig) ::sigaction(sig, &g_crashOld[i], nullptr);
  // A fault happens again when the handler returns; a sent signal is sent again.
  if (info == nullptr || info->si_code <= 0) ::raise(sig);
}

void InstallHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::atexit(RestoreNow);
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = OnFatalSignal;
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction old {};
    ::sigaction(sig, nullptr, &old);
    if (old.sa_handler != SIG_IGN) ::sigaction(sig, &sa, nullptr);  // keep nohup's choice
  }
  struct sigaction crash {};
  sigemptyset(&crash.sa_mask);
  crash.sa_sigaction = OnCrashSignal;
  crash.sa_flags = SA_SIGINFO;
  for (size_t i = 0; i < std::size(kCrashSignals); ++i)
    ::sigaction(kCrashSignals[i], &crash, &g_crashOld[i]);
  struct sigaction wr {};
  sigemptyset(&wr.sa_mask);
  wr.sa_handler = OnResize;  // no SA_RESTART: a waiting poll() wakes to redraw
  ::sigaction(SIGWINCH, &wr, nullptr);
}

int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// PC colour number to ANSI colour number (the RGB bits are in reverse order).
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

class TerminalBackend : public Backend {
 public:
  TerminalBackend(int inFd, int outFd)
      : in_(inFd), out_(outFd), utf8_(LocaleIsUtf8()) {
    const char* term = std::getenv("TERM");
    linuxConsole_ = term && std::strcmp(term, "linux") == 0;
    g_restore.linuxConsole = linuxConsole_ ? 1 : 0;
    g_restore.fd = out_;
    if (::tcgetattr(in_, &g_restore.saved) == 0) haveTermios_ = true;
    InstallHandlers();
  }
  ~TerminalBackend() override {
    EnsureFinished();
  }

  void Present(const Screen& s) override {
    if (suspended_) return;
    if (!g_restore.fullActive) EnterFull();
    if (g_resized) {
      g_resized = 0;
      QuerySize();
      valid_ = false;
      messageShown_ = false;  // the clear took it away: a new size needs it again
      out_buf_ += "\x1b[0m\x1b[H\x1b[2J";
      sgr_ = -1;
    }
    if (tooSmall_) {
      if (!messageShown_) {
        out_buf_ += "\x1b[0m\x1b[H\x1b[2J\x1b[?25l";
        out_buf_ += "Please enlarge this window to 80 x 25 (now " + std::to_string(cols_) + " x " +
                    std::to_string(rows_) + ").";
        messageShown_ = true;
        valid_ = false;
        sgr_ = -1;
      }
      FlushOut();
      return;
    }
    if (messageShown_) {
      out_buf_ += "\x1b[0m\x1b[H\x1b[2J";
      messageShown_ = false;
      sgr_ = -1;
    }
    const bool drew = DrawCells(s.cells);
    DrawCursor(s, drew);
    FlushOut();
  }

  bool KeyAvailable() override {
    RawForReading raw(*this);
    Pump(0);
    return !keys_.empty() || eof_;  // at the end of input ReadKey gives ESC
  }

  Key WaitKey(const Screen& s) override {
    RawForReading raw(*this);
    for (;;) {
      if (!keys_.empty()) {
        Key k = keys_.front();
        keys_.erase(keys_.begin());
        // Outside the full screen the terminal may still have been cooked when
        // ENTER was typed ahead, and turned its CR into LF; no prompt there
        // knows CTRL-ENTER.
        if (!g_restore.fullActive && k.ch == 10) k.ch = 13;
        if (!tooSmall_ || !g_restore.fullActive) return k;
        continue;  // the sysop cannot see the screen: keys go nowhere
      }
      // SIGWINCH stays blocked from the test of the flag until the wait has
      // begun: ppoll lets it in atomically, so a resize that comes between
      // the two wakes the wait instead of waiting for the next key.
      sigset_t winch, old;
      sigemptyset(&winch);
      sigaddset(&winch, SIGWINCH);
      ::sigprocmask(SIG_BLOCK, &winch, &old);
      if (g_resized && g_restore.fullActive) Present(s);
      if (g_beforeWaitHook) g_beforeWaitHook();
      sigdelset(&old, SIGWINCH);
      Pump(-1, &old);
      ::sigprocmask(SIG_SETMASK, &old, nullptr);
      if (eof_ && keys_.empty()) return KeyAtEndOfInput(eofEscs_);
    }
  }

  void Tone(int hz, int ms) override {
    if (hz > 0) {
      std::string seq;
      if (linuxConsole_)
        seq = "\x1b[10;" + std::to_string(hz) + "]\x1b[11;" + std::to_string(ms) + "]\a\x1b[10]\x1b[11]";
      else
        seq = "\a";
      out_buf_ += seq;
      FlushOut();
    }
    DelayMs(ms);
  }

  void DelayMs(int ms) override {
    FlushOut();
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }

  int64_t NowMs() override { return SteadyMs(); }

  void LineOut(std::string_view text, uint8_t attr) override {
    std::vector<Cell> cells;
    for (char c : text) cells.push_back(Cell{static_cast<uint8_t>(c), attr});
    LineOutCells(cells, true);
  }

  void LineOutCells(const std::vector<Cell>& cells, bool endLine) override {
    std::string out;
    int cur = 0x07;  // each line starts and ends in the terminal's default colour
    for (const Cell& c : cells) {
      if (c.attr != cur) {
        out += LineSgr(c.attr);
        cur = c.attr;
      }
      if (c.ch == '\t')
        out.push_back('\t');
      else
        AppendCp437Glyph(out, c.ch, utf8_);
    }
    if (cur != 0x07) out += "\x1b[0m";
    if (endLine) out += g_restore.rawActive ? "\r\n" : "\n";
    out_buf_ += out;
    FlushOut();
  }

  void SuspendForChild() override {
    if (suspended_) return;
    suspended_ = true;
    foreground_ = ::tcgetpgrp(in_) == ::getpgrp();
    resumeFull_ = g_restore.fullActive;
    if (resumeFull_) {
      LeaveFull();
      // The child writes where DUV left the screen: show the picture's text on
      // the normal screen (usually the caller's message on a cleared screen).
      WritePictureAsLines();
    }
    FlushOut();
  }

  void ResumeAfterChild() override {
    if (!suspended_) return;
    suspended_ = false;
    if (foreground_) TakeForeground();
    if (resumeFull_) EnterFull();
  }

  void Finish(bool keepPicture) override {
    if (!g_restore.fullActive) return;
    LeaveFull();
    if (keepPicture) WritePictureAsLines();
    FlushOut();
  }

  bool IsInteractive() const override { return true; }

 private:
  void EnsureFinished() {
    if (g_restore.fullActive) LeaveFull();
    FlushOut();
    RestoreNow();
  }

  // A job-control shell makes its own process group the terminal's
  // foreground; one that dies without handing it back would leave DUV unable
  // to read a key (stopped by SIGTTIN, or reading an error as the end).
  void TakeForeground() {
    const pid_t ours = ::getpgrp();
    if (::tcgetpgrp(in_) == ours) return;
    sigset_t ttou, old;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);  // blocked, it lets a background group take over
    ::sigprocmask(SIG_BLOCK, &ttou, &old);
    ::tcsetpgrp(in_, ours);
    ::sigprocmask(SIG_SETMASK, &old, nullptr);
  }

  void EnterRaw(int when) {
    if (!haveTermios_ || g_restore.rawActive) return;
    termios raw = g_restore.saved;
    // Everything reaches the program: CTRL-C, CTRL-S, CTRL-Q, CTRL-V and
    // CTRL-Z are commands here, not signals or flow control.
    raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    raw.c_oflag &= ~OPOST;
    raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (::tcsetattr(in_, when, &raw) == 0) g_restore.rawActive = 1;
  }

  void LeaveRaw(int when) {
    if (!g_restore.rawActive) return;
    ::tcsetattr(in_, when, &g_restore.saved);
    g_restore.rawActive = 0;
  }

  // Keys read outside the full screen (a prompt among console lines) come
  // through raw mode too, so that ENTER is 13 and single keys count.
  class RawForReading {
   public:
    explicit RawForReading(TerminalBackend& t) : t_(t), temp_(!g_restore.rawActive) {
      if (temp_) t_.EnterRaw(TCSANOW);
    }
    ~RawForReading() {
      if (temp_) t_.LeaveRaw(TCSANOW);
    }
    RawForReading(const RawForReading&) = delete;
    RawForReading& operator=(const RawForReading&) = delete;

   private:
    TerminalBackend& t_;
    bool temp_;
  };

  void EnterFull() {
    EnterRaw(TCSAFLUSH);
    out_buf_ += kEnterFull;
    g_restore.fullActive = 1;
    QuerySize();
    valid_ = false;
    messageShown_ = false;
    sgr_ = -1;
    cursorVisible_ = -1;
    cursorStyle_ = -1;
    FlushOut();
  }

  void LeaveFull() {
    out_buf_ += LeaveSequence();
    FlushOut();
    g_restore.fullActive = 0;
    LeaveRaw(TCSAFLUSH);
  }

  void QuerySize() {
    winsize ws{};
    if (::ioctl(out_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
      cols_ = ws.ws_col;
      rows_ = ws.ws_row;
    } else {
      cols_ = kCols;
      rows_ = kRows;
    }
    tooSmall_ = cols_ < kCols || rows_ < kRows;
  }

  // Full-screen colours: exactly the PC colours.
  std::string ScreenSgr(uint8_t attr) const {
    const int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
    std::string s = "\x1b[0";
    if (fg >= 8 && linuxConsole_)
      s += ";1;3" + std::to_string(kAnsi[fg & 7]);
    else if (fg >= 8)
      s += ";9" + std::to_string(kAnsi[fg & 7]);
    else
      s += ";3" + std::to_string(kAnsi[fg]);
    s += ";4" + std::to_string(kAnsi[bg]);
    if (attr & 0x80) s += ";5";
    return s + "m";
  }

  // Console lines: light grey on black is the terminal's own default colour,
  // so that plain lines look like any other program's output.
  std::string LineSgr(uint8_t attr) const {
    const int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
    std::string s = "\x1b[0";
    if (fg == 7)
      ;
    else if (fg >= 8 && linuxConsole_)
      s += ";1;3" + std::to_string(kAnsi[fg & 7]);
    else if (fg >= 8)
      s += ";9" + std::to_string(kAnsi[fg & 7]);
    else
      s += ";3" + std::to_string(kAnsi[fg]);
    if (bg != 0) s += ";4" + std::to_string(kAnsi[bg]);
    if (attr & 0x80) s += ";5";
    return s + "m";
  }

  // Draws the cells that differ from what the terminal shows; true when any.
  bool DrawCells(const ScreenImage& cells) {
    bool drew = false;
    for (int row = 1; row <= kRows; ++row) {
      int col = 1;
      while (col <= kCols) {
        const int i = (row - 1) * kCols + (col - 1);
        if (valid_ && shown_[i] == cells[i]) {
          ++col;
          continue;
        }
        out_buf_ += "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
        while (col <= kCols) {
          const int j = (row - 1) * kCols + (col - 1);
          if (valid_ && shown_[j] == cells[j]) break;
          if (cells[j].attr != sgr_) {
            out_buf_ += ScreenSgr(cells[j].attr);
            sgr_ = cells[j].attr;
          }
          AppendCp437Glyph(out_buf_, cells[j].ch, utf8_);
          shown_[j] = cells[j];
          ++col;
          drew = true;
        }
      }
    }
    valid_ = true;
    return drew;
  }

  // Moves the terminal's cursor only when something changed, so that a
  // screen polling for keys sends nothing.
  void DrawCursor(const Screen& s, bool drew) {
    // Bit 13 of the BIOS shape (2000h) hides the cursor.
    const bool visible = (s.cursorShape & 0x2000) == 0;
    if (visible) {
      // A shape that starts in the top lines of the cell is a block
      // (000Ah), else an underline (0607h); both blink, as the PC's do.
      const int start = (s.cursorShape >> 8) & 0x1F;
      const int style = start <= 3 ? 1 : 3;
      if (style != cursorStyle_) {
        if (linuxConsole_)
          out_buf_ += style == 1 ? "\x1b[?6c" : "\x1b[?2c";
        else
          out_buf_ += "\x1b[" + std::to_string(style) + " q";
        cursorStyle_ = style;
        drew = true;
      }
      if (drew || s.x != cursorX_ || s.y != cursorY_ || cursorVisible_ != 1)
        out_buf_ += "\x1b[" + std::to_string(s.y) + ";" + std::to_string(s.x) + "H";
    }
    cursorX_ = s.x;
    cursorY_ = s.y;
    if ((visible ? 1 : 0) != cursorVisible_) {
      out_buf_ += visible ? "\x1b[?25h" : "\x1b[?25l";
      cursorVisible_ = visible ? 1 : 0;
    }
  }

  // The last picture as ordinary lines on the normal screen: every row down
  // to the last one with text or the row above the cursor, whichever is
  // lower, without trailing blanks. What runs next starts below it.
  void WritePictureAsLines() {
    if (!valid_) return;
    auto blank = [](const Cell& c) { return (c.ch == ' ' || c.ch == 0) && (c.attr & 0x70) == 0; };
    int last = cursorY_ - 1;
    for (int row = kRows; row > last; --row) {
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
      LineOutCells(std::vector<Cell>(begin, begin + end), true);
    }
  }

  // Reads what is there (timeoutMs 0), or waits for input (-1: until some
  // comes or a signal wakes us), and decodes it into keys. waitMask: the
  // signal mask while waiting (nullptr: the current one).
  void Pump(int timeoutMs, const sigset_t* waitMask = nullptr) {
    Decode(false);
    if (!keys_.empty()) return;
    const bool escPending = !pending_.empty();
    int wait = timeoutMs;
    if (escPending) {
      const int64_t left = kEscTimeoutMs - (SteadyMs() - pendingSince_);
      if (left <= 0) {
        Decode(true);
        return;
      }
      wait = timeoutMs < 0 ? static_cast<int>(left) : 0;
    }
    FlushOut();
    pollfd p{in_, POLLIN, 0};
    timespec ts{wait / 1000, static_cast<long>(wait % 1000) * 1000000L};
    int r = ::ppoll(&p, 1, wait < 0 ? nullptr : &ts, waitMask);
    if (r > 0) {
      char buf[256];
      ssize_t n = ::read(in_, buf, sizeof buf);
      if (n > 0) {
        if (pending_.empty()) pendingSince_ = SteadyMs();
        pending_.append(buf, static_cast<size_t>(n));
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        eof_ = true;
      }
    }
    Decode(eof_ || (escPending && SteadyMs() - pendingSince_ >= kEscTimeoutMs));
  }

  void Decode(bool timedOut) {
    while (!pending_.empty()) {
      DecodeResult r = DecodeKey(pending_, utf8_, timedOut);
      if (r.status == DecodeStatus::NeedMore) return;
      if (r.status == DecodeStatus::Key) keys_.push_back(r.key);
      pending_.erase(0, r.used == 0 ? 1 : r.used);
      pendingSince_ = SteadyMs();
    }
  }

  void FlushOut() {
    if (out_buf_.empty()) return;
    WriteRaw(out_, out_buf_.data(), out_buf_.size());
    out_buf_.clear();
  }

  static constexpr int kEscTimeoutMs = 25;

  int in_, out_;
  bool utf8_;
  bool linuxConsole_ = false;
  bool haveTermios_ = false;
  bool suspended_ = false, resumeFull_ = false;
  bool foreground_ = false;  // DUV had the terminal's foreground before the child
  int cols_ = kCols, rows_ = kRows;
  bool tooSmall_ = false, messageShown_ = false;
  ScreenImage shown_{};
  bool valid_ = false;
  int sgr_ = -1, cursorVisible_ = -1, cursorStyle_ = -1;
  int cursorX_ = 1, cursorY_ = 1;
  std::string out_buf_;
  std::string pending_;
  int64_t pendingSince_ = 0;
  std::vector<Key> keys_;
  bool eof_ = false;
  int eofEscs_ = 0;
};

}  // namespace

void SetBeforeKeyWaitHook(void (*hook)()) { g_beforeWaitHook = hook; }

std::unique_ptr<Backend> MakeTerminalBackend(int inFd, int outFd) {
  return std::make_unique<TerminalBackend>(inFd, outFd);
}

void RestoreTerminal() {
  Console& con = Con();
  if (con.backend && con.fullScreen) {
    con.backend->Finish(false);
    con.fullScreen = false;
  }
  RestoreNow();
}

}  // namespace plat
