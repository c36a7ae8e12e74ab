/*
 * Takes an exclusive flock on a lock file without blocking, and turns stop signals into flags that
 * a program polls. The descriptor in LockFile is the lock's whole state: -1 means none is held,
 * and a new attempt first gives up the old one. The handlers only set a flag, so CatchHangup and
 * CatchStop must run before HangupSeen and StopSeen can report anything.
 */
#include "platform/lockfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>

#include "platform/dosfs.h"
#include "platform/signals.h"

namespace plat {

LockFile::~LockFile() { Unlock(); }

// The source is left with -1, so its destructor does not close the moved descriptor.
LockFile::LockFile(LockFile&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }

LockFile& LockFile::operator=(LockFile&& o) noexcept {
  if (this != &o) {
    Unlock();
    fd_ = o.fd_;
    o.fd_ = -1;
  }
  return *this;
}

LockState LockFile::TryLock(std::string_view dosPath) {
  Unlock();
  const std::string host = ResolvePath(dosPath);
  if (host.empty()) return LockState::Unavailable;
  int fd = ::open(host.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return LockState::Unavailable;
  int rc;
  do rc = flock(fd, LOCK_EX | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    // Read errno before close, which may overwrite it.
    const bool busy = errno == EWOULDBLOCK;
    ::close(fd);
    return busy ? LockState::Busy : LockState::Unavailable;
  }
  fd_ = fd;
  return LockState::Locked;
}

LockState LockFile::Lock(std::string_view dosPath, int attempts, int pauseMs,
                         const std::function<void(int)>& pause) {
  LockState st = TryLock(dosPath);
  // The first try counts: attempts 3 gives at most two pauses, and 0 still tries once. Unavailable
  // ends the loop.
  for (int i = 1; i < attempts && st == LockState::Busy; ++i) {
    pause(pauseMs);
    st = TryLock(dosPath);
  }
  return st;
}

void LockFile::Unlock() {
  if (fd_ < 0) return;
  flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
}

void SleepMs(int ms) {
  timespec ts{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
  // nanosleep writes the time left back into ts, so an interrupted pause resumes instead of
  // starting over.
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

namespace {
volatile std::sig_atomic_t g_hangup = 0;
volatile std::sig_atomic_t g_stop = 0;
extern "C" void OnHangup(int) { g_hangup = 1; }
extern "C" void OnStop(int) { g_stop = 1; }

void Catch(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  SetSignalAction(sig, &sa, nullptr);
}
}  // namespace

void CatchHangup() { Catch(SIGHUP, OnHangup); }

bool HangupSeen() { return g_hangup != 0; }

void CatchStop() {
  Catch(SIGTERM, OnStop);
  Catch(SIGINT, OnStop);
}

bool StopSeen() { return g_stop != 0; }

HoldStopSignals::HoldStopSignals() {
  sigset_t hold;
  sigemptyset(&hold);
  for (int sig : {SIGHUP, SIGTERM, SIGINT}) sigaddset(&hold, sig);
  sigprocmask(SIG_BLOCK, &hold, &old_);
}

// Restoring the saved mask, rather than unblocking the three signals, lets holds nest: the end of
// an inner one leaves the outer in force.
HoldStopSignals::~HoldStopSignals() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

void RaiseHangup() { ::raise(SIGHUP); }

}  // namespace plat
