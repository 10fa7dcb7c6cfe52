// Ctrl+C, a closed terminal and a polite kill (SIGINT, SIGHUP, SIGTERM) for
// the command-line runs: they set a flag the work reads between steps, so a
// run stops cleanly instead of dying half way through a file.
#pragma once

namespace vx {

// Call before any thread starts. The three signals are blocked in this thread
// and so in every thread made after it; one thread of their own takes them
// with sigwait. No thread can then hold one undelivered while it waits in a
// call that returns only when the work is done.
void WatchForInterrupts();

// True once one of the three signals arrived.
bool Interrupted();

}  // namespace vx
