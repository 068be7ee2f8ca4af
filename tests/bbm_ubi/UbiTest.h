// UBI header-block images for the UBI scheme tests.
#pragma once
#include <string>
#include <vector>

#include "support/bbm/PartitionTest.h"
#include "support/bbm/SchemeJob.h"

namespace ubitest {

using bbmtest::SchemeGeometry;
using bbmtest::SchemeJob;

const u32 kUbifs = 0x11a;
const u32 kNo = 0xFFFFFFFFu;

struct Entry {
    u32 lstart, lsize, pstart, psize;
    u8 ubi;  // the IsUBIFS byte
};

// 2048 + 64-byte pages, 16 pages a block (block 0 holds 15 templates), 2048 blocks.
inline SchemeGeometry UbiGeometry(u32 imgBlocks = 2048) {
    SchemeGeometry g;
    g.dev_blocks = 2048;
    g.img_blocks = imgBlocks;
    g.pages_per_blk = 16;
    g.spare_words = 64;
    return g;
}

inline void PutLe32(std::vector<u8>& v, u32 at, u32 x) {
    for (u32 k = 0; k < 4; ++k) v[at + k] = static_cast<u8>(x >> (8 * k));
}

// Template page of partition i: byte k = i * 16 + k (mod 256).
inline std::vector<u8> TemplateOf(const SchemeGeometry& g, u32 i) {
    std::vector<u8> p(g.PageBytes());
    for (size_t k = 0; k < p.size(); ++k) p[k] = static_cast<u8>(i * 16 + k);
    return p;
}

// The header block: count at 4, entries at 512 (pair-swapped when swapTable), flags at 752,
// template i at page i + 1.
inline std::vector<u8> HeaderBlock(const SchemeGeometry& g, u32 count, const std::vector<Entry>& entries,
                                   bool swapTable = false) {
    const u32 p = g.PageBytes();
    std::vector<u8> img(static_cast<size_t>(p) * g.pages_per_blk, 0xFF);
    PutLe32(img, 4, count);
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        const u32 at = 512 + 16 * static_cast<u32>(i);
        PutLe32(img, at, e.lstart);
        PutLe32(img, at + 4, e.lsize);
        PutLe32(img, at + 8, e.pstart);
        PutLe32(img, at + 12, e.psize);
        img[752 + i] = e.ubi;
    }
    if (swapTable)
        for (u32 k = 512; k < 752; k += 2) std::swap(img[k], img[k + 1]);
    for (u32 i = 0; i < 15; ++i) {
        const std::vector<u8> t = TemplateOf(g, i);
        std::copy(t.begin(), t.end(), img.begin() + static_cast<long>(p) * (i + 1));
    }
    return img;
}

}  // namespace ubitest
