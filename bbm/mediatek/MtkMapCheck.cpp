#include "bbm/mediatek/MtkMapCheck.h"

#include <cstdio>
#include <vector>

#include "bbm/mediatek/MtkFotaPages.h"

namespace mtk {

bool MapCheck(FlashProgAPI* api, u32* const maps[kSockets], u32 devBlocks, u32 progBlocks, bool failed[kSockets]) {
    bool stop = false;
    for (int s = 0; s < kSockets; ++s) {
        u32* map = maps[s];
        if (map == nullptr) continue;
        char text[128] = "";
        // The logical block each physical block went to, among the selected ones.
        std::vector<u32> owner(devBlocks, kNotMapped);
        for (u32 b = 0; b < devBlocks; ++b) {
            const u32 p = map[b];
            if (p == kNotMapped) continue;
            const bool counted = b < progBlocks && api->SectorSelectGet(1, b) != 0;
            if (p >= devBlocks) {
                if (counted && !failed[s] && text[0] == '\0')
                    std::snprintf(text, sizeof text, "Block map exceeds device: logical %d on DUT%d \n", static_cast<int>(b),
                                  4 - s);
                map[b] = kNotMapped;
                continue;
            }
            if (!counted) continue;
            if (owner[p] != kNotMapped) {
                if (!failed[s] && text[0] == '\0')
                    std::snprintf(text, sizeof text, "Block map overlap: logical %d and %d on DUT%d \n",
                                  static_cast<int>(owner[p]), static_cast<int>(b), 4 - s);
                continue;
            }
            owner[p] = b;
        }
        if (text[0] == '\0') continue;
        failed[s] = true;
        api->EvtLogPost(text);
        if (api->MisCompare(AlgorithmTypes::DEV_OP_READ, static_cast<u8>(1u << s), 0, 1) == 0) stop = true;
    }
    return stop;
}

}  // namespace mtk
