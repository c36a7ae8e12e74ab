/*
 * Switches the terminal to input without line editing or echo and reads bytes until a wanted key
 * or the end of input. The mode and signal actions are then put back. A signal handler restores
 * the mode from shared globals, so two reads must not overlap.
 */
#include "platform/single_key.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/signals.h"

namespace plat {

namespace {

// The mode to put back when a signal ends the program during the read.
struct termios g_saved;
volatile sig_atomic_t g_fd = -1;

// The signal is blocked while its handler runs, so the raised one acts on return, by then with the
// default action.
void RestoreAndReraise(int sig) {
  if (g_fd >= 0) ::tcsetattr(g_fd, TCSANOW, &g_saved);
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

}  // namespace

bool IsTerminal(int fd) { return ::isatty(fd) == 1; }

std::optional<char> ReadOneOfKeys(int fd, const char* keys) {
  struct termios saved {};
  if (!IsTerminal(fd) || ::tcgetattr(fd, &saved) != 0) return std::nullopt;
  struct sigaction act {
  }, old[sizeof kSignals / sizeof kSignals[0]];
  act.sa_handler = RestoreAndReraise;
  sigemptyset(&act.sa_mask);
  // Set before the handlers go in, as they read both.
  g_saved = saved;
  g_fd = fd;
  for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i)
    SetSignalAction(kSignals[i], &act, &old[i]);
  struct termios raw = saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);  // CTRL-C still ends the program
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  ::tcsetattr(fd, TCSANOW, &raw);
  std::optional<char> key;
  for (;;) {
    char c = 0;
    const ssize_t n = ::read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || c == saved.c_cc[VEOF]) break;  // the end of the input answers nothing
    // strchr also matches the terminating NUL, so a zero byte is ruled out first.
    if (c != '\0' && std::strchr(keys, c)) {
      key = c;
      break;
    }
  }
  ::tcsetattr(fd, TCSANOW, &saved);
  g_fd = -1;
  for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i)
    SetSignalAction(kSignals[i], &old[i], nullptr);
  return key;
}

}  // namespace plat
