// Shared pieces of the HiFFS and EFFS scheme tests: the map sector's words as read from a
// page.
#pragma once
#include <map>
#include <vector>

#include "bbm/codes/Hamming.h"
#include "bbm/filesystem/HiffsMapSector.h"
#include "bbm_toptable/TopTableTest.h"

namespace hiffstest {

using namespace toptable;

// The little-endian word at byte at.
inline u32 Word(const std::vector<u8>& page, u32 at) {
    return page[at] | static_cast<u32>(page[at + 1]) << 8 | static_cast<u32>(page[at + 2]) << 16 |
           static_cast<u32>(page[at + 3]) << 24;
}

// The 120 entries of the map sector at the start of page.
inline std::vector<u32> SectorEntries(const std::vector<u8>& page) {
    std::vector<u32> e;
    for (u32 j = 0; j < 120; ++j) e.push_back(Word(page, 12 + 4 * j));
    return e;
}

// A reserved area of 42 blocks: entries 0 and 1 the map blocks, 2..41 free, 42..119 past
// the area; then the changes.
inline std::vector<u32> Entries(const std::map<u32, u32>& changes) {
    std::vector<u32> e(120, 0xFFFFFFFFu);
    for (u32 j = 0; j < 42; ++j) e[j] = 0x00FFFFFFu;
    e[0] = e[1] = 0x00FFFFFCu;
    for (auto [j, v] : changes) e[j] = v;
    return e;
}

}  // namespace hiffstest
