// Pieces of the i.MX table scheme tests beyond the two-bit table tests' own.
#pragma once
#include <vector>

#include "bbm_table/TableTest.h"

namespace imxt {

using namespace tbt;

const u32 kImx25 = 0xfc, kImxEcc = 0xad, kImx27 = 0x10e, kLinBbt = 0xa0, kUboot = 0xb8;

// 2048 + 64-byte pages on an 8-bit bus, dev_blocks blocks.
inline SchemeGeometry Pages2112(u32 devBlocks = 2048) {
    SchemeGeometry g;
    g.dev_blocks = g.img_blocks = devBlocks;
    g.spare_words = 64;
    return g;
}

// PageDataGet of one page from a window holding just that page, with the image's bytes.
inline HandedPage PageOfImage(SchemeJob& job, u32 blk, u32 page, const std::vector<u8>& image) {
    const SchemeGeometry& g = job.Geometry();
    HandedPage r;
    r.image = image;
    r.image.resize(g.PageBytes(), 0x5A);
    ImagePageInfo w{};
    w.beg_data_p = r.image.data();
    w.end_data_p = r.image.data() + r.image.size() - 1;
    w.beg_data_offset = static_cast<u32>((static_cast<u64>(blk) * g.pages_per_blk + page) * g.PageBytes());
    w.first_blk = blk;
    w.num_blks = 1;
    u8* data[4] = {nullptr, nullptr, nullptr, nullptr};
    job.Scheme().PageDataGet(blk, page, r.mode, data, w);
    for (int s = 0; s < 4; ++s) {
        const u8* p = r.mode == BadBlockMgr::DATA_MODE_GANG ? data[0] : data[s];
        if (p != nullptr) r.socket[s].assign(p, p + g.PageBytes());
    }
    return r;
}

// The selection and apply calls of the host from the last ClearCalls on.
inline std::vector<std::string> SelectCalls(const SchemeJob& job) {
    std::vector<std::string> out;
    for (const auto& c : job.host.Calls())
        if (c.op == "SectorSelectSet")
            out.push_back(std::to_string(c.a) + "," + std::to_string(c.b) + "," + std::to_string(c.c));
        else if (c.op == "SectorSelectApply")
            out.push_back("A");
    return out;
}

}  // namespace imxt
