// Operating-system and C-runtime services the module uses. The module declares them;
// the platform defines them (on the programmer the real-time OS, here the stand-in).
#pragma once
#include "types.h"

// Debug console: one call writes the text as it stands.
void OsDebugPuts(const char* text);
// Free-running microsecond clock of the C runtime (wraps at 2^32).
u32 OsClockUs();

// Processes and signals of the real-time OS. A signal buffer starts with its signal
// number; what follows is the layout that sender and receiver agree on.
typedef u32 OsSigNo;
typedef u32 OsPid;

struct OsSignal {
    OsSigNo sig_no;
};

// A buffer of size bytes (at least the signal number) owned by the calling process.
OsSignal* OsSigAlloc(u32 size, OsSigNo sig_no);
// Queues the buffer at process to; the caller's pointer is cleared.
void OsSigSend(OsSignal** sig, OsPid to);
// Waits for the oldest queued buffer whose number the selection names. selection[0] is
// the count of numbers that follow; a count of 0 takes any signal. Others stay queued.
OsSignal* OsSigReceive(const OsSigNo* selection);
// The process that sent a received buffer.
OsPid OsSigSender(const OsSignal* sig);
// Returns the buffer to the OS; the caller's pointer is cleared.
void OsSigFree(OsSignal** sig);
void OsDelayMs(u32 ms);
// Ends the calling process.
[[noreturn]] void OsProcessStopSelf();

// The processor's external interrupts, for short timing-critical bus sequences: masks
// them and answers the previous state, which OsIntRestore puts back.
u32 OsIntMask();
void OsIntRestore(u32 state);
// An idle loop of the given number of turns: the short fixed waits on the NAND bus.
void OsIdleLoop(u32 turns);
