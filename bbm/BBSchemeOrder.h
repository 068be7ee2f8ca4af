// The fixed registration order of the bad-block schemes (see BBSchemeOrder.cpp).
#pragma once
#include "types.h"

struct BBSchemeOrderEntry {
    u32 id;
    const char* name;  // display name registered under the id
};

extern const BBSchemeOrderEntry kBBSchemeOrder[];
extern const int kBBSchemeOrderCount;

// Position of id in the order; ids not in it get kBBSchemeOrderCount (they follow, in
// the order they registered).
int BBSchemeOrderKey(u32 id);
