// Operating-system and C-runtime services the module uses. The module declares them;
// the platform defines them (on the programmer the real-time OS, here the stand-in).
#pragma once
#include "types.h"

// Debug console: one call writes the text as it stands.
void OsDebugPuts(const char* text);
// Free-running microsecond clock of the C runtime (wraps at 2^32).
u32 OsClockUs();
