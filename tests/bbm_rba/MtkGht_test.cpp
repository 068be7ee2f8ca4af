// "GHT NAND Training" (0x94): the replacement area at the top, the two table blocks, their
// next-free, bit-mask and list pages with the chunk code, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>

#include "bbm/codes/TableChunkCodes.h"
#include "tests/bbm_reserved/NRTestUtil.h"

using namespace nrtest;

namespace {

const u32 kGht = 0x94;
const char* const kFile = "..\\BBMgr_MTK_GHT";

// dev blocks x 8 pages of 2048 + 64 bytes (x8) or 1024 + 32 words (x16); the image is the
// whole device.
SchemeGeometry Geometry(u32 dev = 2048, u8 bus = 8) {
    SchemeGeometry g = LargePage(bus, dev);
    g.img_blocks = dev;
    g.pages_per_blk = 8;
    return g;
}

SchemeJob& Started(SchemeJob& job, u32 t = 40, u32 k = 256) {
    job.host.SetValue("Bad Block Table Size", t);
    job.host.SetValue("Bit Mask Table Size", k);
    job.Build(kGht);
    return job;
}

// The image page with bytes laid over at the offsets given and the chunk code written:
// per 256-byte chunk j, odd word then even word, low bytes first, at 16 (j / 2) + 8 + 4 (j % 2).
std::vector<u8> Expected(std::vector<u8> page, const std::vector<std::pair<u32, std::vector<u8>>>& over) {
    for (const auto& [at, b] : over) std::copy(b.begin(), b.end(), page.begin() + at);
    for (u32 j = 0; j < 8; ++j) {
        u16 odd = 0, even = 0;
        ChunkParity256(page.data() + 256 * j, &odd, &even);
        u8* c = page.data() + 2048 + 16 * (j / 2) + 8 + 4 * (j % 2);
        c[0] = static_cast<u8>(odd);
        c[1] = static_cast<u8>(odd >> 8);
        c[2] = static_cast<u8>(even);
        c[3] = static_cast<u8>(even >> 8);
    }
    return page;
}

struct Case {
    const char* what;
    std::vector<u32> bad;      // on DUT 1
    std::vector<u32> tables;   // DUT 1's device blocks of logical 2047 and 2046
    const char* next_free;     // page 0 bytes 12, 13
    std::vector<u32> phys;     // DUT 1's device block of each bad block below 2006
    const char* list;          // page 4 from byte 0
};

const Case kCases[] = {
    {"empty", {}, {2047, 2046}, "D6 07", {}, "FF FF"},
    {"a user and a table block", {100, 2047}, {2046, 2045}, "D7 07", {2006}, "64 00 FF FF"},
    {"a replacement block skipped", {100, 200, 2006}, {2047, 2046}, "D9 07", {2007, 2008}, "64 00 C8 00 FF FF"},
};

class GhtCase : public ::testing::TestWithParam<Case> {};

TEST_P(GhtCase, TablesAndTranslation) {
    const Case& c = GetParam();
    SchemeJob job(Geometry());
    Started(job);
    std::vector<u8> bad(2048, 0);
    for (u32 b : c.bad) bad[b] |= 0x2;
    job.PowerUp(bad);
    EXPECT_TRUE(Failures(job).empty());
    EXPECT_EQ(Phys(job, 2047), (std::vector<u32>{2047, c.tables[0], 2047, 2047}));
    EXPECT_EQ(Phys(job, 2046), (std::vector<u32>{2046, c.tables[1], 2046, 2046}));
    for (size_t i = 0; i < c.phys.size(); ++i)
        EXPECT_EQ(Phys(job, c.bad[i]), (std::vector<u32>{c.bad[i], c.phys[i], c.bad[i], c.bad[i]}));
    ASSERT_EQ(job.Program(2046, 2), 0);
    for (u32 t = 0; t < 2; ++t) {
        const u32 blk = c.tables[t];
        const u32 logical = 2047 - t;
        SCOPED_TRACE(blk);
        EXPECT_EQ(HexAt(job.Device(1).Page(blk, 0), 12, 2), c.next_free);
        EXPECT_EQ(HexAt(job.Device(1).Page(blk, 4), 0, Bytes(c.list).size()), c.list);
        std::vector<u8> mask(256, 0xFF);
        for (u32 b : c.bad)
            if (b < 2006) mask[b / 8] = static_cast<u8>(mask[b / 8] & ~(1u << (b % 8)));
        EXPECT_EQ(job.Device(1).Page(blk, 3), Expected(job.ImagePage(logical, 3), {{0, mask}}));
        EXPECT_EQ(job.Device(1).Page(blk, 1), job.ImagePage(logical, 1));
        EXPECT_EQ(job.Device(1).Page(blk, 5), job.ImagePage(logical, 5));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GhtCase, ::testing::ValuesIn(kCases), [](const auto& info) { return CaseName(info.param.what); });

TEST(Ght, MaskByteOfBlock100) {
    SchemeJob job(Geometry());
    Started(job);
    job.PowerUp(Bad(2048, {{100, 0x2}, {2047, 0x2}}));
    ASSERT_EQ(job.Program(2046, 2), 0);
    EXPECT_EQ(HexAt(job.Device(1).Page(2046, 3), 10, 4), "FF FF EF FF");
}

TEST(Ght, AreasAndSelection) {
    SchemeJob job(Geometry());
    Started(job);
    EXPECT_EQ(job.Scheme().NumBlocksProgGet(), 2048u);
    std::vector<u32> off, on;
    for (const auto& c : job.host.CallsOf("SectorSelectSet")) (c.c == 0 ? off : on).push_back(c.b);
    ASSERT_EQ(off.size(), 40u);
    EXPECT_EQ(off.front(), 2006u);
    EXPECT_EQ(off.back(), 2045u);
    EXPECT_EQ(on, (std::vector<u32>{2046, 2047}));
}

// T = 1500: pages 4 and 5 carry the list buffer, 1024 bytes and then 476.
TEST(Ght, LongListOverTwoPages) {
    SchemeJob job(Geometry());
    Started(job, 1500, 69);  // user area 0-545
    job.PowerUp(Bad(2048, {{7, 0x1}}));
    EXPECT_TRUE(Failures(job).empty());
    ASSERT_EQ(job.Program(2047, 1), 0);
    std::vector<u8> first(1024, 0xFF);
    first[0] = 0x07;
    first[1] = 0x00;
    EXPECT_EQ(job.Device(0).Page(2047, 4), Expected(job.ImagePage(2047, 4), {{0, first}}));
    EXPECT_EQ(job.Device(0).Page(2047, 5), Expected(job.ImagePage(2047, 5), {{0, std::vector<u8>(476, 0xFF)}}));
    EXPECT_EQ(job.Device(0).Page(2047, 6), job.ImagePage(2047, 6));
    EXPECT_EQ(HexAt(job.Device(0).Page(2047, 0), 12, 2), "23 02");  // 546 + 1
}

// Four sockets with different bad blocks on a 64-block part (T = 10: replacement area 52-63).
TEST(Ght, FourSocketsWholeTablePages) {
    SchemeJob job(Geometry(64));
    Started(job, 10, 7);
    job.PowerUp(Bad(64, {{3, 0x1}, {9, 0x3}, {52, 0x2}, {63, 0x4}, {20, 0x8}, {21, 0x8}, {62, 0x8}}));
    EXPECT_TRUE(Failures(job).empty());
    ASSERT_EQ(job.Program(), 0);
    EXPECT_TRUE(job.Verify().empty());
    struct Want {
        u32 tables[2];
        u8 next_free;
        std::vector<u8> mask, list;
    };
    const Want want[4] = {
        {{63, 62}, 54, Bytes("F7 FD FF FF FF FF FF"), Bytes("03 00 09 00")},
        {{63, 62}, 54, Bytes("FF FD FF FF FF FF FF"), Bytes("09 00")},  // 52 skipped: 9 -> 53
        {{62, 61}, 52, Bytes("FF FF FF FF FF FF FF"), Bytes("")},  // nothing replaced
        {{63, 61}, 54, Bytes("FF FF CF FF FF FF FF"), Bytes("14 00 15 00")},
    };
    for (int dut = 0; dut < 4; ++dut) {
        SCOPED_TRACE(dut);
        const Want& w = want[dut];
        for (u32 t = 0; t < 2; ++t) {
            const u32 blk = w.tables[t], logical = 63 - t;
            std::vector<u8> list(10, 0xFF);
            std::copy(w.list.begin(), w.list.end(), list.begin());
            EXPECT_EQ(job.Device(dut).Page(blk, 0), Expected(job.ImagePage(logical, 0), {{12, {w.next_free, 0x00}}}));
            EXPECT_EQ(job.Device(dut).Page(blk, 3), Expected(job.ImagePage(logical, 3), {{0, w.mask}}));
            EXPECT_EQ(job.Device(dut).Page(blk, 4), Expected(job.ImagePage(logical, 4), {{0, list}}));
            EXPECT_EQ(job.Device(dut).Page(blk, 2), job.ImagePage(logical, 2));
        }
    }
    EXPECT_EQ(Phys(job, 9), (std::vector<u32>{53, 53, 9, 9}));
    EXPECT_EQ(Phys(job, 21), (std::vector<u32>{21, 21, 21, 53}));
}

// On a 16-bit bus the table bytes go over the pair-swapped page: 16-bit values in one word.
TEST(Ght, SixteenBitBusSwapsPairs) {
    SchemeJob job(Geometry(64, 16));
    Started(job, 10, 7);
    job.PowerUp(Bad(64, {{3, 0x1}}));
    ASSERT_EQ(job.Program(62, 2), 0);
    EXPECT_EQ(HexAt(job.Device(0).Page(63, 0), 12, 2), "00 35");
    EXPECT_EQ(HexAt(job.Device(0).Page(63, 4), 0, 4), "00 03 FF FF");
    EXPECT_EQ(HexAt(job.Device(0).Page(63, 3), 0, 2), "FF F7");
}

TEST(Ght, ListBufferOverflowFailsTheSocket) {
    SchemeJob job(Geometry(64));
    Started(job, 4, 8);  // two replaced blocks fit the 4-byte list
    job.PowerUp(Bad(64, {{3, 0x2}, {5, 0x2}, {7, 0x2}, {3, 0x1}, {5, 0x1}}));
    EXPECT_EQ(LogLines(job, "Bad block Table"), (std::vector<std::string>{"Bad block Table overflow : 3 bad blocks on DUT2 \n"}));
    EXPECT_EQ(Failures(job), (std::vector<std::string>{"6 2 0 value 1"}));
    EXPECT_EQ(Phys(job, 3), (std::vector<u32>{58, 3, 3, 3}));
}

TEST(Ght, ListBufferOverflowStopAnswer) {
    SchemeJob job(Geometry(64));
    Started(job, 4, 8);
    job.host.AnswerMisCompares({0});
    auto e = ExpectHostError([&] { job.PowerUp(Bad(64, {{3, 0x2}, {5, 0x2}, {7, 0x2}})); });
    EXPECT_EQ(e.code, 553u);
}

TEST(Ght, Refusals) {
    struct Refusal {
        const char* what;
        u32 dev, img;
        long t, k;
        const char* text;
    };
    const Refusal cases[] = {
        {"no table size", 64, 64, -1, 8, "Missing parameter: Bad Block Table Size"},
        {"no mask size", 64, 64, 10, -1, "Missing parameter: Bit Mask Table Size"},
        {"image below device", 64, 63, 10, 8, "Image blks must equal device blks"},
        {"image above device", 64, 65, 10, 8, "Image blks exceed device blks"},
        {"mask below the user area", 64, 64, 10, 6, "Bit Mask Table Size out of range"},
        {"mask above a page", 64, 64, 10, 2113, "Bit Mask Table Size out of range"},
        {"area larger than the device", 64, 64, 63, 8, "RBA area exceeds device size."},
        {"no user area", 64, 64, 62, 8, "UBA start block is in RBA area."},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        SchemeGeometry g = Geometry(c.dev);
        g.img_blocks = c.img;
        SchemeJob job(g);
        if (c.t >= 0) job.host.SetValue("Bad Block Table Size", static_cast<u32>(c.t));
        if (c.k >= 0) job.host.SetValue("Bit Mask Table Size", static_cast<u32>(c.k));
        auto e = ExpectHostError([&] { job.Build(kGht); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.text, c.text);
        EXPECT_EQ(e.file, kFile);
    }
    SchemeJob job(Geometry(64));
    Started(job, 10, 2112);  // a whole page of mask is accepted
}

}  // namespace
