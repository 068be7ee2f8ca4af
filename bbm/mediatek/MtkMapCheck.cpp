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
        stop |= FailSocket(api, s, text);
    }
    return stop;
}

u32 SkipGood(const BadBlockMgr::BadBlkTable* list, u32 listed, u32 i, u32 base) {
    u64 x = static_cast<u64>(base) + i, lo = base;
    for (;;) {
        const u32 c = BadBetween(list, listed, static_cast<u32>(lo), x >= kNotMapped ? kNotMapped : static_cast<u32>(x));
        if (c == 0) break;
        lo = x + 1;
        x += c;
    }
    return x >= kNotMapped ? kNotMapped - 1 : static_cast<u32>(x);
}

u32 BadBetween(const BadBlockMgr::BadBlkTable* list, u32 listed, u32 lo, u32 hi) {
    u32 c = 0;
    for (u32 i = 0; i < listed; ++i)
        if (list[i].block >= lo && list[i].block <= hi) ++c;
    return c;
}

bool FailSocket(FlashProgAPI* api, int s, const char* text) {
    api->EvtLogPost(text);
    return api->MisCompare(AlgorithmTypes::DEV_OP_READ, static_cast<u8>(1u << s), 0, 1) == 0;
}

void DropUnmapped(u32* const maps[kSockets], u32 blk, u32 devBlocks, BadBlockMgr::DATA_MODE_E& mode, u8* data[kSockets]) {
    if (blk >= devBlocks) return;
    int unmapped = 0;
    for (int s = 0; s < kSockets; ++s)
        if (maps[s][blk] == kNotMapped) ++unmapped;
    if (unmapped == 0) return;
    if (unmapped == kSockets && mode == BadBlockMgr::DATA_MODE_GANG) {
        for (int s = 0; s < kSockets; ++s) data[s] = nullptr;
        return;
    }
    mode = BadBlockMgr::DATA_MODE_SET;
    for (int s = 0; s < kSockets; ++s)
        if (maps[s][blk] == kNotMapped) data[s] = nullptr;
}

}  // namespace mtk
