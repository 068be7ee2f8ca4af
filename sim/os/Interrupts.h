// The processor's external interrupt mask as the OS stand-in models it, for tests.
#pragma once
#include "types.h"

namespace sim::os {

// True while the module has the external interrupts masked.
bool IntMasked();
// Masking calls since the last reset.
u32 IntMaskCount();
void IntReset();

}  // namespace sim::os
