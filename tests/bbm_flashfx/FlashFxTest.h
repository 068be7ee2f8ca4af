// Shared pieces of the FlashFX scheme tests: ids, this part's BMP page, helpers.
#pragma once
#include <map>
#include <vector>

#include "support/SimEnv.h"
#include "tests/bbm_table/TableTest.h"

namespace ffxtest {

using namespace tbt;
using parttest::BadArray;
using testsupport::ExpectHostError;

const u32 kDatalight = 0x4c, kPro41 = 0xd2, kOmap = 0xd4;
const u32 kFree = 0xFFFFFFFFu, kBad = 0x7FFFFFFEu, kBmp = 0x7FFFFFFFu;

// The header of this part's geometry: D - R = 2000, 128 KB blocks, R = 48.
inline const std::vector<u8> kHeader = {0xDB, 0xC0, 0x95, 0x77, 0x7A, 0x5C, 0xF7, 0x2C, 0xD0, 0x07, 0x00, 0x80, 0x11, 0x80,
                                 0x00, 0x00, 0xD0, 0x07, 0x00, 0x80, 0x11, 0x80, 0x00, 0x08, 0xFF, 0xFF, 0x30, 0x80,
                                 0x30, 0x80, 0xFF, 0xFF};

// A BMP page of 2048 + 224 bytes: the header (copy marker by copy) and the given entries.
inline std::vector<u8> BmpPage(int copy, const std::map<u32, u32>& entries) {
    std::vector<u8> p(2272, 0xFF);
    std::copy(kHeader.begin(), kHeader.end(), p.begin());
    p[14] = p[15] = copy == 0 ? 0x00 : 0xFF;
    for (auto [i, v] : entries)
        for (u32 k = 0; k < 4; ++k) p[32 + 4 * i + k] = static_cast<u8>(v >> (8 * k));
    return p;
}

// This part's page on a 16-bit bus: 1024 + 112 words.
inline SchemeGeometry SixteenBit() {
    SchemeGeometry g;
    g.main_words = 1024;
    g.spare_words = 112;
    g.bus_bits = 16;
    return g;
}

// A socket's bad blocks, the map entries they give, its copy-0 block and replacements.
struct MapCase {
    const char* name;
    std::vector<u32> bad;
    std::map<u32, u32> entries;
    u32 copy0;
    std::vector<std::pair<u32, u32>> replaced;  // listed block -> replacement
};

inline std::vector<u32> Four(u32 a, u32 b, u32 c, u32 d) { return {a, b, c, d}; }

}  // namespace ffxtest
