// "Gelvora Bad Block Management" (0x76): the three areas, the padding left alone, the
// partition bad-block tables of the system block, and the 528-byte sectors of block 0's
// pages 0-7 with their bytes reversed in groups of four and their Reed-Solomon parity.
#include <gtest/gtest.h>

#include "bbm/codes/Ecc520.h"
#include "bbm/filesystem/BBMgr_GelvoraK7_Skip.h"
#include "support/SimEnv.h"
#include "support/bbm/RegistryEntries.h"
#include "support/bbm/SchemeJob.h"
#include "tests/bbm_codes/CodeTestUtil.h"
#include "tests/bbm_skip/SkipTestUtil.h"

namespace {

using bbmtest::SchemeGeometry;
using bbmtest::SchemeJob;
using codetest::Hex;
using skiptest::Bad;
using testsupport::ExpectHostError;

const u32 kGelvora = 0x76;

SchemeJob& Started(SchemeJob& job, u32 boot = 100, u32 data1 = 200, u32 data2 = 300) {
    job.SetImage(SchemeJob::PatternImage(job.Geometry(), 1));
    job.host.SetValue("Gelvora_Skip: Boot and DMSS Size (in blocks)", boot);
    job.host.SetValue("Gelvora_Skip: Data 1 Size (in blocks)", data1);
    job.host.SetValue("Gelvora_Skip: Data 2 Size (in blocks)", data2);
    job.Build(kGelvora);
    return job;
}

std::vector<u32> Phys(SchemeJob& job, u32 logical) {
    u32 phys[4] = {logical, logical, logical, logical};
    job.Scheme().BlockNumTranslate(logical, phys);
    return std::vector<u32>(phys, phys + 4);
}

std::string HexAt(const std::vector<u8>& v, size_t at, size_t n) { return Hex(v.data() + at, n); }

TEST(Gelvora, RegistryEntry) {
    bbmtest::ExpectRegistryEntries({{0x76, "Gelvora Bad Block Management", "..\\BBMgr_GelvoraK7_Skip"}});
}

// Sizes 100 / 200 / 300 without bad blocks: the identity inside each area's data, the
// padding deselected and not translated, logical blocks 1324-2007 mapped but not selected.
TEST(Gelvora, AreasAndPadding) {
    SchemeJob job;
    Started(job);
    EXPECT_EQ(job.Scheme().NumBlocksProgGet(), 2008u);
    EXPECT_EQ(job.Scheme().NumBlocksReadGet(), 2008u);
    job.PowerUp(Bad(2048, {}));
    for (u32 b : {0u, 99u, 384u, 583u, 1024u, 1323u, 1324u, 2007u}) EXPECT_EQ(Phys(job, b), std::vector<u32>(4, b)) << b;
    for (u32 b : {0u, 99u, 384u, 583u, 1024u, 1323u, 2047u}) EXPECT_TRUE(job.host.Selected(1, b)) << b;
    for (u32 b : {100u, 383u, 584u, 1023u, 1324u, 2046u}) EXPECT_FALSE(job.host.Selected(1, b)) << b;
    for (u32 b : {100u, 383u, 584u, 1023u, 2008u}) {
        auto e = ExpectHostError([&] { Phys(job, b); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.text, "A bad block (unused) padding sector is being translated.");
    }
}

struct TableCase {
    const char* what;
    std::vector<u32> bad;  // on DUT 2
    std::vector<std::pair<u32, u32>> phys;
    const char* tables[3];  // page 1, 2, 3 sector 1 bytes 0-15: id, count and first entry as stored
};

const TableCase kTables[] = {
    {"no bad block", {}, {{5, 5}},
     {"46 4E 4B 4F 30 53 31 53 00 00 00 00 FF FF FF FF", "46 4E 4B 4F 30 53 31 53 00 00 00 00 FF FF FF FF",
      "46 4E 4B 4F 30 53 31 53 00 00 00 00 FF FF FF FF"}},
    {"bad 5", {5}, {{4, 4}, {5, 6}, {99, 100}, {384, 384}},
     {"46 4E 4B 4F 30 53 31 53 00 00 00 01 00 00 00 50", "46 4E 4B 4F 30 53 31 53 00 00 00 00 FF FF FF FF",
      "46 4E 4B 4F 30 53 31 53 00 00 00 00 FF FF FF FF"}},
    {"bad 384", {384}, {{384, 385}, {583, 584}},
     {"46 4E 4B 4F 30 53 31 53 00 00 00 00 FF FF FF FF", "46 4E 4B 4F 30 53 31 53 00 00 00 01 00 00 18 00",
      "46 4E 4B 4F 30 53 31 53 00 00 00 00 FF FF FF FF"}},
    {"bad 200 in padding", {200}, {{99, 99}, {384, 384}},
     {"46 4E 4B 4F 30 53 31 53 00 00 00 00 FF FF FF FF", "46 4E 4B 4F 30 53 31 53 00 00 00 00 FF FF FF FF",
      "46 4E 4B 4F 30 53 31 53 00 00 00 00 FF FF FF FF"}},
    {"bad 1024 and 2000", {1024, 2000}, {{1024, 1025}, {1998, 1999}, {1999, 2001}, {2007, 2009}},
     {"46 4E 4B 4F 30 53 31 53 00 00 00 00 FF FF FF FF", "46 4E 4B 4F 30 53 31 53 00 00 00 00 FF FF FF FF",
      "46 4E 4B 4F 30 53 31 53 00 00 00 02 00 00 40 00"}},
};

class GelvoraTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(GelvoraTable, PartitionTablesAsTheDeviceReceivesThem) {
    const TableCase& c = GetParam();
    SchemeJob job;
    Started(job);
    std::vector<u8> bad(2048, 0);
    for (u32 b : c.bad) bad[b] = 0x4;
    job.PowerUp(bad);
    ASSERT_EQ(job.Program(0, 1), 0);
    for (auto [logical, dev] : c.phys) EXPECT_EQ(Phys(job, logical), (std::vector<u32>{logical, logical, dev, logical}));
    for (u32 t = 0; t < 3; ++t) {
        const std::vector<u8> page = job.Device(2).Page(0, 1 + t);
        EXPECT_EQ(HexAt(page, 528, 16), c.tables[t]) << "partition " << t;
        // The trailer at table offset 0x7F8: the next page's sector 0, byte 504.
        EXPECT_EQ(HexAt(job.Device(2).Page(0, 2 + t), 504, 8), "46 4E 4B 4F 30 53 31 53") << t;
    }
    // The other sockets keep empty tables.
    EXPECT_EQ(HexAt(job.Device(0).Page(0, 1), 528, 12), "46 4E 4B 4F 30 53 31 53 00 00 00 00");
}

INSTANTIATE_TEST_SUITE_P(Cases, GelvoraTable, ::testing::ValuesIn(kTables), [](const auto& i) {
    std::string n = i.param.what;
    for (char& ch : n)
        if (ch == ' ') ch = '_';
    return n;
});

// Page 0: the fixed fields, each 4-byte group reversed; every sector's parity; the spare
// bytes past the four sectors FF.
TEST(Gelvora, PageZeroFieldsSectorsAndParity) {
    SchemeJob job;
    Started(job);
    job.PowerUp(Bad(2048, {{5, 0x1}}));
    ASSERT_EQ(job.Program(0, 1), 0);
    const std::vector<u8> p0 = job.Device(0).Page(0, 0);
    ASSERT_EQ(p0.size(), 2272u);
    EXPECT_EQ(HexAt(p0, 0, 20), "46 4E 4B 4F 59 53 5F 53 41 46 5F 53 30 31 5F 54 FF 00 53 30");
    // 0x200: 3, 13, 11, FF FF FF FF, partition 0: 0x00010001, 16, 6128.
    EXPECT_EQ(HexAt(p0, 528, 28), "00 00 00 03 00 00 00 0D 00 00 00 0B FF FF FF FF 00 01 00 01 00 00 00 10 00 00 17 F0");
    // 0x2B4 (sector 1 byte 0xB4): partition 1: 0x00010001, 6144, 10240; 0x358: partition 2.
    EXPECT_EQ(HexAt(p0, 528 + 0xB4, 12), "00 01 00 01 00 00 18 00 00 00 28 00");
    EXPECT_EQ(HexAt(p0, 528 + 0x158, 12), "00 01 00 01 00 00 40 00 00 00 40 00");
    for (u32 s = 0; s < 4; ++s) {
        u8 parity[8];
        shm_gen_ecc520(p0.data() + 528 * s, parity);
        EXPECT_EQ(HexAt(p0, 528 * s + 520, 8), Hex(parity, 8)) << s;
    }
    EXPECT_EQ(HexAt(p0, 512, 8), "FF FF FF FF FF FF FF FF");
    for (size_t i = 2112; i < 2272; ++i) EXPECT_EQ(p0[i], 0xFF) << i;
    // An erased sector of the system block: its parity alone.
    const std::vector<u8> p5 = job.Device(0).Page(0, 5);
    for (size_t i = 528 * 2; i < 528 * 2 + 520; ++i) EXPECT_EQ(p5[i], 0xFF) << i;
    EXPECT_EQ(HexAt(p5, 528 * 2 + 520, 8), "0A DD C5 F4 61 41 F2 CB");
    // The name again at 0x3E00: page 7, sector 3.
    EXPECT_EQ(HexAt(job.Device(0).Page(0, 7), 3 * 528, 4), "46 4E 4B 4F");
    // Pages 8 on are the image's.
    EXPECT_EQ(job.Device(0).Page(0, 8), job.ImagePage(0, 8));
}

void PutLe32(std::vector<u8>& v, size_t at, u32 x) {
    for (int i = 0; i < 4; ++i) v[at + static_cast<size_t>(i)] = static_cast<u8>(x >> (8 * i));
}

// The system block the layout gives for the partitions' bad blocks.
std::vector<u8> WantSystemBlock(const std::vector<u32> (&bad)[3]) {
    std::vector<u8> sys(16384, 0xFF);
    const std::string name("OKNFS_SYS_FAT_100S\0", 19);
    std::copy(name.begin(), name.end(), sys.begin());
    std::copy(name.begin(), name.end(), sys.begin() + 0x3E00);
    PutLe32(sys, 0x200, 3);
    PutLe32(sys, 0x204, 13);
    PutLe32(sys, 0x208, 11);
    for (u32 at : {0x210u, 0x2B4u, 0x358u}) PutLe32(sys, at, 0x00010001);
    PutLe32(sys, 0x214, 16);
    PutLe32(sys, 0x218, 6128);
    PutLe32(sys, 0x2B8, 6144);
    PutLe32(sys, 0x2BC, 10240);
    PutLe32(sys, 0x35C, 16384);
    PutLe32(sys, 0x360, 16384);
    for (size_t t = 0; t < 3; ++t) {
        const size_t at = 0x0A00 + 0x800 * t;
        for (size_t k = 0; k < 8; ++k) sys[at + k] = sys[at + 0x7F8 + k] = static_cast<u8>("OKNFS1S0"[k]);
        PutLe32(sys, at + 8, static_cast<u32>(bad[t].size()));
        for (size_t k = 0; k < bad[t].size(); ++k) PutLe32(sys, at + 0xC + 4 * k, bad[t][k] * 16);
    }
    return sys;
}

// Page i as the device receives it: four sectors of 512 system bytes and 8 FF bytes (pages
// 0 and 1: bytes 2000-2003 of the page in sector 0's 512-515, FF at sector 3's 464-467), every
// 4-byte group reversed, each with its parity; FF to the end of the 2272-byte page.
std::vector<u8> WantPage(const std::vector<u8>& sys, u32 i) {
    std::vector<u8> page(2272, 0xFF);
    for (u32 s = 0; s < 4; ++s) {
        std::vector<u8> work(520, 0xFF);
        std::copy(sys.begin() + i * 2048 + s * 512, sys.begin() + i * 2048 + s * 512 + 512, work.begin());
        if (i < 2 && s == 0) std::copy(sys.begin() + i * 2048 + 2000, sys.begin() + i * 2048 + 2004, work.begin() + 512);
        if (i < 2 && s == 3) std::fill(work.begin() + 464, work.begin() + 468, 0xFF);
        u8* out = page.data() + 528 * s;
        for (u32 j = 0; j < 520; ++j) out[j] = work[j ^ 3];
        shm_gen_ecc520(out, out + 520);
    }
    return page;
}

// Four sockets with different bad blocks: all eight pages of block 0, whole.
TEST(Gelvora, FourSocketsGetTheirOwnWholeSystemBlockPages) {
    SchemeJob job;
    Started(job);
    job.PowerUp(Bad(2048, {{5, 0x9}, {200, 0x1}, {384, 0x2}, {1100, 0x2}, {6, 0x8}, {1024, 0x8}}));
    ASSERT_EQ(job.Program(0, 1), 0);
    const std::vector<u32> bad[4][3] = {
        {{5}, {}, {}},             // 200 lies in padding
        {{}, {384}, {1100}},
        {{}, {}, {}},
        {{5, 6}, {}, {1024}},
    };
    for (int dut = 0; dut < 4; ++dut) {
        const std::vector<u8> sys = WantSystemBlock(bad[dut]);
        for (u32 i = 0; i < 8; ++i) EXPECT_EQ(job.Device(dut).Page(0, i), WantPage(sys, i)) << "DUT " << dut << " page " << i;
    }
    EXPECT_EQ(Phys(job, 99), (std::vector<u32>{100, 99, 99, 101}));
    EXPECT_EQ(Phys(job, 1323), (std::vector<u32>{1323, 1324, 1323, 1324}));
}

struct Refusal {
    u32 boot, data1, data2;
    const char* text;
};

TEST(Gelvora, SizesAboveTheirLimitsAreRefused) {
    const Refusal cases[] = {
        {385, 0, 0, "Too many bytes in Boot and DMSS Code"},
        {1, 641, 0, "Data 1 Size too large"},
        {1, 0, 1024, "Data 2 Size too large"},
        {1, 0, 985, "Data 2 Size too large"},  // logical blocks from 2008 on would never be programmed
        {0, 0, 0, "Boot and DMSS Size must not be 0"},
    };
    for (const Refusal& c : cases) {
        SchemeJob job;
        auto e = ExpectHostError([&] { Started(job, c.boot, c.data1, c.data2); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.text, c.text);
        EXPECT_EQ(e.file, "..\\BBMgr_GelvoraK7_Skip");
    }
    SchemeJob job;
    EXPECT_EQ(Started(job, 384, 640, 984).Scheme().NumBlocksProgGet(), 2008u);
}

TEST(Gelvora, AnAreaThatOverflowsStopsTheScan) {
    SchemeJob job;
    Started(job, 384, 0, 0);
    auto e = ExpectHostError([&] { job.PowerUp(Bad(2048, {{5, 0x8}})); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, "Device Block in block map exceeds device FS start.");
}

TEST(Gelvora, AStopFromTheBaseChecksBuildsNothing) {
    SchemeJob job;
    Started(job);
    job.host.AnswerMisCompares({0});
    auto e = ExpectHostError([&] { job.PowerUp(Bad(2048, {{0, 0x1}})); });
    EXPECT_EQ(e.text, "unexpected number or position of bad blocks see eventlog");
    auto t = ExpectHostError([&] { Phys(job, 0); });
    EXPECT_EQ(t.text, "A bad block (unused) padding sector is being translated.");
}

TEST(Gelvora, APageOutsideTheImageRaisesForty) {
    SchemeGeometry g;
    g.img_blocks = 1100;
    SchemeJob job(g);
    Started(job, 100, 0, 0);
    job.PowerUp(Bad(2048, {}));
    std::vector<u8> image = job.Image();
    ImagePageInfo w{};
    w.beg_data_p = image.data();
    w.end_data_p = image.data() + image.size() - 1;
    BadBlockMgr::DATA_MODE_E mode;
    u8* data[4] = {};
    auto e = ExpectHostError([&] { job.Scheme().PageDataGet(1100, 0, mode, data, w); });
    EXPECT_EQ(e.code, 40u);
}

TEST(Gelvora, HostMemoryRefusedRaises545) {
    SchemeJob job;
    job.host.FailAllocationsFrom(1);
    auto e = ExpectHostError([&] { Started(job); });
    EXPECT_EQ(e.code, 545u);
}

TEST(Gelvora, DestructorLine) {
    SchemeJob job;
    Started(job);
    sim::DebugConsole::Get().Clear();
    job.Destroy();
    EXPECT_EQ(skiptest::Console(), "BBMgr_GelvoraK7_Skip: dtor\nBadBlockMgr: dtor\n");
}

}  // namespace
