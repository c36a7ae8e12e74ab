#include "platform/signals.h"

#include <atomic>

namespace plat {

namespace {

constexpr std::uint64_t Bit(int sig) { return std::uint64_t{1} << (sig - 1); }

// Only ever grows: a signal put back to its default stays in the set, which
// costs a child one needless call and never lets a handler through.
std::atomic<std::uint64_t> g_changed{Bit(SIGINT) | Bit(SIGQUIT) | Bit(SIGPIPE)};
static_assert(std::atomic<std::uint64_t>::is_always_lock_free, "used from signal handlers");

}  // namespace

int SetSignalAction(int sig, const struct sigaction* act, struct sigaction* old) {
  if (act != nullptr && act->sa_handler != SIG_DFL && sig >= 1 && sig <= 64)
    g_changed.fetch_or(Bit(sig), std::memory_order_relaxed);
  return ::sigaction(sig, act, old);
}

std::uint64_t ChangedSignals() { return g_changed.load(std::memory_order_relaxed); }

}  // namespace plat
