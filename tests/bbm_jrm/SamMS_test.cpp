// "Samsung Windows CE style" (0x10): the table block below the socket's highest good block,
// the count and replacement words of the remapping table over pages 1 to 63 with the image's
// spare bytes and the 512-byte code, and the image shifted by one page.
#include <gtest/gtest.h>

#include "bbm/codes/EccGen.h"
#include "tests/bbm_jrm/JrmTestUtil.h"

using namespace jrmtest;

namespace {

SchemeJob& Started(SchemeJob& job, u32 heldBlocks = 2) {
    HoldImage(job, heldBlocks);
    job.Build(kSamMS);
    return job;
}

// DUT dut's table page n (1 to 63) as the scheme hands it out.
std::vector<u8> TablePage(SchemeJob& job, int dut, u32 n) { return SchemePage(job, dut, 2007, n); }

struct Word {
    u32 page, byte;  // table page (1 to 63) and byte offset in it
    u32 value;
};

// The table page n the layout gives: FFh, the words, and on a page whose main area the words
// fill, the spare bytes of the image's first page with the code of the first 512 bytes at 8.
std::vector<u8> WantPage(SchemeJob& job, u32 n, const std::vector<Word>& words, bool filled) {
    const SchemeGeometry& g = job.Geometry();
    const u32 main_bytes = g.main_words * g.bus_bits / 8;
    std::vector<u8> page(g.PageBytes(), 0xFF);
    for (const Word& w : words)
        if (w.page == n) page[w.byte] = static_cast<u8>(w.value), page[w.byte + 1] = static_cast<u8>(w.value >> 8);
    if (filled) {
        const std::vector<u8> first = job.ImagePage(0, 0);
        std::copy(first.begin() + main_bytes, first.end(), page.begin() + main_bytes);
        make_ecc_512(page.data());
        for (int i = 0; i < 3; ++i) page[main_bytes + 8 + i] = ecc_gen[i];
    }
    return page;
}

TEST(SamMS, RegistersWithMarkOffsetZero) {
    {
        SchemeJob job(Bus16());
        BadBlockMgr& s = Started(job).Scheme();
        EXPECT_EQ(s.GetBadBlockMarkOffset(), 0u);
        EXPECT_EQ(s.NumBlocksProgGet(), 2008u);
        EXPECT_EQ(s.NumBlocksReadGet(), 2008u);
    }
    SchemeJob small(Bus16(100));
    EXPECT_EQ(Started(small).Scheme().NumBlocksProgGet(), 100u);
}

struct TableCase {
    const char* what;
    SchemeGeometry g;
    std::vector<u32> bad;        // on DUT 1
    u32 table_block;
    std::vector<std::pair<u32, u32>> phys;  // DUT 1's device block of logical blocks
    std::vector<Word> words;
};

// On the 16-bit bus a page holds 1024 + 32 words; on this part's 8-bit bus the table counts
// words as well: 1024 + 112 per page. Either way page 1 holds the count and blocks 0-1022,
// page 2 blocks 1023-2046 and page 3 block 2047.
const TableCase kTables[] = {
    {"x16 no bad block", Bus16(), {}, 2047, {{5, 5}, {2007, 2047}}, {{1, 0, 0}}},
    {"x16 2047 and 5", Bus16(), {2047, 5}, 2046, {{5, 2045}, {2007, 2046}, {6, 6}},
     {{1, 0, 3}, {1, 12, 2045}, {3, 0, 2044}}},
    {"x16 1023 and 1024", Bus16(), {1023, 1024}, 2047, {{1023, 2046}, {1024, 2045}},
     {{1, 0, 2}, {2, 0, 2046}, {2, 2, 2045}}},
    {"x8 no bad block", ThisPart(), {}, 2047, {{5, 5}, {2007, 2047}}, {{1, 0, 0}}},
    {"x8 2047 and 5", ThisPart(), {2047, 5}, 2046, {{5, 2045}, {2007, 2046}},
     {{1, 0, 3}, {1, 12, 2045}, {3, 0, 2044}}},
    {"x8 1022 and 2046", ThisPart(), {1022, 2046}, 2047, {{1022, 2045}, {2006, 2006}},
     {{1, 0, 3}, {1, 2046, 2045}, {2, 2046, 2044}}},
};

class SamMSTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(SamMSTable, WordsSpareAreasAndTranslation) {
    const TableCase& c = GetParam();
    SchemeJob job(c.g);
    Started(job);
    std::vector<u8> bad(2048, 0);
    for (u32 b : c.bad) bad[b] |= 0x2;
    job.PowerUp(bad);
    EXPECT_TRUE(Failures(job).empty());
    for (auto [logical, dev] : c.phys) {
        const std::vector<u32> p = Phys(job, logical);
        EXPECT_EQ(p[1], dev) << logical;
        EXPECT_EQ(p[0], logical == 2007 ? 2047u : logical) << logical;
    }
    EXPECT_EQ(Phys(job, 2007)[1], c.table_block);
    for (u32 n = 1; n <= 3; ++n) EXPECT_EQ(TablePage(job, 1, n), WantPage(job, n, c.words, n < 3)) << "page " << n;
    EXPECT_TRUE(AllFF(TablePage(job, 1, 63), 0, c.g.PageBytes()));
    // The table block as programmed: the image's first page, then the table pages.
    ASSERT_EQ(job.Program(2007, 1), 0);
    EXPECT_EQ(job.Device(1).Page(c.table_block, 0), job.ImagePage(0, 0));
    EXPECT_EQ(job.Device(1).Page(c.table_block, 1), TablePage(job, 1, 1));
    EXPECT_EQ(job.Device(1).Page(c.table_block, 2), TablePage(job, 1, 2));
    EXPECT_EQ(HexAt(job.Device(0).Page(2047, 1), 0, 4), "00 00 FF FF");
}

INSTANTIATE_TEST_SUITE_P(Cases, SamMSTable, ::testing::ValuesIn(kTables), [](const auto& i) { return CaseName(i.param.what); });

// Four sockets with different bad blocks, each table page whole and byte for byte.
TEST(SamMS, FourSocketsGetTheirOwnWholeTablePages) {
    SchemeJob job(ThisPart());
    Started(job);
    job.PowerUp(Bad(2048, {{5, 0x2}, {2047, 0x4}, {5, 0x4}, {1023, 0x8}, {1500, 0x8}, {2046, 0x8}}));
    ASSERT_TRUE(Failures(job).empty());
    const std::vector<Word> words[4] = {
        {{1, 0, 0}},
        {{1, 0, 1}, {1, 12, 2046}},
        {{1, 0, 3}, {1, 12, 2045}, {3, 0, 2044}},
        {{1, 0, 4}, {2, 0, 2045}, {2, 954, 2044}, {2, 2046, 2043}},
    };
    const u32 table_blocks[4] = {2047, 2047, 2046, 2047};
    ASSERT_EQ(job.Program(2007, 1), 0);
    for (int dut = 0; dut < 4; ++dut) {
        SCOPED_TRACE(dut);
        for (u32 n = 1; n < 64; ++n)
            EXPECT_EQ(job.Device(dut).Page(table_blocks[dut], n), WantPage(job, n, words[dut], n < 3)) << "page " << n;
    }
    EXPECT_EQ(Phys(job, 1023), (std::vector<u32>{1023, 1023, 1023, 2045}));
    EXPECT_EQ(Phys(job, 1500), (std::vector<u32>{1500, 1500, 1500, 2044}));
    EXPECT_EQ(Phys(job, 5), (std::vector<u32>{5, 2046, 2045, 5}));
}

// Device page p of logical block b gets image page b x 64 + p + 1; the last page the next
// block's first, fetched from the host when the window ends with the block.
TEST(SamMS, TheImageIsShiftedByOnePage) {
    SchemeJob job(ThisPart());
    Started(job, 3);
    job.PowerUp(Bad(2048, {{1, 0x4}}));
    EXPECT_EQ(SchemePage(job, 0, 0, 0), job.ImagePage(0, 1));
    EXPECT_EQ(SchemePage(job, 0, 0, 62), job.ImagePage(0, 63));
    EXPECT_EQ(SchemePage(job, 0, 0, 63), job.ImagePage(1, 0));
    EXPECT_EQ(SchemePage(job, 0, 1, 0), job.ImagePage(1, 1));
    job.host.ClearCalls();
    // A window of blocks 0-1: block 1's last page comes from the host at 2 x 64 x 2272.
    EXPECT_EQ(SchemePage(job, 2, 1, 63, 0, 2), job.ImagePage(2, 0));
    const auto gets = job.host.CallsOf("ImageBufGet");
    ASSERT_EQ(gets.size(), 1u);
    EXPECT_EQ(gets[0].a, 290816u);
    EXPECT_EQ(gets[0].b, 2272u);
    // Programmed through the translation: logical 1 lies on DUT 2's replacement 2046.
    ASSERT_EQ(job.Program(0, 2), 0);
    EXPECT_EQ(job.Device(2).Page(2046, 5), job.ImagePage(1, 6));
    EXPECT_EQ(job.Device(0).Page(1, 63), job.ImagePage(2, 0));
    EXPECT_FALSE(job.Device(2).Written(1, 0));
}

// A short image answer leaves the rest of the fetched page erased.
TEST(SamMS, AShortImageReadLeavesTheRestOfTheNextPageErased) {
    SchemeJob job(ThisPart());
    Started(job);
    job.PowerUp(Bad(2048, {}));
    EXPECT_TRUE(AllFF(SchemePage(job, 0, 1, 63), 0, 2272));
    std::vector<u8> image = SchemeJob::PatternImage(job.Geometry(), 2);
    image.resize(image.size() + 100, 0x00);  // 100 bytes of block 2
    job.SetImage(image);
    const std::vector<u8> page = SchemePage(job, 0, 1, 63, 0, 2);
    EXPECT_EQ(std::vector<u8>(page.begin(), page.begin() + 100), std::vector<u8>(100, 0x00));
    EXPECT_TRUE(AllFF(page, 100, 2272));
}

TEST(SamMS, AShortImageReadLeavesTheRestOfTheFirstPageErased) {
    SchemeJob tiny(ThisPart());
    tiny.SetImage(std::vector<u8>(10, 0x00));
    tiny.Build(kSamMS);
    tiny.PowerUp(Bad(2048, {}));
    const std::vector<u8> first = SchemePage(tiny, 0, 2007, 0);
    EXPECT_EQ(std::vector<u8>(first.begin(), first.begin() + 10), std::vector<u8>(10, 0x00));
    EXPECT_TRUE(AllFF(first, 10, 2272));
}

struct FailCase {
    const char* what;
    u32 top;        // blocks 2047 down to 2048 - top bad on DUT 2
    bool fails;
    u32 count;      // the count word (FFFF: table left erased)
    u32 table_block;
};

// The count includes each listed top block twice: at the top and as a listed block.
const FailCase kFails[] = {
    {"19 top blocks", 19, false, 38, 2028},
    {"20 top blocks", 20, true, 40, 2027},
    {"40 top blocks", 40, true, 0xFFFF, 2007},
};

class SamMSFail : public ::testing::TestWithParam<FailCase> {};

TEST_P(SamMSFail, TooManyBadBlocksFailTheSocket) {
    const FailCase& c = GetParam();
    SchemeJob job(ThisPart());
    Started(job);
    std::vector<u8> bad(2048, 0);
    for (u32 b = 2048 - c.top; b < 2048; ++b) bad[b] = 0x4;
    job.PowerUp(bad);
    if (c.fails) {
        EXPECT_EQ(LogLines(job, "Number"), std::vector<std::string>{"Number of bad blocks exceeds maximum on dut2"});
        EXPECT_EQ(Failures(job), (std::vector<Failure>{{0x4, 0, "value 1"}}));
    } else {
        EXPECT_TRUE(Failures(job).empty());
    }
    const std::vector<u8> page = TablePage(job, 2, 1);
    EXPECT_EQ(page[0] | page[1] << 8, static_cast<int>(c.count));
    EXPECT_EQ(Phys(job, 2007)[2], c.table_block);
    if (c.count == 0xFFFF) {
        EXPECT_TRUE(AllFF(page, 0, 2272));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SamMSFail, ::testing::ValuesIn(kFails), [](const auto& i) { return CaseName(i.param.what); });

TEST(SamMS, AStopAnswerEndsThePowerUp) {
    SchemeJob job(ThisPart());
    Started(job);
    job.host.AnswerMisCompares({0});
    std::vector<u8> bad(2048, 0);
    for (u32 b = 2028; b < 2048; ++b) bad[b] = 0x1;
    ExpectStopped(job, bad);
}

TEST(SamMS, ATableThatDoesNotFitItsPagesIsRefused) {
    SchemeGeometry g = ThisPart();
    g.pages_per_blk = 2;  // one table page: 1024 words for 2049
    SchemeJob job(g);
    HoldImage(job, 1);
    ExpectRefused(job, kSamMS, 553, "Bad pBFFI", "..\\BBMgr_SamMS");
}

TEST(SamMS, DestructorLines) {
    SchemeJob job(ThisPart());
    Started(job);
    EXPECT_EQ(DestructorLines(job), "BBMgr_SamMS: dtor\nBadBlockMgr: dtor\n");
}

}  // namespace
