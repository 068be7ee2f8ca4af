// The FMD 0x500 format 1 image of the YBL tests: the block table, two file-system regions.
#pragma once
#include "tests/bbm_mtkybl/YblTestUtil.h"

namespace ybltest {

// H = 1; partition 3 right after partition 2 (five table entries left out before it);
// partition 4 the file system: region 0 at block 7 (head 7, map block 8, data 9 and 10),
// region 1 at block 11 (head 11, map block 12, data 13).
inline Settings Format1() {
    Settings s;
    s.fmd = 0x500;
    s.feature = 1;
    s.map_offset = 2048;  // main-data offset: the table starts in block 0's page 1
    s.parts = {{1, 2, 0, 0}, {3, 1, 0, 0}, {4, 1, 0, 0}, {5, 2, 0, 0}, {7, 7, 0x04, 0}};
    s.ex_block = 3 | 3u << 16;
    s.ex_addr = 1024;
    return s;
}

inline const std::vector<u32> kBlockTable = {0, 1, 2, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};

struct RegionImage {
    u32 head, groups, data, rvd_start, table_size;
    std::vector<u32> entries;  // (physical << 8) | group
};

// Region 0: groups 0 and 1, data 100 (group 0) and 101 (group 1), reserve from entry 2.
// Region 1: one group, data 200, reserve from entry 1.
inline const RegionImage kRegion0 = {1, 2, 2, 2, 512, {100 << 8, 101 << 8 | 1, 102 << 8, 103 << 8 | 1, 104 << 8, 105 << 8 | 1, 106 << 8, 107 << 8}};
inline const RegionImage kRegion1 = {1, 1, 1, 1, 64, {200 << 8, 201 << 8, 202 << 8, 203 << 8, 204 << 8, 205 << 8}};

inline void PutRegion(std::vector<u8>& image, u32 block, const RegionImage& r) {
    const u64 at = static_cast<u64>(block) * kBlock;
    const u32 words[8] = {r.head, r.groups, static_cast<u32>(r.entries.size()), r.data, 0, r.rvd_start, 77, r.table_size};
    for (u32 i = 0; i < 8; ++i) Put32(image, at + 4 * i, words[i]);
    for (size_t i = 0; i < r.entries.size(); ++i) Put32(image, at + 48 + 4 * i, r.entries[i]);
}

inline std::vector<u8> Format1Image(const RegionImage& r1 = kRegion1) {
    std::vector<u8> image = SchemeJob::PatternImage(Geometry(14), 14);
    // Main-data offset 2052 + 4t lies in page 1, past page 0's 64 spare bytes.
    for (size_t t = 0; t < kBlockTable.size(); ++t) Put32(image, kPage + 4 + 4 * t, kBlockTable[t]);
    PutRegion(image, 7, kRegion0);
    PutRegion(image, 11, r1);
    return image;
}

}  // namespace ybltest
