// An exclusive lock held on a lock file that is never replaced, so programs
// that rewrite a shared file by renaming a new copy over it can still agree
// on who may touch it. Locks are per open file: two LockFile objects exclude
// each other even inside one process.
#pragma once

#include <signal.h>

#include <functional>
#include <string>
#include <string_view>

namespace plat {

enum class LockState { Locked, Busy, Unavailable /*the file cannot be opened*/ };

class LockFile {
 public:
  LockFile() = default;
  ~LockFile();
  LockFile(LockFile&&) noexcept;
  LockFile& operator=(LockFile&&) noexcept;
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;

  // One attempt without waiting: opens the file (creating it, never
  // truncating it) and takes the lock.
  LockState TryLock(std::string_view dosPath);
  // Up to attempts tries while the lock is busy, pause(pauseMs) between them.
  LockState Lock(std::string_view dosPath, int attempts, int pauseMs, const std::function<void(int)>& pause);
  void Unlock();
  bool Locked() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// A real-time pause, for programs without a console clock.
void SleepMs(int ms);

// Carrier loss of a BBS caller arrives as SIGHUP. After CatchHangup the signal
// only sets a flag, which HangupSeen reports; RaiseHangup sends it to this
// process.
void CatchHangup();
bool HangupSeen();
void RaiseHangup();
// SIGTERM and SIGINT (a BBS or a service manager stopping the node) likewise.
void CatchStop();
bool StopSeen();

// Holds SIGHUP, SIGTERM and SIGINT back while it lives, so that a write that
// must be finished is (a handler that removes temporaries would cut it short);
// they arrive when it goes.
class HoldStopSignals {
 public:
  HoldStopSignals();
  ~HoldStopSignals();
  HoldStopSignals(const HoldStopSignals&) = delete;
  HoldStopSignals& operator=(const HoldStopSignals&) = delete;

 private:
  sigset_t old_;
};

}  // namespace plat
