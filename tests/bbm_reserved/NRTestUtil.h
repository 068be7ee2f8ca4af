// Geometries, bad-block arrays and table-page views of the NR relocation-table tests.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "bbm/codes/BootRomBch.h"
#include "support/bbm/SchemeJob.h"
#include "tests/bbm_codes/CodeTestUtil.h"
#include "tests/bbm_skip/SkipTestUtil.h"

namespace nrtest {

using bbmtest::SchemeGeometry;
using bbmtest::SchemeJob;
using codetest::Bytes;
using codetest::Hex;
using testsupport::ExpectHostError;
using skiptest::Bad;
using skiptest::Console;
using skiptest::LogLines;

const u32 kMonahans = 0x6c;
const u32 kAtmelEcc = 0xc9;
const u32 kInternalEcc = 0xe6;
const u32 kInternalEccV2 = 0xe9;
const u32 kBchEcc = 0xf8;
const u32 kReserveBbt = 0x11e;
const u32 kBootRom = 0xe1;

// 2048 (or dev) blocks x 64 pages of 2048 + 64 bytes on an x8 or x16 bus; one image block
// (block 0 carries the table page).
inline SchemeGeometry LargePage(u8 busBits = 8, u32 dev = 2048) {
    SchemeGeometry g;
    g.dev_blocks = dev;
    g.img_blocks = 1;
    g.main_words = 2048 * 8 / busBits;
    g.spare_words = 64 * 8 / busBits;
    g.bus_bits = busBits;
    return g;
}

// The table page (last page of block 0) as DUT dut's device holds it after Program.
inline std::vector<u8> TablePage(SchemeJob& job, int dut) { return job.Device(dut).Page(0, 63); }

// DUT dut's page as the scheme hands it out (a failed socket leaves the job and is not
// programmed); empty when the page is not programmed.
inline std::vector<u8> SchemePage(SchemeJob& job, int dut, u32 blk = 0, u32 page = 63) {
    if (job.Image().empty()) job.SetImage(SchemeJob::PatternImage(job.Geometry(), job.Geometry().img_blocks));
    std::vector<u8> image = job.Image();
    ImagePageInfo w{};
    w.beg_data_p = image.data();
    w.end_data_p = image.data() + image.size() - 1;
    w.num_blks = job.Geometry().img_blocks;
    w.image_pos = ~0ull;
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
    u8* data[4] = {nullptr, nullptr, nullptr, nullptr};
    job.Scheme().PageDataGet(blk, page, mode, data, w);
    const u8* p = data[mode == BadBlockMgr::DATA_MODE_GANG ? 0 : dut];
    if (p == nullptr) return {};
    return std::vector<u8>(p, p + job.Geometry().PageBytes());
}

// A job on a socket with bad blocks 5 and 9 on DUT 0; the table page of DUT 0.
inline std::vector<u8> TableOf(SchemeJob& job, u32 id, long spare = 1) {
    job.host.SetValue("MON: Number of Reserved blocks", 16);
    if (spare >= 0) job.host.SetValue("Spare area", static_cast<u32>(spare));
    job.Build(id);
    job.PowerUp(Bad(job.Geometry().dev_blocks, {{5, 0x1}, {9, 0x1}}));
    EXPECT_EQ(job.Program(), 0);
    EXPECT_TRUE(job.Verify().empty());
    return TablePage(job, 0);
}

inline std::string HexAt(const std::vector<u8>& v, size_t from, size_t n) { return Hex(v.data() + from, n); }

inline bool AllFF(const std::vector<u8>& v, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i)
        if (v[i] != 0xFF) return false;
    return true;
}

// The MisCompares the scheme made, as "op mask address value" strings.
inline std::vector<std::string> Failures(const SchemeJob& job) {
    std::vector<std::string> out;
    for (const auto& c : job.host.CallsOf("MisCompare"))
        out.push_back(std::to_string(c.a) + " " + std::to_string(c.b) + " " + std::to_string(c.c) + " " + c.text);
    return out;
}

// The scheme's device blocks for any logical block, as the algorithm asks them.
inline std::vector<u32> Phys(SchemeJob& job, u32 logical) {
    u32 phys[4] = {logical, logical, logical, logical};
    job.Scheme().BlockNumTranslate(logical, phys);
    return std::vector<u32>(phys, phys + 4);
}

// Each bad block of dut lies on its replacement there and on itself on the other DUTs.
inline void ExpectReplaced(SchemeJob& job, int dut, const std::vector<u32>& bad, const std::vector<u32>& phys) {
    for (size_t j = 0; j < bad.size(); ++j) {
        const std::vector<u32> p = Phys(job, bad[j]);
        for (int d = 0; d < 4; ++d) EXPECT_EQ(p[d], d == dut ? phys[j] : bad[j]) << "block " << bad[j] << " DUT " << d;
    }
}

// Initialize of id refuses the job with 553 and text; value -1 leaves the setting out.
inline void ExpectRefused(const SchemeGeometry& g, u32 id, const char* setting, long value, const char* text,
                          const char* file) {
    SchemeJob job(g);
    if (value >= 0) job.host.SetValue(setting, static_cast<u32>(value));
    auto e = ExpectHostError([&] { job.Build(id); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, text);
    EXPECT_EQ(e.file, file);
}

// A test-name form of a case's description.
inline std::string CaseName(const char* what) {
    std::string n = what;
    for (char& ch : n)
        if (ch == ' ' || ch == ',') ch = '_';
    return n;
}

// The 30 boot-ROM parity bytes of the page's first 2080 bytes (optionally pair-swapped).
inline std::vector<u8> BootRomParity(std::vector<u8> page, bool pairSwapped) {
    if (pairSwapped)
        for (size_t i = 0; i + 1 < page.size(); i += 2) std::swap(page[i], page[i + 1]);
    std::vector<u8> p(30);
    CalBootRomEcc(page.data(), p.data());
    return p;
}

}  // namespace nrtest
