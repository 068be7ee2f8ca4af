// Shared pieces of the tests of the skip and partition schemes with two-bit tables near the
// device top: ids, small geometries, expected pages written out by hand.
#pragma once
#include <string>
#include <vector>

#include "bbm_table/TableTest.h"
#include "support/SimEnv.h"

namespace toptable {

using namespace tbt;
using parttest::BadArray;

const u32 kImx51 = 0xc5, kZimg = 0x4b, kSt = 0x11d;

// 64 blocks of 4 pages, at most 8 bad; 2048 + spare bytes per page.
inline SchemeGeometry Small(u32 spare = 64, u32 blocks = 64) {
    SchemeGeometry g;
    g.dev_blocks = g.img_blocks = blocks;
    g.pages_per_blk = 4;
    g.blk_bad_max = 8;
    g.spare_words = spare;
    return g;
}

// A page of FFh of the geometry with the given bytes.
inline std::vector<u8> Page(const SchemeGeometry& g, const std::map<u32, std::vector<u8>>& at) {
    return PageWith(g.PageBytes(), at);
}

inline std::vector<u8> Repeat(u32 n, u8 v) { return std::vector<u8>(n, v); }

inline std::vector<std::string> Lines(const SchemeJob& job, const std::string& needle) { return LogWith(job, needle); }

}  // namespace toptable
