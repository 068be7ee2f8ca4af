// The real-time OS stand-in: processes are threads, each with its own signal queue.
// The module's side is declared in os.h; this is what the host side and tests add:
// starting and ending processes, a receive with a time limit, and buffer bookkeeping.
// A thread that uses a signal call without being a started process becomes one (the
// host's process), for as long as the thread lives.
#pragma once
#include <functional>
#include <string>

#include "os.h"

namespace sim::os {

struct ProcessStatus {
    enum State {
        RUNNING,
        STOPPED,   // stopped itself
        RETURNED,  // its entry returned
        KILLED,    // ended by Kill
        FAILED,    // an exception left its entry
        UNKNOWN    // no such process
    };
    State state = UNKNOWN;
    // FAILED by a host error: its code and text; other exceptions: code 0 and what().
    u32 code = 0;
    std::string text;
};

// Starts a process that runs entry in a thread of its own.
OsPid Start(const std::string& name, std::function<void()> entry);
ProcessStatus Status(OsPid pid);
std::string Name(OsPid pid);
// Ends a process at its next receive (at once when it is blocked in one), waits for its
// thread and drops its queue. Also cleans up after a process that has already ended.
void Kill(OsPid pid);

// The calling thread's process.
OsPid Self();
// OsSigReceive with a time limit; null when the time passed first or when the process
// watch (0: none) has ended.
OsSignal* ReceiveWithin(u32 ms, const OsSigNo* selection, OsPid watch = 0);
// Size asked for when the buffer was allocated.
u32 SigSize(const OsSignal* sig);
// Buffers allocated and not yet freed, in all processes.
int LiveSignals();
// Signals waiting in a process's queue.
int QueuedSignals(OsPid pid);

}  // namespace sim::os
