// The full-screen terminal back end: the screen model drawn in the alternate
// screen, raw keyboard, the bell as speaker, the mouse as keys. What it uses
// of the terminal comes from its terminfo entry (terminal_caps.cpp); the
// terminal is put back on every way out of the program (terminal_modes.cpp).
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>
#include <thread>

#include "platform/env.h"
#include "platform/keys.h"
#include "platform/terminal.h"

namespace plat {

namespace {

void (*g_beforeWaitHook)() = nullptr;

// The keys that still act while the terminal is too small to show the
// screen: the ways out (ESC, ALT-X) and CTRL-C. Every other key waits for a
// screen the sysop can see, and is dropped.
bool ActsWhileTooSmall(const Key& k) {
  return k == CharKey(kKeyEsc) || k == CharKey(3) || k == ScanKey(static_cast<uint8_t>(AltScanCode('X')));
}

class TerminalBackend : public Backend {
 public:
  TerminalBackend(int inFd, int outFd, TermCaps caps, Charset cs)
      : in_(inFd), out_(outFd), painter_(std::move(caps), cs), reader_(inFd, cs != Charset::Cp437) {
    haveTermios_ = ttymode::TakeOver(in_, out_);
    leave_ = painter_.LeaveSequence();
    ttymode::SetLeaveSequence(leave_);
  }
  ~TerminalBackend() override { EnsureFinished(); }

  void Present(const Screen& s) override {
    if (suspended_) return;
    if (!ttymode::FullActive()) EnterFull();
    if (ttymode::TakeResize()) {
      const int rows = ModelRows();
      QuerySize();
      messageShown_ = false;  // the clear takes it away: a new size needs it again
      painter_.Clear(out_buf_);
      // The screens learn of a new height by a key; one that only came back
      // from too small redraws by the clear.
      if (ModelRows() != rows) resized_ = true;
    }
    if (tooSmall_) {
      if (!messageShown_) {
        painter_.Clear(out_buf_);
        out_buf_ += painter_.Caps().hide;
        out_buf_ += "Please enlarge this window to 80 x 25 (now " + std::to_string(cols_) + " x " +
                    std::to_string(rows_) + ").";
        messageShown_ = true;
      }
      FlushOut();
      return;
    }
    if (messageShown_) {
      painter_.Clear(out_buf_);
      messageShown_ = false;
    }
    painter_.Paint(out_buf_, s);
    FlushOut();
  }

  bool KeyAvailable() override {
    RawForReading raw(*this);
    FlushOut();
    reader_.Pump(0);
    DropUnseenKeys();
    return !reader_.Keys().empty() || reader_.AtEnd();  // at the end of input ReadKey gives ESC
  }

  Key WaitKey(const Screen& s) override {
    RawForReading raw(*this);
    for (;;) {
      DropUnseenKeys();
      if (resized_ && !tooSmall_) {
        resized_ = false;
        return Key{0, kScanResize};
      }
      std::vector<Key>& keys = reader_.Keys();
      if (!keys.empty()) {
        Key k = keys.front();
        keys.erase(keys.begin());
        // Outside the full screen the terminal may still have been cooked when
        // ENTER was typed ahead, and turned its CR into LF; no prompt there
        // knows CTRL-ENTER.
        if (!ttymode::FullActive() && k.ch == 10) k.ch = 13;
        return k;
      }
      // SIGWINCH stays blocked from the test of the flag until the wait has
      // begun: ppoll lets it in atomically, so a resize that comes between
      // the two wakes the wait instead of waiting for the next key.
      sigset_t winch, old;
      sigemptyset(&winch);
      sigaddset(&winch, SIGWINCH);
      ::sigprocmask(SIG_BLOCK, &winch, &old);
      if (ttymode::ResizePending() && ttymode::FullActive()) Present(s);
      if (resized_ && !tooSmall_) {
        ::sigprocmask(SIG_SETMASK, &old, nullptr);
        continue;  // the screens get the resize key first
      }
      if (g_beforeWaitHook) g_beforeWaitHook();
      sigdelset(&old, SIGWINCH);
      FlushOut();
      reader_.Pump(-1, &old);
      ::sigprocmask(SIG_SETMASK, &old, nullptr);
      if (reader_.AtEnd() && reader_.Keys().empty()) return KeyAtEndOfInput(eofEscs_);
    }
  }

  void Tone(int hz, int ms) override {
    if (hz > 0) {
      out_buf_ += painter_.Tone(hz, ms);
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
    painter_.Line(out_buf_, cells);
    if (endLine) out_buf_ += ttymode::RawActive() ? "\r\n" : "\n";
    FlushOut();
  }

  void SuspendForChild() override {
    if (suspended_) return;
    suspended_ = true;
    foreground_ = ::tcgetpgrp(in_) == ::getpgrp();
    resumeFull_ = ttymode::FullActive();
    // The child starts on a cleared screen, as on the PC: the normal screen
    // shows DUV's picture (the caller's message, usually nothing) and none of
    // what it held before (the start-up lines, an earlier child's output).
    std::vector<std::vector<Cell>> picture;
    if (resumeFull_) {
      picture = painter_.PictureLines();
      LeaveFull();
    }
    painter_.Clear(out_buf_);
    for (const std::vector<Cell>& line : picture) LineOutCells(line, true);
    FlushOut();
  }

  void ResumeAfterChild() override {
    if (!suspended_) return;
    suspended_ = false;
    if (foreground_) ttymode::TakeForeground(in_);
    if (resumeFull_) EnterFull();
  }

  void Finish(bool keepPicture) override {
    if (!ttymode::FullActive()) return;
    LeaveFull();
    if (keepPicture) WritePictureAsLines();
    FlushOut();
  }

  bool IsInteractive() const override { return true; }

  int Rows() override {
    if (!ttymode::FullActive()) QuerySize();
    return ModelRows();
  }

 private:
  // The rows the screen model gets: the terminal's, while it is large enough.
  int ModelRows() const { return tooSmall_ ? kRows : std::min(rows_, kMaxRows); }

  void EnsureFinished() {
    if (ttymode::FullActive()) LeaveFull();
    FlushOut();
    ttymode::RestoreNow();
  }

  // Mouse keys name cells of a screen the terminal no longer shows once it
  // is too small; of the other keys only those that act then are kept.
  void DropUnseenKeys() {
    if (!tooSmall_ || !ttymode::FullActive()) return;
    std::erase_if(reader_.Keys(), [](const Key& k) { return !ActsWhileTooSmall(k); });
  }

  // Keys read outside the full screen (a prompt among console lines) come
  // through raw mode too, so that ENTER is 13 and single keys count.
  class RawForReading {
   public:
    explicit RawForReading(TerminalBackend& t) : temp_(t.haveTermios_ && !ttymode::RawActive()) {
      if (temp_) ttymode::EnterRaw(false);
    }
    ~RawForReading() {
      if (temp_) ttymode::LeaveRaw(false);
    }
    RawForReading(const RawForReading&) = delete;
    RawForReading& operator=(const RawForReading&) = delete;

   private:
    bool temp_;
  };

  void EnterFull() {
    ttymode::EnterRaw(true);
    out_buf_ += painter_.EnterSequence();
    ttymode::SetFullActive(true);
    QuerySize();
    painter_.Invalidate();
    messageShown_ = false;
    FlushOut();
  }

  void LeaveFull() {
    out_buf_ += leave_;
    FlushOut();
    ttymode::SetFullActive(false);
    ttymode::LeaveRaw(true);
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

  void WritePictureAsLines() {
    for (const std::vector<Cell>& line : painter_.PictureLines()) LineOutCells(line, true);
  }

  void FlushOut() {
    if (out_buf_.empty()) return;
    ttymode::WriteAll(out_, out_buf_);
    out_buf_.clear();
  }

  int in_, out_;
  ScreenPainter painter_;
  KeyReader reader_;
  std::string leave_;
  bool haveTermios_ = false;
  bool suspended_ = false, resumeFull_ = false;
  bool foreground_ = false;  // DUV had the terminal's foreground before the child
  int cols_ = kCols, rows_ = kRows;
  bool tooSmall_ = false, messageShown_ = false;
  bool resized_ = false;  // a resize key is owed to the screens
  std::string out_buf_;
  int eofEscs_ = 0;
};

}  // namespace

void SetBeforeKeyWaitHook(void (*hook)()) { g_beforeWaitHook = hook; }

std::unique_ptr<Backend> MakeTerminalBackend(int inFd, int outFd, TermCaps caps, Charset cs) {
  return std::make_unique<TerminalBackend>(inFd, outFd, std::move(caps), cs);
}

void RestoreTerminal() {
  Console& con = Con();
  if (con.backend && con.fullScreen) {
    con.backend->Finish(false);
    con.fullScreen = false;
  }
  ttymode::RestoreNow();
}

}  // namespace plat
