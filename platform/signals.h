// Signal dispositions the program sets: recorded, so that a child can get the
// defaults back with one call per signal the program changed instead of one
// call for every signal there is.
#pragma once

#include <signal.h>

#include <cstdint>

namespace plat {

// sigaction() for every disposition the program sets; a handler or SIG_IGN
// marks the signal as changed. Async-signal-safe: handlers use it too.
int SetSignalAction(int sig, const struct sigaction* act, struct sigaction* old);

// The signals a child must get back as defaults, bit sig-1 for signal sig:
// those the program ever gave a handler or SIG_IGN, and always SIGINT,
// SIGQUIT and SIGPIPE (which the program's own parent may have ignored).
std::uint64_t ChangedSignals();

}  // namespace plat
