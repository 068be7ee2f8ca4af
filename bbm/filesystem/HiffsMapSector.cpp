#include "bbm/filesystem/HiffsMapSector.h"

#include <cstring>

namespace hiffs {

namespace {

const u32 kMagic = 0x5DB3C70Eu;
const u32 kEntriesAt = 12;
const u32 kZerosAt = kEntriesAt + 4 * kEntries;
const u32 kSumAt = 508;

void Put32(u8* p, u32 v) {
    for (int k = 0; k < 4; ++k) p[k] = static_cast<u8>(v >> (8 * k));
}

}  // namespace

void WriteMapSector(u8* out, u32 sequence, u32 pageIndex, const u32* entries, u32 count) {
    Put32(out, kMagic);
    Put32(out + 4, sequence);
    Put32(out + 8, pageIndex);
    for (u32 j = 0; j < kEntries; ++j) Put32(out + kEntriesAt + 4 * j, j < count ? entries[j] : kPastEnd);
    std::memset(out + kZerosAt, 0, kSumAt - kZerosAt);
    Put32(out + kSumAt, MapSectorSum(out));
}

u32 MapSectorSum(const u8* sector) {
    u32 sum = 0;
    for (u32 at = 0; at < kSumAt; at += 4)
        sum += sector[at] | static_cast<u32>(sector[at + 1]) << 8 | static_cast<u32>(sector[at + 2]) << 16 |
               static_cast<u32>(sector[at + 3]) << 24;
    return sum;
}

}  // namespace hiffs
