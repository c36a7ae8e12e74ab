// Facts about the machine the program runs on.
#pragma once

#include <cstdint>

namespace plat {
// Bytes of memory still available to the program: what the system could hand
// out now (its available memory), capped by the memory limit of its control
// group and by what the address-space limit of the process still leaves.
// Never negative; 0 when nothing can be learnt.
int64_t AvailableMemory();

// Processors this process may run on (its CPU affinity); at least 1.
int UsableCores();

// Memory that the program has freed goes back to the system (the allocator
// keeps it otherwise, in each thread's arena, for reuse).
void ReturnFreeMemory();

// Times the calling thread has gone to sleep waiting for something (a disk,
// a file server, a lock), as opposed to being preempted: a count that only
// grows. 0 when the system does not say.
int64_t ThreadWaits();
}  // namespace plat
