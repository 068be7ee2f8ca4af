// "BBM ZIMG" (0x4b): partitions, the table pages with their "AFM" spare parts on each
// socket's top good blocks, the block heads, the read-back, and what it refuses.
#include <gtest/gtest.h>

#include <functional>

#include "TopTableTest.h"
#include "bbm/codes/Crc32.h"
#include "bbm/codes/StmEcc.h"

using namespace toptable;
using parttest::SelectionCalls;
using testsupport::ExpectHostError;

namespace {

// 64 blocks of 64 pages (131072 main bytes), at most 8 bad.
SchemeGeometry ZimgGeometry(u32 spare = 64) {
    SchemeGeometry g = Small(spare);
    g.pages_per_blk = 64;
    return g;
}

// Partitions 2 and 3 carry the heads (blocks 10-12 and 30-32).
const std::vector<Part> kParts = {{0, 9, 8}, {10, 29, 10}, {30, 49, 10}, {50, 61, 4}};

void Configure(SchemeJob& job, const std::vector<Part>& parts = kParts) {
    parttest::SetPartitions(job.host, parts, 16);
    job.host.SetValue("Check BB Marker In DataFile", 0);
    job.host.SetValue("bad block detection", 2);
    job.host.SetValue("Debug Messages in Eventlog", 0);
}

const std::vector<u8> kAfm = {0x41, 0x46, 0x4D};

// A table page: bitmap bytes, each sector's spare part (code over words read most
// significant byte first, "AFM", parity 0 for a bitmap), the signature at spare byte 8.
std::vector<u8> TablePage(const SchemeGeometry& g, bool main, const std::map<u32, u8>& bitmap) {
    std::vector<u8> p(g.PageBytes(), 0xFF);
    for (auto [at, v] : bitmap) p[at] = v;
    const u32 part = g.spare_words / 4;
    for (u32 k = 0; k < 4; ++k) {
        u8* spare = p.data() + 2048 + part * k;
        stm_ecc_gen(p.data() + 512 * k, spare, ECC_SIZE_512, WordByteOrder::MsbFirst);
        std::copy(kAfm.begin(), kAfm.end(), spare + 3);
        spare[6] = 0x00;
    }
    const std::vector<u8> sig = main ? std::vector<u8>{0x42, 0x62, 0x74, 0x30, 0x01}
                                     : std::vector<u8>{0x31, 0x74, 0x62, 0x42, 0x01};
    std::copy(sig.begin(), sig.end(), p.begin() + 2056);
    return p;
}

TEST(Zimg, AnAllGoodTablePageOnBothSpareSizes) {
    OnBothSpareSizes(
        ZimgGeometry,
        [](SchemeJob& job) {
            Configure(job);
            job.Build(kZimg);
        },
        BadArray(64, {}), [](SchemeJob& job, const SchemeGeometry& g) {
            const u32 part = g.spare_words / 4;
            std::map<u32, std::vector<u8>> at;
            for (u32 k = 0; k < 4; ++k) at[2048 + part * k] = {0x00, 0x00, 0x00, 0x41, 0x46, 0x4D, 0x00};
            at[2056] = {0x42, 0x62, 0x74, 0x30, 0x01};
            const std::vector<u8> want_main = Page(g, at);
            at[2056] = {0x31, 0x74, 0x62, 0x42, 0x01};
            const std::vector<u8> want_mirror = Page(g, at);
            const HandedPage main = PageOf(job, 63, 0), mirror = PageOf(job, 62, 0);
            EXPECT_EQ(main.mode, BadBlockMgr::DATA_MODE_SET);
            for (int s = 0; s < 4; ++s) {
                EXPECT_EQ(main.socket[s], want_main) << s;
                EXPECT_EQ(mirror.socket[s], want_mirror) << s;
            }
            EXPECT_EQ(PageOf(job, 63, 1).socket[0], PageOf(job, 63, 1).image);
        });
}

// DUT 1: the last block; DUT 2: 5 and 62; DUT 3: 20, 61 and 63.
TEST(Zimg, FourSocketsGetTheirTablesOnTheirTopGoodBlocks) {
    OnBothSpareSizes(
        ZimgGeometry,
        [](SchemeJob& job) {
            Configure(job);
            job.Build(kZimg);
        },
        BadArray(64, {{}, {63}, {5, 62}, {20, 61, 63}}), [](SchemeJob& job, const SchemeGeometry& g) {
            EXPECT_EQ(job.Translate(63), (std::vector<u32>{63, 62, 63, 62}));
            EXPECT_EQ(job.Translate(62), (std::vector<u32>{62, 61, 61, 60}));
            EXPECT_EQ(job.Translate(5), (std::vector<u32>{5, 5, 6, 5}));
            EXPECT_EQ(job.Program(), 0);
            const std::map<u32, u8> bitmaps[4] = {{}, {{15, 0x3F}}, {{1, 0xF3}, {15, 0xCF}}, {{5, 0xFC}, {15, 0x33}}};
            const u32 main_blk[4] = {63, 62, 63, 62}, mirror_blk[4] = {62, 61, 61, 60};
            for (int s = 0; s < 4; ++s) {
                SCOPED_TRACE(s);
                EXPECT_EQ(job.Device(s).Page(main_blk[s], 0), TablePage(g, true, bitmaps[s]));
                EXPECT_EQ(job.Device(s).Page(mirror_blk[s], 0), TablePage(g, false, bitmaps[s]));
            }
            EXPECT_EQ(job.Device(2).Page(6, 3), job.ImagePage(5, 3));
            EXPECT_TRUE(job.Verify().empty());
            EXPECT_TRUE(Failures(job).empty());
        });
}

TEST(Zimg, SelectsTheGapsTheTableBlocksAndTheHeadBlocks) {
    SchemeJob job(ZimgGeometry());
    Configure(job);
    job.host.ClearCalls();
    job.Build(kZimg);
    std::vector<std::string> want(11, "A");  // indexes 15 .. 5: nothing to deselect
    auto down = [&](u32 top, u32 bottom) {
        for (u32 b = top; b >= bottom; --b) want.push_back("-" + std::to_string(b));
        want.push_back("A");
    };
    down(63, 54);
    down(49, 40);
    down(29, 20);
    down(9, 8);
    for (const char* c : {"A", "+62", "+63", "+10", "+11", "+12", "+30", "+31", "+32", "A"}) want.push_back(c);
    EXPECT_EQ(SelectionCalls(job.host), want);
}

std::vector<u8> Head(u32 version, const std::vector<u32>& offsets) {
    std::vector<u8> h(131072, 0);
    auto put = [&](u32 at, u32 v) {
        for (int k = 0; k < 4; ++k) h[at + k] = static_cast<u8>(v >> (8 * k));
    };
    put(0, version);
    for (size_t j = 0; j < offsets.size(); ++j) put(4 + 4 * static_cast<u32>(j), offsets[j]);
    put(131068, BlockHeadCrc(h.data(), 32767));
    return h;
}

// Page p of a head: its bytes 2048p on, and each sector's spare part over words read least
// significant byte first.
std::vector<u8> HeadPage(const SchemeGeometry& g, const std::vector<u8>& head, u32 p) {
    std::vector<u8> page(g.PageBytes(), 0xFF);
    std::copy(head.begin() + 2048 * p, head.begin() + 2048 * (p + 1), page.begin());
    const u32 part = g.spare_words / 4;
    for (u32 k = 0; k < 4; ++k) {
        u8* spare = page.data() + 2048 + part * k;
        stm_ecc_gen(page.data() + 512 * k, spare, ECC_SIZE_512, WordByteOrder::LsbFirst);
        std::copy(kAfm.begin(), kAfm.end(), spare + 3);
        spare[6] = stm_afm_lp1617(page.data() + 512 * k);
    }
    return page;
}

TEST(Zimg, HeadsCarryTheVersionAndTheCrcOfThePart) {
    struct Case {
        u32 version;
        std::vector<u8> crc;  // bytes 2044..2047 of page 63
    };
    for (const Case& c : {Case{1, {0x92, 0xE7, 0xC7, 0x6E}}, Case{0, {0xF2, 0x3F, 0x43, 0xEF}}}) {
        SCOPED_TRACE(c.version);
        const SchemeGeometry g = ZimgGeometry();
        SchemeJob job(g);
        Configure(job);
        job.host.SetValue("ZIMG: SwVersion", c.version);
        job.Build(kZimg);
        job.PowerUp(BadArray(64, {}));
        for (u32 blk : {10u, 11u, 12u, 30u, 31u, 32u}) {
            const HandedPage first = PageOf(job, blk, 0), last = PageOf(job, blk, 63);
            EXPECT_EQ(first.mode, BadBlockMgr::DATA_MODE_SET);
            for (int s = 0; s < 4; ++s) {
                EXPECT_EQ(Bytes(first.socket[s], 0, 8), (std::vector<u8>{static_cast<u8>(c.version), 0, 0, 0, 0, 0, 0, 0}));
                EXPECT_EQ(Bytes(last.socket[s], 2044, 4), c.crc) << blk;
            }
        }
        // Sector 0 of page 0: the code of a single 01h read least significant byte first.
        const std::vector<u8> part0 = {c.version ? u8{0x55} : u8{0x00}, c.version ? u8{0x55} : u8{0x00},
                                       c.version ? u8{0x55} : u8{0x00}, 0x41, 0x46, 0x4D, static_cast<u8>(c.version)};
        EXPECT_EQ(Bytes(PageOf(job, 10, 0).socket[0], 2048, 7), part0);
        EXPECT_EQ(Bytes(PageOf(job, 10, 0).socket[0], 2055, 9), Repeat(9, 0xFF));
    }
}

// DUT 1: 14 inside KFS0's listed blocks; DUT 2: 31 inside KFS1's own blocks.
TEST(Zimg, HeadsListWhereTheFollowingBlocksWentOnEachSocket) {
    OnBothSpareSizes(
        ZimgGeometry,
        [](SchemeJob& job) {
            Configure(job);
            job.host.SetValue("ZIMG: SwVersion", 7);
            job.host.SetValue("ZIMG: TotalBlocks", 4);
            job.Build(kZimg);
        },
        BadArray(64, {{}, {14}, {31}, {}}), [](SchemeJob& job, const SchemeGeometry& g) {
            const std::vector<u32> kfs0[4] = {{3, 4, 5, 6}, {3, 5, 6, 7}, {3, 4, 5, 6}, {3, 4, 5, 6}};
            const std::vector<u32> kfs1[4] = {{3, 4, 5, 6}, {3, 4, 5, 6}, {4, 5, 6, 7}, {3, 4, 5, 6}};
            EXPECT_EQ(job.Program(), 0);
            for (int s = 0; s < 4; ++s) {
                SCOPED_TRACE(s);
                const std::vector<u8> h0 = Head(7, kfs0[s]), h1 = Head(7, kfs1[s]);
                const std::vector<u32> at0 = job.Translate(10), at1 = job.Translate(31);
                std::vector<u8> values = {7, 0, 0, 0};
                for (u32 v : kfs1[s]) values.insert(values.end(), {static_cast<u8>(v), 0, 0, 0});
                EXPECT_EQ(Bytes(job.Device(s).Page(at1[static_cast<size_t>(s)], 0), 0, 20), values);
                for (u32 p : {0u, 1u, 63u}) {
                    EXPECT_EQ(job.Device(s).Page(at0[static_cast<size_t>(s)], p), HeadPage(g, h0, p)) << p;
                    EXPECT_EQ(job.Device(s).Page(at1[static_cast<size_t>(s)], p), HeadPage(g, h1, p)) << p;
                }
            }
            EXPECT_TRUE(job.Verify().empty());
        });
}

TEST(Zimg, TheLastFourBadMoveTheTablesBelowAndFailTheDut) {
    SchemeJob job(ZimgGeometry());
    Configure(job);
    job.Build(kZimg);
    job.host.ClearCalls();
    job.PowerUp(BadArray(64, {{}, {60, 61, 62, 63}}));
    EXPECT_EQ(job.Translate(63), (std::vector<u32>{63, 59, 63, 63}));
    EXPECT_EQ(job.Translate(62), (std::vector<u32>{62, 58, 62, 62}));
    const std::vector<std::string> lines = {"Dut 1 BB in the BBT area exceed 2, cause BBT to block 59\n",
                                            "Dut 1 BB in the BBT area exceed 2, cause BBT to block 58\n"};
    EXPECT_EQ(Lines(job, "BBT area"), (std::vector<std::string>{lines[0], lines[1], lines[0], lines[1]}));
    EXPECT_EQ(Failures(job), (std::vector<std::string>(4, "3 2 63 value 59")));
}

TEST(Zimg, APartitionShortOfBlocksFailsTheSocketByItsIndexFromZero) {
    SchemeJob job(ZimgGeometry());
    Configure(job);
    job.Build(kZimg);
    job.host.ClearCalls();
    job.PowerUp(BadArray(64, {{}, {}, {}, {1, 2, 3}}));
    EXPECT_EQ(Lines(job, "Not enough"), std::vector<std::string>{"Not enough blocks in partition 0 on SKT 1 \n"});
    EXPECT_EQ(Failures(job), std::vector<std::string>{"6 8 0 value 1"});
}

// A partition reaching the top: with 55 bad, DUT 2's block 61 goes onto its mirror, 62.
TEST(Zimg, ASocketWhoseImageReachesATableBlockFails) {
    ExpectFailedSockets(
        ZimgGeometry(),
        [](SchemeJob& job) {
            Configure(job, {{0, 9, 8}, {10, 29, 10}, {30, 49, 10}, {50, 63, 12}});
            job.Build(kZimg);
        },
        BadArray(64, {{}, {}, {55}}), "falls on", {"Image block 61 falls on BB-table block 62 on SKT 2 \n"},
        {"6 4 0 value 1"},
        [](SchemeJob& job) { EXPECT_EQ(job.Translate(61), (std::vector<u32>{61, 61, 62, 61})); });
}

std::vector<bbmtest::DeviceImage> ProgrammedDevices(const SchemeGeometry& g, const std::vector<u8>& bad) {
    SchemeJob job(g);
    Configure(job);
    job.Build(kZimg);
    job.PowerUp(bad);
    EXPECT_EQ(job.Program(), 0);
    return {job.Device(0), job.Device(1), job.Device(2), job.Device(3)};
}

// The table pages go out as built on either bus width, and a second job reads them back in
// that byte order.
TEST(Zimg, ASecondJobTakesTheBadBlocksFromTheTables) {
    const auto bad = BadArray(64, {{}, {63}, {5, 62}, {20, 61, 63}});
    for (const SchemeGeometry& g : {ZimgGeometry(), On16BitBus(ZimgGeometry())}) {
        SCOPED_TRACE(static_cast<int>(g.bus_bits));
        const auto devices = ProgrammedDevices(g, bad);
        EXPECT_EQ(Bytes(devices[2].Page(63, 0), 0, 2), (std::vector<u8>{0xFF, 0xF3}));
        EXPECT_EQ(Bytes(devices[0].Page(63, 0), 2056, 5), (std::vector<u8>{0x42, 0x62, 0x74, 0x30, 0x01}));
        SchemeJob job(g);
        Configure(job);
        job.host.SetValue("Debug Messages in Eventlog", 2);
        job.Build(kZimg);
        for (int k = 0; k < 4; ++k) job.Device(k) = devices[static_cast<size_t>(k)];
        job.host.ClearCalls();
        job.PowerUp(BadArray(64, {}));
        EXPECT_EQ(job.BadBlockArray(), bad);
        // DUT 1 and 3 (last block bad) find their main table in block 62; DUT 0's mirror there
        // does not count once its main table is found.
        EXPECT_EQ(Lines(job, "BB-Signature"),
                  (std::vector<std::string>{"BB-Signature found in device: 4  block: 63  index: 0",
                                            "BB-Signature found in device: 2  block: 63  index: 0",
                                            "BB-Signature found in device: 3  block: 62  index: 1",
                                            "BB-Signature found in device: 1  block: 62  index: 1"}));
        EXPECT_TRUE(Failures(job).empty());
    }
}

// Bitmaps of 4096 and 8192 blocks run over several sectors; a second job reads back the
// blocks on either side of a sector, at the device top and either table block (the read
// looks at the last two blocks only, so one of them stays good on each socket).
TEST(Zimg, ASecondJobReadsTheTablesOfLargerDevicesBack) {
    struct Case {
        u32 blocks;
        std::vector<std::vector<u32>> bad;
    };
    const Case cases[] = {
        {4096, {{4095}, {4094}, {2047, 2048, 4093}, {20, 4088, 4092, 4095}}},
        {8192, {{8191}, {8190}, {4095, 4096, 8189}, {20, 6143, 6144, 8191}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blocks);
        SchemeGeometry g = ZimgGeometry();
        g.dev_blocks = g.img_blocks = c.blocks;
        const std::vector<Part> parts = {{0, 9, 8}, {10, 29, 10}, {30, 49, 10}, {50, c.blocks - 3, 4}};
        ExpectTheTablesComeBack(
            g,
            [&parts](SchemeJob& job) {
                Configure(job, parts);
                job.Build(kZimg);
            },
            BadArray(c.blocks, c.bad));
    }
}

// DUT 2's main table is erased: its mirror in 62 stands. DUT 0's block 62 holds a mirror
// marking block 9, which does not count beside its main table.
TEST(Zimg, AMirrorCountsOnlyOnADutWithoutAMainTable) {
    const SchemeGeometry g = ZimgGeometry();
    auto devices = ProgrammedDevices(g, BadArray(64, {{}, {}, {12}}));
    devices[2].EraseBlock(63);
    devices[0].EraseBlock(62);
    const std::vector<u8> mirror = TablePage(g, false, {{2, 0xF3}});
    devices[0].Program(62, 0, mirror.data(), g.PageBytes());
    SchemeJob job(g);
    Configure(job);
    job.Build(kZimg);
    for (int k = 0; k < 4; ++k) job.Device(k) = devices[static_cast<size_t>(k)];
    job.PowerUp(BadArray(64, {}));
    EXPECT_EQ(job.BadBlockArray(), BadArray(64, {{}, {}, {12}}));
    EXPECT_TRUE(Failures(job).empty());
}

TEST(Zimg, AFreshDeviceBesideATableFailsAsMixed) {
    const SchemeGeometry g = ZimgGeometry();
    const auto devices = ProgrammedDevices(g, BadArray(64, {{7}}));
    SchemeJob job(g);
    Configure(job);
    job.SetActiveDuts(0x3);
    job.Build(kZimg);
    job.Device(0) = devices[0];
    job.host.ClearCalls();
    job.PowerUp(BadArray(64, {}));
    EXPECT_EQ(Lines(job, "mixed"), std::vector<std::string>{"Fresh and Reprogram devices are mixed 0"});
    EXPECT_EQ(Failures(job), std::vector<std::string>{"6 2 16962 value 1"});
    EXPECT_EQ(job.BadBlockArray(), BadArray(64, {{7}}));
}

// DUT 0's block 63 holds a table that marks 63 itself (and 7) bad.
TEST(Zimg, ASelfMarkedTableBlockIsTakenOutAtLevelOneAndPutBackAtTwo) {
    struct Case {
        u32 level;
        std::vector<std::string> lines;
        std::vector<std::string> selection;
    };
    const Case cases[] = {
        {0, {}, {}},
        {1, {"BBmark found: s:4 b:63 i:0, Disabling Erase & Program for BBTABLE block."}, {"-63", "-63", "A"}},
        {2, {"BBmark found: s:4 b:63 i:0, Enabling Erase & Program for BBTABLE block."}, {"+63", "+63", "A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        const SchemeGeometry g = ZimgGeometry();
        SchemeJob job(g);
        Configure(job);
        job.host.SetValue("Debug Messages in Eventlog", c.level);
        job.SetActiveDuts(0x1);
        job.Build(kZimg);
        const std::vector<u8> table = TablePage(g, true, {{1, 0x3F}, {15, 0x3F}});
        job.Device(0).Program(63, 0, table.data(), g.PageBytes());
        job.host.ClearCalls();
        job.PowerUp(BadArray(64, {}));
        EXPECT_EQ(Lines(job, "BBmark found"), c.lines);
        EXPECT_EQ(SelectionCalls(job.host), c.selection);
        if (!c.selection.empty()) {
            const auto sets = job.host.CallsOf("SectorSelectSet");
            EXPECT_EQ(sets[0].a, 0u);
            EXPECT_EQ(sets[1].a, 1u);
        }
        EXPECT_EQ(job.BadBlockArray(), BadArray(64, {{7}}));
    }
}

struct Refusal {
    std::string name;
    std::function<void(SchemeGeometry&)> geometry;
    std::function<void(SchemeJob&)> settings;
    const char* text;
};

class ZimgRefuses : public ::testing::TestWithParam<Refusal> {};

TEST_P(ZimgRefuses, AtInitialize) {
    const Refusal& c = GetParam();
    SchemeGeometry g = ZimgGeometry();
    if (c.geometry) c.geometry(g);
    SchemeJob job(g);
    Configure(job);
    if (c.settings) c.settings(job);
    auto e = ExpectHostError([&] { job.Build(kZimg); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, c.text);
    EXPECT_EQ(e.file, "..\\BBMgr_BBM_ZIMG");
}

auto Set(const char* name, u32 v) {
    return [=](SchemeJob& j) { j.host.SetValue(name, v); };
}
auto Parts(std::vector<Part> parts) {
    return [=](SchemeJob& j) { parttest::SetPartitions(j.host, parts, 16); };
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZimgRefuses,
    ::testing::Values(
        Refusal{"TotalBlocks32767", nullptr, Set("ZIMG: TotalBlocks", 32767), "ZIMG: TotalBlocks exceeds 32766."},
        Refusal{"HeadPartition16", nullptr, Set("ZIMG: BlockHeadStartPartition", 16),
                "ZIMG: BlockHeadStartPartition must name two used partitions."},
        Refusal{"HeadPartition0", nullptr, Set("ZIMG: BlockHeadStartPartition", 0),
                "ZIMG: BlockHeadStartPartition must name two used partitions."},
        Refusal{"HeadPartitionFollowedByAnUnusedOne", nullptr, Set("ZIMG: BlockHeadStartPartition", 4),
                "ZIMG: BlockHeadStartPartition must name two used partitions."},
        // KFS1 at 30 lists blocks up to 30 + 2 + 32 = 64.
        Refusal{"HeadListPastTheDevice", nullptr, Set("ZIMG: TotalBlocks", 32), "ZIMG: TotalBlocks exceeds device size."},
        Refusal{"HeadsOnTheTableBlocks", nullptr, Parts({{0, 9, 8}, {10, 59, 10}, {60, 63, 1}}),
                "ZIMG: block heads overlap the BB table blocks."},
        Refusal{"EndPastTheDevice", nullptr, Parts({{0, 9, 8}, {10, 29, 10}, {30, 65, 10}}),
                "Partition End Address exceeds device size."},
        Refusal{"FirstPartitionUnused", nullptr, Parts({{kNo, kNo, kNo}, {10, 29, 10}, {30, 49, 10}}),
                "Partition 1 must be used."},
        Refusal{"AHole", nullptr, Parts({{0, 9, 8}, {10, 29, 10}, {kNo, kNo, kNo}, {30, 49, 10}}),
                "Partition 4 follows an unused partition."},
        Refusal{"Descending", nullptr, Parts({{30, 49, 10}, {10, 29, 10}, {50, 60, 2}}),
                "Partition 2 overlaps partition 1."},
        Refusal{"LengthOverSize", nullptr, Parts({{0, 9, 11}, {10, 29, 10}, {30, 49, 10}}),
                "Partition 1 Length exceeds partition size."},
        Refusal{"MainArea4096", [](SchemeGeometry& g) { g.main_words = 4096; g.pages_per_blk = 32; g.spare_words = 224; },
                nullptr, "BB table needs a main area of 2048 bytes."},
        Refusal{"Over8192Blocks", [](SchemeGeometry& g) { g.dev_blocks = 8196; g.img_blocks = 4; }, nullptr,
                "BB table holds at most 8192 blocks."},
        Refusal{"BlocksOf32Pages", [](SchemeGeometry& g) { g.pages_per_blk = 32; }, nullptr,
                "Block heads need blocks of 131072 main bytes."},
        Refusal{"RefusedMemory", nullptr, [](SchemeJob& j) { j.host.FailAllocationsFrom(5); },
                "Malloc is not successful."},
        Refusal{"RefusedMemoryLast", nullptr, [](SchemeJob& j) { j.host.FailAllocationsFrom(25); },
                "Malloc is not successful."}),
    [](const ::testing::TestParamInfo<Refusal>& i) { return i.param.name; });

TEST(Zimg, TheLargestHeadListAndPartitionFifteenPass) {
    {
        SchemeJob job(ZimgGeometry());
        Configure(job);
        job.host.SetValue("ZIMG: TotalBlocks", 31);
        job.Build(kZimg);
    }
    std::vector<Part> parts(16);
    for (u32 i = 0; i < 15; ++i) parts[i] = {3 * i, 3 * i + 2, 1};
    parts[15] = {45, 63, 1};
    SchemeJob job(ZimgGeometry());
    Configure(job, parts);
    job.host.SetValue("ZIMG: BlockHeadStartPartition", 15);
    job.Build(kZimg);
    job.PowerUp(BadArray(64, {}));
    EXPECT_EQ(PageOf(job, 45, 1).mode, BadBlockMgr::DATA_MODE_SET);
}

}  // namespace
