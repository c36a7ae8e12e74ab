// The terminal's modes: raw input, the full screen's leave sequence, and the
// handlers that put both back on every way out of the program.
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "platform/dosfs_internal.h"
#include "platform/signals.h"
#include "platform/terminal.h"

namespace plat::ttymode {

namespace {

// What the signal handlers and atexit need to put the terminal back. Written
// only outside the handlers, read in them; plain data, no allocation.
struct RestoreState {
  volatile sig_atomic_t rawActive = 0;   // saved termios must be put back
  volatile sig_atomic_t fullActive = 0;  // the full screen is shown
  int inFd = -1, outFd = -1;
  termios saved{};
  bool haveTermios = false;
  char leave[512]{};
  size_t leaveLen = 0;
};
RestoreState g_restore;
volatile sig_atomic_t g_resized = 0;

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
    if (kCrashSignals[i] == sig) SetSignalAction(sig, &g_crashOld[i], nullptr);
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
    if (old.sa_handler != SIG_IGN) SetSignalAction(sig, &sa, nullptr);  // keep nohup's choice
  }
  struct sigaction crash {};
  sigemptyset(&crash.sa_mask);
  crash.sa_sigaction = OnCrashSignal;
  crash.sa_flags = SA_SIGINFO;
  for (size_t i = 0; i < std::size(kCrashSignals); ++i)
    SetSignalAction(kCrashSignals[i], &crash, &g_crashOld[i]);
  struct sigaction wr {};
  sigemptyset(&wr.sa_mask);
  wr.sa_handler = OnResize;  // no SA_RESTART: a waiting poll() wakes to redraw
  SetSignalAction(SIGWINCH, &wr, nullptr);
}

}  // namespace

void WriteAll(int fd, std::string_view bytes) { detail::WriteFully(fd, bytes); }

bool TakeOver(int inFd, int outFd) {
  g_restore.inFd = inFd;
  g_restore.outFd = outFd;
  g_restore.haveTermios = ::tcgetattr(inFd, &g_restore.saved) == 0;
  InstallHandlers();
  return g_restore.haveTermios;
}

void SetLeaveSequence(std::string_view seq) {
  // Set before the full screen is shown, never while a handler may read it.
  g_restore.leaveLen = std::min(seq.size(), sizeof g_restore.leave);
  std::memcpy(g_restore.leave, seq.data(), g_restore.leaveLen);
}

std::string_view LeaveSequence() { return {g_restore.leave, g_restore.leaveLen}; }

void SetFullActive(bool on) { g_restore.fullActive = on ? 1 : 0; }
bool FullActive() { return g_restore.fullActive != 0; }
bool RawActive() { return g_restore.rawActive != 0; }

void EnterRaw(bool flush) {
  if (!g_restore.haveTermios || g_restore.rawActive) return;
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
  if (::tcsetattr(g_restore.inFd, flush ? TCSAFLUSH : TCSANOW, &raw) == 0) g_restore.rawActive = 1;
}

void LeaveRaw(bool flush) {
  if (!g_restore.rawActive) return;
  ::tcsetattr(g_restore.inFd, flush ? TCSAFLUSH : TCSANOW, &g_restore.saved);
  g_restore.rawActive = 0;
}

bool ResizePending() { return g_resized != 0; }

bool TakeResize() {
  if (!g_resized) return false;
  g_resized = 0;
  return true;
}

// A job-control shell makes its own process group the terminal's
// foreground; one that dies without handing it back would leave DUV unable
// to read a key (stopped by SIGTTIN, or reading an error as the end).
void TakeForeground(int inFd) {
  const pid_t ours = ::getpgrp();
  if (::tcgetpgrp(inFd) == ours) return;
  sigset_t ttou, old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);  // blocked, it lets a background group take over
  ::sigprocmask(SIG_BLOCK, &ttou, &old);
  ::tcsetpgrp(inFd, ours);
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
}

// Async-signal-safe: only write() and tcsetattr().
void RestoreNow() {
  if (g_restore.outFd < 0) return;
  if (g_restore.fullActive) {
    detail::WriteFully(g_restore.outFd, std::string_view(g_restore.leave, g_restore.leaveLen));
    g_restore.fullActive = 0;
  }
  if (g_restore.rawActive) {
    ::tcsetattr(g_restore.inFd, TCSAFLUSH, &g_restore.saved);
    g_restore.rawActive = 0;
  }
}

}  // namespace plat::ttymode
