#include "sim/os/Cpu.h"

#include "os.h"
#include "sim/os/DebugConsole.h"

namespace {
bool g_masked = false;
u32 g_mask_count = 0;
}  // namespace

u32 OsIntMask() {
    u32 previous = g_masked ? 1 : 0;
    g_masked = true;
    ++g_mask_count;
    return previous;
}

void OsIntRestore(u32 state) { g_masked = state != 0; }

void OsIdleLoop(u32 turns) { sim::ModelClock::Get().Advance(turns * sim::os::IDLE_TURN_NS); }

namespace sim::os {
bool IntMasked() { return g_masked; }
u32 IntMaskCount() { return g_mask_count; }
void IntReset() {
    g_masked = false;
    g_mask_count = 0;
}
}  // namespace sim::os
