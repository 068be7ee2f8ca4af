// Geometries, jobs and page views of the VRX replacement-table tests.
#pragma once
#include <string>
#include <vector>

#include "bbm/codes/Bch4Gf14.h"
#include "support/bbm/SchemeJob.h"
#include "tests/bbm_codes/CodeTestUtil.h"
#include "tests/bbm_skip/SkipTestUtil.h"

namespace vrxtest {

using bbmtest::SchemeGeometry;
using bbmtest::SchemeJob;
using codetest::Bytes;
using codetest::Hex;
using skiptest::Bad;
using skiptest::Console;
using skiptest::LogLines;
using testsupport::ExpectHostError;

const u32 kVrx25 = 0x113;
const u32 kVrx22 = 0x118;
const u32 kVrx14 = 0x115;

// This part's pages (2048 + 224 bytes), few pages per block; the image reaches imgBlocks.
inline SchemeGeometry Part(u32 dev = 2048, u32 imgBlocks = 1978, u32 pages = 4) {
    SchemeGeometry g;
    g.dev_blocks = dev;
    g.img_blocks = imgBlocks;
    g.pages_per_blk = pages;
    return g;
}

// Leaves only blocks below `upTo` and the scheme's own selection selected, so a program
// pass stays short.
inline void SelectFew(SchemeJob& job, u32 from, u32 to) {
    for (u32 b = from; b < to; ++b) job.host.SectorSelectSet(1, b, 0);
    job.host.SectorSelectApply();
}

inline std::string HexAt(const std::vector<u8>& v, size_t from, size_t n) { return Hex(v.data() + from, n); }

// The scheme's generated page (page of a table block) for DUT dut.
inline std::vector<u8> SchemePage(SchemeJob& job, int dut, u32 blk, u32 page) {
    const SchemeGeometry& g = job.Geometry();
    std::vector<u8> image(g.PageBytes() * g.pages_per_blk * (blk + 1), 0);
    ImagePageInfo w{};
    w.beg_data_p = image.data();
    w.end_data_p = image.data() + image.size() - 1;
    w.num_blks = blk + 1;
    w.image_pos = ~0ull;
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
    u8* data[4] = {nullptr, nullptr, nullptr, nullptr};
    job.Scheme().PageDataGet(blk, page, mode, data, w);
    const u8* p = data[mode == BadBlockMgr::DATA_MODE_GANG ? 0 : dut];
    return std::vector<u8>(p, p + g.PageBytes());
}

// A 2048 + 224-byte BCH-coded page: main bytes `head` then zeros, spare FFh with the
// parity of each sector (512 bytes and nine FFh) at 16i + 9 .. 16i + 15.
inline std::vector<u8> BchPage(const std::string& head) {
    std::vector<u8> page(2048 + 224, 0xFF);
    std::fill(page.begin(), page.begin() + 2048, 0);
    const std::vector<u8> h = Bytes(head);
    std::copy(h.begin(), h.end(), page.begin());
    for (u32 i = 0; i < 4; ++i) {
        std::vector<u8> msg(page.begin() + 512 * i, page.begin() + 512 * (i + 1));
        msg.insert(msg.end(), 9, 0xFF);
        nand_calculate_ecc_BRCM(msg.data(), page.data() + 2048 + 16 * i + 9);
    }
    return page;
}

// A bad-block array with `blocks` bad on the DUTs of mask.
inline std::vector<u8> BadOn(u32 dev, u8 mask, const std::vector<u32>& blocks) {
    std::vector<u8> bad(dev, 0);
    for (u32 b : blocks) bad[b] |= mask;
    return bad;
}

// Initialize of id on g raises 553 with each text when the host's MemAlloc fails from
// the given call of the scheme on.
inline void ExpectAllocationChecks(const SchemeGeometry& g, u32 id, const std::vector<std::pair<long, const char*>>& cases) {
    for (const auto& [from, text] : cases) {
        SchemeJob job(g);
        job.host.FailAllocationsFrom(static_cast<long>(job.host.CallsOf("MemAlloc").size()) + from);
        auto e = ExpectHostError([&] { job.Build(id); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.text, text) << "from allocation " << from;
    }
}

inline std::vector<std::string> Failures(const SchemeJob& job) {
    std::vector<std::string> out;
    for (const auto& c : job.host.CallsOf("MisCompare"))
        out.push_back(std::to_string(c.a) + " " + std::to_string(c.b) + " " + std::to_string(c.c) + " " + std::to_string(c.result));
    return out;
}

// The selection calls of Initialize, as "set kind block on" and "apply".
inline std::vector<std::string> Selection(const SchemeJob& job) {
    std::vector<std::string> out;
    for (const auto& c : job.host.Calls()) {
        if (c.op == "SectorSelectSet") out.push_back(std::to_string(c.a) + " " + std::to_string(c.b) + " " + std::to_string(c.c));
        if (c.op == "SectorSelectApply") out.push_back("apply");
    }
    return out;
}

}  // namespace vrxtest
