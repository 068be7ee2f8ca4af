// Helpers of the boot-area scheme tests: little-endian fields, KWF records in image pages,
// and a device's bad-block array from per-DUT lists.
#pragma once
#include <vector>

#include "bbm/skip/KwfRecord.h"
#include "types.h"

namespace kwftest {

inline void Put32(std::vector<u8>& bytes, size_t at, u32 v) { kwf::Put32(bytes.data() + at, v); }
inline u32 Get32(const std::vector<u8>& bytes, size_t at) { return kwf::Get32(bytes.data() + at); }

// One byte per block, bit k set for the blocks of bad[k].
inline std::vector<u8> BadArray(u32 blocks, const std::vector<std::vector<u32>>& bad) {
    std::vector<u8> a(blocks, 0);
    for (size_t k = 0; k < bad.size(); ++k)
        for (u32 b : bad[k]) a[b] |= static_cast<u8>(1u << k);
    return a;
}

// A KWF record's fields at offset `at` of an image (entries at the raw offsets with `gap`).
struct Record {
    u32 block_field;
    u32 bad_count;
    u32 type[16];
    u32 block[16];
};

inline void WriteRecord(std::vector<u8>& bytes, size_t at, const Record& r, u32 gap) {
    for (u32 i = 0; i < 4; ++i) bytes[at + i] = kwf::kSignature[i];
    Put32(bytes, at + kwf::kBlockField, r.block_field);
    Put32(bytes, at + kwf::kBadCountField, r.bad_count);
    for (u32 i = 0; i < 16; ++i) {
        Put32(bytes, at + kwf::EntryRaw(i, kwf::kEntryType, gap), r.type[i]);
        Put32(bytes, at + kwf::EntryRaw(i, kwf::kEntryBlock, gap), r.block[i]);
    }
}

}  // namespace kwftest
