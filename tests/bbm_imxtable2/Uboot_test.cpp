// "Multiple Partition Uboot" (0xb8): the mirrored table pages in the four-sub-page layout,
// the page check, the table-area failure and what it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "ImxTest.h"
#include "bbm/codes/NfcSpareCode.h"
#include "support/SimEnv.h"

using namespace imxt;
using parttest::BadArray;
using testsupport::ExpectHostError;

namespace {

// Drives scheme 0xb8 through a simulated job: set partitions, Build, program bad marks into the
// devices, PowerUp, then compare the pages handed out or written. Page 0 of the last block carries
// the main table and page 0 of the block before it the mirror, each with the socket's own bitmap
// at two bits a block. Marks must be on the devices before PowerUp, whose page check reads them.
// The closing tests cover refused set-ups and the nearest accepted ones.
const std::vector<Part> kParts = {{0, 999, 990}, {1000, 2040, 1000}};

// Call it before Build, which reads the partitions.
void Parts(SchemeJob& job, const std::vector<Part>& parts) {
    parttest::SetPartitions(job.host, parts, 16);
    job.host.SetValue("bad block detection", 1);
}

// Page 0 of each listed block of each DUT with words 512, 517 and 2048 cleared: bad for the
// page check.
void MarkBad(SchemeJob& job, const std::vector<std::vector<u32>>& perDut) {
    std::vector<u8> page(2112, 0xFF);
    for (u32 w : {512u, 517u, 2048u}) page[w] = 0;
    // perDut may list fewer than four DUTs; those left out get no mark and stay good.
    for (size_t d = 0; d < perDut.size(); ++d)
        for (u32 b : perDut[d]) job.Device(static_cast<int>(d)).Program(b, 0, page.data(), 2112);
}

// Nine bytes that fill 519 to 527, the end of the first sub-page. They hold for a bitmap without
// bad blocks; main and mirror differ because the code also covers the signature. As literals they
// check the scheme without going through ImxNfcSpareCode.
const std::vector<u8> kMainCode = {0xC8, 0x7C, 0xA1, 0xAC, 0xF5, 0xD9, 0x62, 0xB7, 0xEB};
const std::vector<u8> kMirrorCode = {0xC8, 0x2B, 0x8B, 0xC6, 0x30, 0x9A, 0xEB, 0x9B, 0x35};
// Seven bytes each, filling 512 to 518 right up to the code.
const std::vector<u8> kMainSig = {0x42, 0x62, 0x74, 0x30, 0x01, 0xFF, 0xFF};
const std::vector<u8> kMirrorSig = {0x31, 0x74, 0x62, 0x42, 0x01, 0xFF, 0xFF};

// The expected page: bitmap byte i at i + 16 x (i / 512), the signature at 512, each
// sub-page's code at 528k + 519.
std::vector<u8> UbootPage(bool main, const std::map<u32, u8>& bitmap) {
    std::map<u32, std::vector<u8>> at;
    // Every 512 bitmap bytes are followed by 16 spare bytes, so the index skips them: byte 512
    // lands at 528 and byte 2047 at 2047 + 48 = 2095.
    for (auto [i, v] : bitmap) at[i + 16 * (i / 512)] = {v};
    at[512] = main ? kMainSig : kMirrorSig;
    std::vector<u8> p = PageWith(2112, at);
    // Runs after the bitmap and signature are in place, since the code depends on both. A sub-page
    // of only FFh gets a code of FFh, which is why the literal pages elsewhere list a code at 519
    // alone.
    for (u32 k = 0; k < 4; ++k) ImxNfcSpareCode(p.data() + 528 * k, p.data() + 528 * k + 519);
    return p;
}

TEST(Uboot, AllGoodTablePages) {
    SchemeJob job(Pages2112());
    Parts(job, kParts);
    job.Build(kUboot);
    // One byte per block, each a mask of DUTs; zeros mean that the algorithm reports no bad block
    // and only the page check can find one.
    job.PowerUp(std::vector<u8>(2048, 0));
    const HandedPage main = PageOf(job, 2047, 0);
    const HandedPage mirror = PageOf(job, 2046, 0);
    // Set mode gives each socket its own buffer, even when all four tables are equal.
    ASSERT_EQ(main.mode, BadBlockMgr::DATA_MODE_SET);
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(main.socket[s], PageWith(2112, {{512, kMainSig}, {519, kMainCode}})) << s;
        EXPECT_EQ(mirror.socket[s], PageWith(2112, {{512, kMirrorSig}, {519, kMirrorCode}})) << s;
    }
}

TEST(Uboot, Block5BadChangesTheFirstSubPagesCode) {
    SchemeJob job(Pages2112());
    Parts(job, kParts);
    job.SetActiveDuts(0x3);
    job.Build(kUboot);
    job.PowerUp(std::vector<u8>(2048, 0));
    // The page check found nothing; the list is the algorithm's.
    job.Scheme().NewDevicesNotify();
    // Mask 0x8 is DUT 3. Block 5 belongs to byte 5 / 4 = 1, bits 2 and 3, so FFh becomes F3h
    // there.
    job.Scheme().ReportBadBlock(0x8, 5);
    const HandedPage p = PageOf(job, 2047, 0);
    EXPECT_EQ(p.socket[3],
              PageWith(2112, {{1, {0xF3}}, {512, kMainSig}, {519, {0xC3, 0xE2, 0xDF, 0x9D, 0x10, 0x65, 0xD1, 0xFD, 0xFB}}}));
    EXPECT_EQ(p.socket[0], PageWith(2112, {{512, kMainSig}, {519, kMainCode}}));  // DUT 3, inactive, gets its table too
    // The same page once more, now with computed codes; together with the literal above this also
    // checks UbootPage itself.
    EXPECT_EQ(p.socket[3], UbootPage(true, {{1, 0xF3}}));
}

TEST(Uboot, BitmapBytesPastTheFirstSubPage) {
    // 8192 blocks at two bits fill all 2048 main bytes. Block 2048 is the low pair of byte 512
    // (FCh), block 8191 the high pair of byte 2047 (3Fh).
    SchemeJob job(Pages2112(8192));
    Parts(job, {{0, 8000, 7990}});
    job.Build(kUboot);
    MarkBad(job, {{2048, 8191}});
    job.PowerUp(std::vector<u8>(8192, 0));
    const HandedPage p = PageOf(job, 8191, 0);
    EXPECT_EQ(p.socket[0], UbootPage(true, {{512, 0xFC}, {2047, 0x3F}}));
    EXPECT_EQ(p.socket[0][528], 0xFC);
    EXPECT_EQ(p.socket[0][2095], 0x3F);
}

TEST(Uboot, OtherPagesOfTheTableBlocksAreOneErasedPage) {
    SchemeJob job(Pages2112());
    Parts(job, kParts);
    job.Build(kUboot);
    job.PowerUp(std::vector<u8>(2048, 0));
    const HandedPage p = PageOf(job, 2047, 1);
    // These pages hold nothing specific to a socket, so one buffer serves all four.
    EXPECT_EQ(p.mode, BadBlockMgr::DATA_MODE_GANG);
    EXPECT_EQ(p.socket[0], std::vector<u8>(2112, 0xFF));
    const HandedPage data = PageOf(job, 2045, 0);
    EXPECT_EQ(data.socket[0], data.image);
}

TEST(Uboot, TheTableBlocksKeepTheirNumbers) {
    SchemeJob job(Pages2112());
    Parts(job, kParts);
    job.Build(kUboot);
    // The main table's own block is bad on DUT 1, yet it must not be moved: translation returns
    // 2047 for every socket.
    MarkBad(job, {{}, {2047}});
    job.PowerUp(std::vector<u8>(2048, 0));
    EXPECT_EQ(job.Translate(2047), (std::vector<u32>{2047, 2047, 2047, 2047}));
    EXPECT_EQ(job.Translate(2046), (std::vector<u32>{2046, 2046, 2046, 2046}));
}

// A block is bad on a DUT only when words 512, 517 and 2048 of page 0 all differ from FFh.
TEST(Uboot, ThePageCheckNeedsAllThreeWords) {
    SchemeJob job(Pages2112());
    Parts(job, kParts);
    job.Build(kUboot);
    // Clears just the given words, so that blocks with one or two of the three marks can be told
    // from fully marked ones.
    const auto mark = [&](int d, u32 blk, std::vector<u32> words) {
        std::vector<u8> page(2112, 0xFF);
        for (u32 w : words) page[w] = 0x00;
        job.Device(d).Program(blk, 0, page.data(), 2112);
    };
    mark(0, 10, {512, 517, 2048});
    mark(1, 11, {2048});
    mark(2, 12, {512, 517});
    mark(3, 13, {512, 2048});
    // Block 14 is marked on two DUTs to show that the result is kept per DUT; blocks 11, 12 and 13
    // lack at least one mark and stay good.
    mark(2, 14, {512, 517, 2048});
    mark(3, 14, {512, 517, 2048});
    job.PowerUp(std::vector<u8>(2048, 0));
    EXPECT_EQ(job.MarkStyle(), 1);
    EXPECT_EQ(job.BadBlockArray(), BadArray(2048, {{10}, {}, {14}, {14}}));
}

TEST(Uboot, ABadBlockInTheTableAreaFailsTheSocketWithBbInfo) {
    SchemeJob job(Pages2112());
    Parts(job, kParts);
    job.Build(kUboot);
    job.host.ClearEventLog();
    // The checked area is the last four blocks, 2044 to 2047. DUT 1's block 2043 lies just below
    // it and raises nothing; DUT 0 has two bad blocks inside but gets a single line, naming the
    // lower one.
    MarkBad(job, {{2045, 2046}, {2043}, {}, {2044}});
    job.PowerUp(std::vector<u8>(2048, 0));
    EXPECT_EQ(LogWith(job, "Device failed"),
              (std::vector<std::string>{"Device failed due to bad block in table area: skt:0 blkNum:2045",
                                        "Device failed due to bad block in table area: skt:3 blkNum:2044"}));
    EXPECT_EQ(Failures(job), (std::vector<std::string>{"7 1 0 value 0", "7 8 0 value 0"}));
    // The tables are still written.
    const HandedPage p = PageOf(job, 2046, 0);
    // Blocks 2045 and 2046 share byte 511 and clear bits 2 to 5, leaving C3h.
    EXPECT_EQ(p.socket[0], UbootPage(false, {{511, 0xC3}}));
}

TEST(Uboot, SelectsTheTableBlocksAfterThePartitions) {
    SchemeJob job(Pages2112(16));
    Parts(job, {{0, 4, 3}, {5, 13, 2}});
    // Drops earlier calls so that the list holds only what Build selects.
    job.host.ClearCalls();
    job.Build(kUboot);
    std::vector<std::string> sel = SelectCalls(job);
    // Guards the sel.end() - 4 below, which would be invalid on a shorter list.
    ASSERT_GE(sel.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(sel.end() - 4, sel.end()),
              (std::vector<std::string>{"1,14,1", "A", "1,15,1", "A"}));
    EXPECT_EQ(std::count(sel.begin(), sel.end(), "1,5,1"), 1);
}

TEST(UbootJob, WritesEachSocketsTablesByteExact) {
    SchemeGeometry g = Pages2112(64);
    // Two pages are enough: the table in page 0 and an erased page behind it.
    g.pages_per_blk = 2;
    SchemeJob job(g);
    Parts(job, {{0, 29, 25}, {30, 59, 20}});
    job.Build(kUboot);
    // None of these lies in the last four blocks, 60 to 63; one there would fail its socket and
    // break the empty failure list expected at the end.
    const std::vector<std::vector<u32>> bad = {{5}, {31, 32}, {}, {59}};
    MarkBad(job, bad);
    job.PowerUp(std::vector<u8>(64, 0));
    ASSERT_EQ(job.BadBlockArray(), BadArray(64, bad));
    ASSERT_EQ(job.Program(), 0);
    EXPECT_TRUE(job.Verify().empty());
    // Block 31 is the high pair of byte 7 and block 32 the low pair of byte 8, so DUT 1 changes
    // two bytes. Block 59 is the high pair of byte 14.
    const std::vector<std::map<u32, u8>> bitmaps = {{{1, 0xF3}}, {{7, 0x3F}, {8, 0xFC}}, {}, {{14, 0x3F}}};
    for (int d = 0; d < 4; ++d) {
        SCOPED_TRACE(d);
        EXPECT_EQ(job.Device(d).Page(63, 0), UbootPage(true, bitmaps[static_cast<size_t>(d)]));
        EXPECT_EQ(job.Device(d).Page(62, 0), UbootPage(false, bitmaps[static_cast<size_t>(d)]));
        EXPECT_EQ(job.Device(d).Page(63, 1), std::vector<u8>(2112, 0xFF));
    }
    // In the partition from 30 on, logical 30 stays, 31 goes to 33 and 32 to 34.
    EXPECT_EQ(job.Device(1).Page(34, 0), job.ImagePage(32, 0));  // moved past 31 and 32
    EXPECT_TRUE(Failures(job).empty());
}

// Unlike the hooks in Refusal, geometry is called without a null check, and an empty std::function
// would throw. Rows that change nothing pass Keep.
struct UbootRefusal {
    std::string name;
    std::function<void(SchemeGeometry&)> geometry;
    std::vector<Part> parts;
    const char* text;
};

class UbootRefuses : public ::testing::TestWithParam<UbootRefusal> {};

TEST_P(UbootRefuses, AtInitialize) {
    SchemeGeometry g = Pages2112();
    GetParam().geometry(g);
    SchemeJob job(g);
    Parts(job, GetParam().parts);
    auto e = ExpectHostError([&] { job.Build(kUboot); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, GetParam().text);
    EXPECT_EQ(e.file, "..\\BBMgr_MPF_Uboot");
}

void Keep(SchemeGeometry&) {}

// 16384 blocks at two bits need 4096 bytes, twice the main area. The other rows keep 2048 blocks
// and break one rule each.
INSTANTIATE_TEST_SUITE_P(
    Cases, UbootRefuses,
    ::testing::Values(
        UbootRefusal{"N16384",
                     [](SchemeGeometry& g) { g.dev_blocks = g.img_blocks = 16384; },
                     {{0, 999, 990}},
                     "Bad block manager does not support creating tables larger than 1 page."},
        UbootRefusal{"SixteenBitBus",
                     [](SchemeGeometry& g) {
                         // Still 2048 + 64 bytes in two-byte words, so the bus width alone is
                         // refused.
                         g.main_words = 1024;
                         g.spare_words = 32;
                         g.bus_bits = 16;
                     },
                     kParts,
                     "Multiple Partition Uboot supports only 8-bit buses."},
        UbootRefusal{"SmallPages",
                     [](SchemeGeometry& g) {
                         g.main_words = 512;
                         g.spare_words = 16;
                     },
                     kParts,
                     "Page main area must be 2048 bytes."},
        UbootRefusal{"LargePages", [](SchemeGeometry& g) { g.main_words = 4096; }, kParts,
                     "Page main area must be 2048 bytes."},
        UbootRefusal{"SmallSpare", [](SchemeGeometry& g) { g.spare_words = 32; }, kParts,
                     "Page spare area must be at least 64 bytes."},
        // Data there would be mapped onto the tables.
        UbootRefusal{"PartitionEndsAtNMinus2", Keep, {{0, 999, 990}, {1000, 2046, 1000}},
                     "Partition End Address reaches the BB table blocks."}),
    [](const auto& info) { return info.param.name; });

TEST(Uboot, AcceptedNextToTheLimits) {
    // 8192 blocks need exactly the 2048 bytes of one page. Both ends are the third block from the
    // top, the last one below the two tables.
    for (auto [blocks, end] : {std::pair<u32, u32>{8192, 8189}, {2048, 2045}}) {
        SchemeJob job(Pages2112(blocks));
        Parts(job, {{0, end, 100}});
        EXPECT_NO_THROW(job.Build(kUboot)) << blocks;
    }
}

}  // namespace
