// The controller's processor as the OS stand-in models it: the external interrupt mask,
// and the time idle loops take on the modelled clock.
#pragma once
#include "types.h"

namespace sim::os {

// One turn of an idle loop on the controller's processor.
constexpr u64 IDLE_TURN_NS = 100;

// True while the module has the external interrupts masked.
bool IntMasked();
// Masking calls since the last reset.
u32 IntMaskCount();
void IntReset();

}  // namespace sim::os
