// "ST Skip Bad Blocks" (0x11d): the bitmap and signature pages with their BCH-18 codes on
// each socket's two highest good blocks, the skip placement beside them, the read-back of
// the main tables, and what it refuses.
#include <gtest/gtest.h>

#include "TopTableTest.h"
#include "bbm/codes/Bch18Gf14.h"

using namespace toptable;
using parttest::SelectionCalls;
using testsupport::ExpectHostError;

namespace {

const std::vector<u8> kSecondCode = {0x4E, 0x58, 0x0C, 0x7D, 0x69, 0x8F, 0x04, 0x46, 0x3C, 0x7C, 0xC2,
                                     0x8E, 0x2A, 0x3E, 0xE1, 0xBA, 0xEF, 0x92, 0xDD, 0xEC, 0xE5, 0x65,
                                     0x8C, 0xC8, 0x8E, 0xF1, 0x65, 0xC0, 0x03, 0x33, 0xD9, 0x30};
const std::vector<u8> kMainCode = {0x00, 0x72, 0xDB, 0x19, 0x57, 0xC4, 0x5A, 0xEA, 0x2C, 0x4A, 0x2D,
                                   0x64, 0xF0, 0x28, 0xFA, 0xB5, 0x1E, 0x24, 0x90, 0xB6, 0x57, 0x51,
                                   0xF8, 0xDF, 0x42, 0x90, 0x1A, 0xBB, 0x5D, 0x55, 0xAB, 0x59};
const std::vector<u8> kMirrorCode = {0x71, 0xDF, 0x01, 0x22, 0xB0, 0xE5, 0x80, 0x95, 0x65, 0x7B, 0x4A,
                                     0x5A, 0xA8, 0x9D, 0x02, 0x53, 0xDD, 0x5A, 0xAF, 0x70, 0xC3, 0xA5,
                                     0x35, 0x3D, 0x76, 0x12, 0x17, 0x07, 0x28, 0x04, 0xCD, 0x05};

// An erased chunk's code: the second code with its last byte 00.
std::vector<u8> ErasedCode() {
    std::vector<u8> c = kSecondCode;
    c[31] = 0x00;
    return c;
}

std::vector<u8> Text(const std::string& s) { return std::vector<u8>(s.begin(), s.end()); }

std::vector<u8> SignaturePage(const SchemeGeometry& g, bool main) {
    return Page(g, {{0, main ? kMainSig : kMirrorSig},
                    {8, {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10}},
                    {16, Text("    STMicroelectronics U-Boot (stm24_0120)")},
                    {58, {0x00}},
                    {1024, main ? kMainCode : kMirrorCode},
                    {2080, kSecondCode}});
}

// The bitmap page of the given bitmap bytes (all below 1024): data, its code, the erased
// second chunk and its code.
std::vector<u8> BitmapPage(const SchemeGeometry& g, const std::map<u32, u8>& bitmap) {
    std::vector<u8> p = Page(g, {{2080, ErasedCode()}});
    for (auto [at, v] : bitmap) p[at] = v;
    Ecc_bch_1kIn_Out32Byte(p.data(), p.data() + 1024);
    return p;
}

void TableScan(SchemeJob& job) { job.host.SetValue("bad block detection", 2); }

// Bitmap pages in page 0 of both table blocks, the signature pages in their last page,
// nothing in the pages between.
TEST(StSkip, AllGoodSocketsPagesOnBothSpareSizes) {
    OnBothSpareSizes(
        [](u32 spare) { return Small(spare); },
        [](SchemeJob& job) {
            TableScan(job);
            job.Build(kSt);
        },
        BadArray(64, {}), [](SchemeJob& job, const SchemeGeometry& g) {
            const std::vector<u8> bitmap = Page(g, {{1024, ErasedCode()}, {2080, ErasedCode()}});
            const HandedPage main = PageOf(job, 57, 3), mirror = PageOf(job, 56, 3);
            for (u32 blk : {56u, 57u}) {
                const HandedPage p = PageOf(job, blk, 0);
                EXPECT_EQ(p.mode, BadBlockMgr::DATA_MODE_SET);
                for (int s = 0; s < 4; ++s) EXPECT_EQ(p.socket[s], bitmap) << blk << " " << s;
            }
            for (int s = 0; s < 4; ++s) {
                EXPECT_EQ(main.socket[s], SignaturePage(g, true)) << s;
                EXPECT_EQ(mirror.socket[s], SignaturePage(g, false)) << s;
            }
            for (u32 page : {1u, 2u}) {
                const HandedPage p = PageOf(job, 57, page);
                EXPECT_EQ(p.mode, BadBlockMgr::DATA_MODE_GANG);
                EXPECT_TRUE(p.socket[0].empty());
            }
            EXPECT_EQ(PageOf(job, 55, 0).socket[0], PageOf(job, 55, 0).image);
        });
}

// DUT 0: 4 and 5 (F0h); DUT 1: 63; DUT 2: 10 and 62; DUT 3: 61 and 63.
TEST(StSkip, FourSocketsGetTheirOwnPagesOnTheirTwoHighestGoodBlocks) {
    OnBothSpareSizes(
        [](u32 spare) { return Small(spare); },
        [](SchemeJob& job) {
            TableScan(job);
            job.Build(kSt);
        },
        BadArray(64, {{4, 5}, {63}, {10, 62}, {61, 63}}), [](SchemeJob& job, const SchemeGeometry& g) {
            EXPECT_EQ(job.Translate(57), (std::vector<u32>{63, 62, 63, 62}));
            EXPECT_EQ(job.Translate(56), (std::vector<u32>{62, 61, 61, 60}));
            EXPECT_EQ(job.Translate(10), (std::vector<u32>{12, 10, 11, 10}));
            EXPECT_EQ(job.Program(), 0);
            const std::map<u32, u8> bitmaps[4] = {{{1, 0xF0}}, {{15, 0x3F}}, {{2, 0xCF}, {15, 0xCF}}, {{15, 0x33}}};
            const u32 main_blk[4] = {63, 62, 63, 62}, mirror_blk[4] = {62, 61, 61, 60};
            for (int s = 0; s < 4; ++s) {
                SCOPED_TRACE(s);
                const std::vector<u8> bitmap = BitmapPage(g, bitmaps[s]);
                EXPECT_EQ(job.Device(s).Page(main_blk[s], 0), bitmap);
                EXPECT_EQ(job.Device(s).Page(mirror_blk[s], 0), bitmap);
                EXPECT_EQ(job.Device(s).Page(main_blk[s], 3), SignaturePage(g, true));
                EXPECT_EQ(job.Device(s).Page(mirror_blk[s], 3), SignaturePage(g, false));
                EXPECT_FALSE(job.Device(s).Written(main_blk[s], 1));
                EXPECT_FALSE(job.Device(s).Written(mirror_blk[s], 2));
            }
            EXPECT_EQ(job.Device(2).Page(11, 0), job.ImagePage(10, 0));
            EXPECT_TRUE(job.Verify().empty());
            EXPECT_TRUE(Failures(job).empty());
        });
}

TEST(StSkip, TableBlocksCountsAndThePreProgramBlockOfA1024BlockDevice) {
    SchemeGeometry g = Small(64, 1024);
    g.blk_bad_max = 20;
    SchemeJob job(g);
    TableScan(job);
    job.host.ClearCalls();
    job.Build(kSt);
    EXPECT_EQ(SelectionCalls(job.host), (std::vector<std::string>{"+1004", "+1005", "A"}));
    EXPECT_EQ(job.Scheme().NumBlocksProgGet(), 1006u);
    EXPECT_EQ(job.Scheme().NumBlocksReadGet(), 1006u);
    EXPECT_EQ(job.Scheme().GetNumBlocksPreProg(), 1u);
    job.PowerUp(BadArray(1024, {{}, {1022, 1023}, {1021, 1023}, {1020, 1022}}));
    EXPECT_EQ(job.Translate(1005), (std::vector<u32>{1023, 1021, 1022, 1023}));
    EXPECT_EQ(job.Translate(1004), (std::vector<u32>{1022, 1020, 1020, 1021}));
    job.host.ClearEventLog();
    u32 phys[4] = {0, 0, 0, 0};
    EXPECT_EQ(job.Scheme().GetPreProgBlock(0, phys), 1005);
    EXPECT_EQ(std::vector<u32>(phys, phys + 4), (std::vector<u32>{1023, 1021, 1022, 1023}));
    EXPECT_EQ(job.host.EventLog(), std::vector<std::string>{"PreProgram (BB-table) Block # 1023 "});
    EXPECT_TRUE(Failures(job).empty());
}

TEST(StSkip, ASmallImageBoundsTheProgrammedBlocks) {
    SchemeGeometry g = Small(64, 1024);
    g.blk_bad_max = 20;
    g.img_blocks = 100;
    SchemeJob job(g);
    TableScan(job);
    job.Build(kSt);
    EXPECT_EQ(job.Scheme().NumBlocksProgGet(), 100u);
}

TEST(StSkip, ThreeBadBlocksAmongTheLastFourFailTheSocket) {
    SchemeGeometry g = Small(64, 1024);
    g.blk_bad_max = 20;
    ExpectFailedSockets(
        g,
        [](SchemeJob& job) {
            TableScan(job);
            job.Build(kSt);
        },
        BadArray(1024, {{1020, 1023}, {1020, 1021, 1023}, {1021, 1022}}), "Can't find",
        {"Can't find the block for bad block table in the last 4 blocks on SKT 3. \n"}, {"6 2 0 value 1"});
}

// Seven bad blocks below the tables push image block 55 onto the mirror block 62.
TEST(StSkip, ASocketWhoseImageReachesATableBlockFails) {
    ExpectFailedSockets(
        Small(),
        [](SchemeJob& job) {
            TableScan(job);
            job.Build(kSt);
        },
        BadArray(64, {{}, {1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 4, 5, 6}}), "falls on",
        {"Image block 55 falls on BB-table block 62 on SKT 3 \n"}, {"6 2 0 value 1"},
        [](SchemeJob& job) { EXPECT_EQ(job.Translate(55), (std::vector<u32>{55, 62, 61, 55})); });
}

// The devices of a job on four sockets with different bad blocks.
std::vector<bbmtest::DeviceImage> ProgrammedDevices(const SchemeGeometry& g, const std::vector<u8>& bad) {
    SchemeJob job(g);
    TableScan(job);
    job.Build(kSt);
    job.PowerUp(bad);
    EXPECT_EQ(job.Program(), 0);
    job.PowerDown();
    EXPECT_TRUE(Lines(job, "Inconsistent").empty());
    return {job.Device(0), job.Device(1), job.Device(2), job.Device(3)};
}

// On a 16-bit bus the pages go out with the bytes of every word exchanged; the read-back
// exchanges them again. DUT 0's device: the signature page and bitmap byte 1 (blocks 4, 5).
TEST(StSkip, ASecondJobTakesTheBadBlocksFromTheMainTables) {
    struct Case {
        SchemeGeometry g;
        std::vector<u8> signature, bitmap;
    };
    const Case cases[] = {
        {Small(), {0x42, 0x62, 0x74, 0x30, 0x01, 0xFF}, {0xFF, 0xF0}},
        {On16BitBus(Small()), {0x62, 0x42, 0x30, 0x74, 0xFF, 0x01}, {0xF0, 0xFF}},
    };
    const auto bad = BadArray(64, {{4, 5}, {63}, {10, 62}, {61, 63}});
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.g.bus_bits));
        const auto devices = ProgrammedDevices(c.g, bad);
        EXPECT_EQ(Bytes(devices[0].Page(63, 3), 0, 6), c.signature);
        EXPECT_EQ(Bytes(devices[0].Page(63, 0), 0, 2), c.bitmap);
        SchemeJob job(c.g);
        TableScan(job);
        job.Build(kSt);
        for (int k = 0; k < 4; ++k) job.Device(k) = devices[static_cast<size_t>(k)];
        job.PowerUp(BadArray(64, {}));
        EXPECT_EQ(job.BadBlockArray(), bad);
        EXPECT_TRUE(Failures(job).empty());
    }
}

// The bitmap of a 4096-block device fills its whole first chunk: a second job reads the
// blocks at either end of it back, the table blocks among them.
TEST(StSkip, ASecondJobReadsTheBitmapsOfOtherDeviceSizesBack) {
    struct Case {
        u32 blocks;
        std::vector<std::vector<u32>> bad;
    };
    const Case cases[] = {
        {4096, {{4095}, {4094, 4095}, {2047, 2048, 4092}, {3, 4088, 4093}}},
        {1024, {{1023}, {1022, 1023}, {511, 512, 1020}, {3, 1016, 1021}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blocks);
        const SchemeGeometry g = Small(64, c.blocks);
        ExpectTheTablesComeBack(
            g,
            [](SchemeJob& job) {
                TableScan(job);
                job.Build(kSt);
            },
            BadArray(c.blocks, c.bad));
    }
}

// DUT 2's block 63 holds a bitmap (block 5 bad) under a mirror signature, block 62 one
// (block 7 bad) under the main signature: only the second stands. DUT 1's last block is
// bad and holds zeros, its table sits in 62.
TEST(StSkip, TheReadBackDropsBitmapsWithoutTheMainSignature) {
    const SchemeGeometry g = Small();
    auto devices = ProgrammedDevices(g, BadArray(64, {{}, {63}, {}, {}}));
    bbmtest::DeviceImage& d2 = devices[2];
    d2.EraseBlock(63);
    d2.EraseBlock(62);
    const std::vector<u8> bad5 = Page(g, {{1, {0xF3}}}), bad7 = Page(g, {{1, {0x3F}}});
    const std::vector<u8> mirror = SignaturePage(g, false), main = SignaturePage(g, true);
    d2.Program(63, 0, bad5.data(), g.PageBytes());
    d2.Program(63, 3, mirror.data(), g.PageBytes());
    d2.Program(62, 0, bad7.data(), g.PageBytes());
    d2.Program(62, 3, main.data(), g.PageBytes());
    const std::vector<u8> zeros(g.PageBytes(), 0);
    devices[1].Program(63, 0, zeros.data(), g.PageBytes());

    SchemeJob job(g);
    TableScan(job);
    job.Build(kSt);
    for (int k = 0; k < 4; ++k) job.Device(k) = devices[static_cast<size_t>(k)];
    job.PowerUp(BadArray(64, {}));
    EXPECT_EQ(job.BadBlockArray(), BadArray(64, {{}, {63}, {7}, {}}));
}

// DUT 0 carries a table, the others are fresh: DUT 0 fails under DEV_OP 3, the answer is
// false and the job falls back to the marks.
TEST(StSkip, AMixedGangFailsTheReprogrammedSockets) {
    const SchemeGeometry g = Small();
    const auto devices = ProgrammedDevices(g, BadArray(64, {{4}}));
    SchemeJob job(g);
    TableScan(job);
    job.Build(kSt);
    job.Device(0) = devices[0];
    job.host.ClearCalls();
    const auto marks = BadArray(64, {{}, {9}});
    job.PowerUp(marks);
    EXPECT_EQ(Lines(job, "BYTE"), std::vector<std::string>{"BYTE 1 will to disable re-program ones\n"});
    EXPECT_EQ(Failures(job), std::vector<std::string>{"3 1 0 value 1"});
    EXPECT_EQ(job.BadBlockArray(), marks);
}

TEST(StSkip, FreshDevicesFallBackToTheMarks) {
    SchemeJob job(Small());
    TableScan(job);
    job.Build(kSt);
    job.host.ClearCalls();
    const auto marks = BadArray(64, {{3}, {}, {}, {60}});
    job.PowerUp(marks);
    EXPECT_EQ(job.BadBlockArray(), marks);
    EXPECT_TRUE(Failures(job).empty());
}

TEST(StSkip, Refusals) {
    struct Case {
        SchemeGeometry g;
        long fail_alloc;
        const char* text;
    };
    SchemeGeometry small_pages = Small(32);
    const Case cases[] = {
        {small_pages, -1, "BB table needs pages of at least 2112 bytes."},
        {Small(64, 4100), -1, "BB table holds at most 4096 blocks."},
        {Small(), 1, "Malloc is not successful."},
        {Small(), 2, "Malloc is not successful."},
        {Small(), 5, "Malloc is not successful."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SchemeJob job(c.g);
        TableScan(job);
        if (c.fail_alloc > 0) job.host.FailAllocationsFrom(c.fail_alloc);
        auto e = ExpectHostError([&] { job.Build(kSt); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.text, c.text);
        EXPECT_EQ(e.file, "..\\BBMgr_ST_SKIP_BBT");
    }
}

TEST(StSkip, TheSmallestPagesAndLargestDevicePass) {
    SchemeJob job(Small(64, 4096));
    TableScan(job);
    job.Build(kSt);
    job.PowerUp(BadArray(4096, {{4095}}));
    EXPECT_EQ(job.Translate(4089), (std::vector<u32>{4094, 4095, 4095, 4095}));
}

}  // namespace
