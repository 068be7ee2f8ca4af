// The schemes that keep a socket's two table blocks near the device top: an image block
// that the skip or a partition walk pushes onto one of them would overwrite the table (or
// be overwritten by it), so such a socket cannot be served.
#pragma once
#include <cstdio>

#include "FlashProgAPI.h"
#include "types.h"

namespace bbm {

// Socket s's two table blocks, main and mirror, and the logical blocks that stand for them.
struct TopTableBlocks {
    u32 logical[2];
    u32 phys[4][2];
};

// Fails each socket of which a selected logical block below count, other than the two table
// blocks, lands on one of its table blocks (phys(s, logical) gives its device block): one
// event-log line and MisCompare(6, 1 << s, 0, 1). True when the host answered stop.
template <class Phys>
bool FailTableClashes(FlashProgAPI* api, u32 count, const TopTableBlocks& t, Phys phys) {
    bool clashed[4] = {false, false, false, false};
    bool stop = false;
    for (u32 l = 0; l < count; ++l) {
        if (l == t.logical[0] || l == t.logical[1] || api->SectorSelectGet(1, l) == 0) continue;
        for (int s = 0; s < 4; ++s) {
            if (clashed[s]) continue;
            const u32 p = phys(s, l);
            if (p != t.phys[s][0] && p != t.phys[s][1]) continue;
            clashed[s] = true;
            char line[100];
            std::snprintf(line, sizeof line, "Image block %u falls on BB-table block %u on SKT %d \n",
                          static_cast<unsigned>(l), static_cast<unsigned>(p), 4 - s);
            api->EvtLogPost(line);
            if (api->MisCompare(AlgorithmTypes::DEV_OP_READ, static_cast<u8>(1u << s), 0, 1) == 0) stop = true;
        }
    }
    return stop;
}

}  // namespace bbm
