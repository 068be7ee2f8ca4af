// Helpers of the boot-area scheme tests: little-endian fields, KWF records in image pages,
// and a device's bad-block array from per-DUT lists. The record's raw offsets are written
// out here, not taken from the module: a moved field must fail the tests.
#pragma once
#include <vector>

#include "types.h"

namespace kwftest {

inline void Put32(std::vector<u8>& bytes, size_t at, u32 v) {
    for (u32 i = 0; i < 4; ++i) bytes[at + i] = static_cast<u8>(v >> (8 * i));
}
inline u32 Get32(const std::vector<u8>& bytes, size_t at) {
    return static_cast<u32>(bytes[at]) | static_cast<u32>(bytes[at + 1]) << 8 | static_cast<u32>(bytes[at + 2]) << 16 |
           static_cast<u32>(bytes[at + 3]) << 24;
}

// One byte per block, bit k set for the blocks of bad[k].
inline std::vector<u8> BadArray(u32 blocks, const std::vector<std::vector<u32>>& bad) {
    std::vector<u8> a(blocks, 0);
    for (size_t k = 0; k < bad.size(); ++k)
        for (u32 b : bad[k]) a[b] |= static_cast<u8>(1u << k);
    return a;
}

// Raw page offsets of the record's fields. Entry i's block number lies at record offset
// 96 + 48 i + 8, its type 4 bytes before; entries 9 to 15 lie past the first 512 data bytes,
// so `gap` bytes further into the raw page: 16 after a 528-byte sector, 26 after a
// 538-byte chunk.
inline constexpr u32 kSignatureAt = 0;
inline constexpr u8 kSignature[4] = {0xB1, 0xB1, 0x0D, 0x40};
inline constexpr u32 kBlockFieldAt = 52;
inline constexpr u32 kBadCountAt = 68;
inline constexpr u32 kEntryBlockAt16[16] = {104, 152, 200, 248, 296, 344, 392, 440, 488,
                                            552, 600, 648, 696, 744, 792, 840};
inline constexpr u32 kEntryBlockAt26[16] = {104, 152, 200, 248, 296, 344, 392, 440, 488,
                                            562, 610, 658, 706, 754, 802, 850};
inline u32 EntryBlockAt(u32 i, u32 gap) { return gap == 16 ? kEntryBlockAt16[i] : kEntryBlockAt26[i]; }
inline u32 EntryTypeAt(u32 i, u32 gap) { return EntryBlockAt(i, gap) - 4; }

// A KWF record's fields at offset `at` of an image (entries at the raw offsets with `gap`).
struct Record {
    u32 block_field;
    u32 bad_count;
    u32 type[16];
    u32 block[16];
};

inline void WriteRecord(std::vector<u8>& bytes, size_t at, const Record& r, u32 gap) {
    for (u32 i = 0; i < 4; ++i) bytes[at + kSignatureAt + i] = kSignature[i];
    Put32(bytes, at + kBlockFieldAt, r.block_field);
    Put32(bytes, at + kBadCountAt, r.bad_count);
    for (u32 i = 0; i < 16; ++i) {
        Put32(bytes, at + EntryTypeAt(i, gap), r.type[i]);
        Put32(bytes, at + EntryBlockAt(i, gap), r.block[i]);
    }
}

}  // namespace kwftest
