// Reading keys from the terminal: bytes in, whole keys out.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/keys.h"
#include "platform/terminal.h"

namespace plat {

namespace {

constexpr int kEscTimeoutMs = 25;
constexpr int kDoubleClickMs = 500;

}  // namespace

int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void KeyReader::Pump(int timeoutMs, const sigset_t* waitMask) {
  Decode(false);
  // Keys the caller has not yet removed from Keys() hold back all further reading.
  if (!keys_.empty()) return;
  const bool escPending = !pending_.empty();
  int wait = timeoutMs;
  if (escPending) {
    const int64_t left = kEscTimeoutMs - (SteadyMs() - pendingSince_);
    if (left <= 0) {
      Decode(true);
      return;
    }
    // Even an endless wait ends when the ESC time runs out: with 10 ms gone, -1 becomes 15. Other
    // timeouts become 0.
    wait = timeoutMs < 0 ? static_cast<int>(left) : 0;
  }
  pollfd p{fd_, POLLIN, 0};
  timespec ts{wait / 1000, static_cast<long>(wait % 1000) * 1000000L};
  int r = ::ppoll(&p, 1, wait < 0 ? nullptr : &ts, waitMask);
  if (r > 0) {
    char buf[256];
    ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n > 0) {
      if (pending_.empty()) pendingSince_ = SteadyMs();
      pending_.append(buf, static_cast<size_t>(n));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      // Zero bytes or a hard error ends the input for good; EINTR and EAGAIN just add nothing.
      eof_ = true;
    }
  }
  // escPending predates the read, so bytes arriving in an empty buffer keep their full 25 ms; at
  // end of input nothing can follow, so no wait is due.
  Decode(eof_ || (escPending && SteadyMs() - pendingSince_ >= kEscTimeoutMs));
}

void KeyReader::Decode(bool timedOut) {
  while (!pending_.empty()) {
    DecodeResult r = DecodeKey(pending_, utf8_, timedOut);
    if (r.status == DecodeStatus::NeedMore) return;
    if (r.status == DecodeStatus::Key) Add(r.key);
    // Dropping at least one byte keeps the loop from spinning.
    pending_.erase(0, r.used == 0 ? 1 : r.used);
    pendingSince_ = SteadyMs();
  }
}

void KeyReader::Add(Key k) {
  if (k.IsMouse() && k.mouse == MouseAction::Click) {
    const int64_t now = SteadyMs();
    const bool twice = lastClick_.IsMouse() && lastClick_.col == k.col && lastClick_.row == k.row &&
                       now - lastClickMs_ <= kDoubleClickMs;
    lastClick_ = twice ? Key{} : k;  // a third click starts over
    lastClickMs_ = now;
    // The first click already went out as Click, so the caller sees Click, then DoubleClick.
    if (twice) k.mouse = MouseAction::DoubleClick;
  }
  keys_.push_back(k);
}

}  // namespace plat
