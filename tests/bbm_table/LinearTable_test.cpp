// The linear table pages of 0x121, 0x123 and 0x130: bitmap from byte 0 on, signature in the
// spare area, a three-byte code per 512-byte chunk (none for 0x130); never read back.
#include <gtest/gtest.h>

#include "TableTest.h"
#include "support/SimEnv.h"

using namespace tbt;
using parttest::BadArray;
using testsupport::ExpectHostError;

namespace {

SchemeGeometry GeometryOf(u32 id, u8 bus = 8) {
    SchemeGeometry g;
    if (id == kMpc) {
        g.main_words = 512;
        g.spare_words = 16;
    }
    if (bus == 16) {
        // Sizes are counted in bus words, so halving them keeps the page at the same number of
        // bytes: (1024 + 112) * 2 is 2272 again.
        g.main_words /= 2;
        g.spare_words /= 2;
        g.bus_bits = 16;
    }
    return g;
}

struct LinearCase {
    const char* name;
    u32 id;
    u8 bus;
    u8 option8;
    u32 blk;
    std::vector<u32> bad;
    std::map<u32, std::vector<u8>> want;  // page bytes other than FFh
};

class LinearPage : public ::testing::TestWithParam<LinearCase> {};

TEST_P(LinearPage, OfEverySocket) {
    const LinearCase& c = GetParam();
    const SchemeGeometry g = GeometryOf(c.id, c.bus);
    SchemeJob job(g);
    Configure(job, DefaultParts());
    job.host.SetOptionFlag(8, c.option8);
    job.Build(c.id);
    // The same list goes to all four sockets, so a single expected page serves for each of them.
    job.PowerUp(BadArray(2048, {c.bad, c.bad, c.bad, c.bad}));
    const HandedPage p = PageOf(job, c.blk, 0);
    ASSERT_EQ(p.mode, BadBlockMgr::DATA_MODE_SET);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(p.socket[s], PageWith(g.PageBytes(), c.want)) << s;
}

// The signature without its trailing FFh bytes. At 523 it fills the last five bytes of a 528-byte
// page.
const std::vector<u8> kMain5 = {0x42, 0x62, 0x74, 0x30, 0x01};

// Two bits per block, cleared when bad: block 1 is bits 2-3 of byte 0, giving F3, and block 2047
// is bits 6-7 of byte 511, giving 3F. On a 16-bit bus 0x130 swaps with option 8 at zero: the
// signature at 2059..2063 starts on an odd byte, so 42 moves to 2058 and 62 74 30 01 becomes 74 62
// 01 30. The 0x121 row is swapped although option 8 is set.
INSTANTIATE_TEST_SUITE_P(
    Pages, LinearPage,
    ::testing::Values(
        LinearCase{"XilAllGood", kXil, 8, 0, 2047, {}, {{2056, kMainSig}}},
        LinearCase{"XilBlock1", kXil, 8, 0, 2047, {1}, {{0, {0xF3}}, {2056, kMainSig}, {2100, {0xFE, 0xEF, 0xFF}}}},
        LinearCase{"XilMirror", kXil, 8, 0, 2046, {1}, {{0, {0xF3}}, {2056, kMirrorSig}, {2100, {0xFE, 0xEF, 0xFF}}}},
        LinearCase{"XilSixteenBitSwapsBeforeTheCodes",
                   kXil,
                   16,
                   1,
                   2047,
                   {1},
                   {{1, {0xF3}}, {2056, {0x62, 0x42, 0x30, 0x74, 0xFF, 0x01, 0xFF}}, {2100, {0xFE, 0xEF, 0xFF}}}},
        LinearCase{"MpcBlock1", kMpc, 8, 0, 2047, {1}, {{0, {0xF3}}, {518, {0xFF, 0xFF, 0xF3}}, {523, kMain5}}},
        LinearCase{"MpcMirror", kMpc, 8, 0, 2046, {}, {{523, {0x31, 0x74, 0x62, 0x42, 0x01}}}},
        LinearCase{"BchBlock1Uncoded", kBch, 8, 0, 2047, {1, 2047}, {{0, {0xF3}}, {511, {0x3F}}, {2059, kMain5}}},
        LinearCase{"BchSixteenBitSwapsWithOption8Zero",
                   kBch,
                   16,
                   0,
                   2047,
                   {1},
                   {{1, {0xF3}}, {2058, {0x42}}, {2060, {0x74, 0x62, 0x01, 0x30}}}},
        LinearCase{"BchSixteenBitKeepsWithOption8Set", kBch, 16, 1, 2047, {1}, {{0, {0xF3}}, {2059, kMain5}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LinearTable, PostsThePageLineAndTheChunkCodes) {
    SchemeJob job;
    Configure(job, DefaultParts());
    job.Build(kXil);
    job.PowerUp(BadArray(2048, {{1}}));
    // Drops the lines of PowerUp, so that the list below holds what the page request alone posts.
    job.host.ClearEventLog();
    PageOf(job, 2047, 0);
    // One line per chunk of each socket's page; only DUT 0 lists block 1.
    std::vector<std::string> want = {"PageDataGet Blk:2047 P:0 S:2272 BBT-enabled? 0",
                                     "ecc-tbl0Check F3 FF FF FF   FE EF FF"};
    // A page has four chunks of 512 bytes. Socket 0 posts four lines that start with F3, its first
    // with a code other than FFh, and the other three sockets post 3 * 4 = 12 lines of FFh.
    for (int k = 0; k < 3; ++k) want.push_back("ecc-tbl0Check F3 FF FF FF   FF FF FF");
    for (int k = 0; k < 12; ++k) want.push_back("ecc-tbl0Check FF FF FF FF   FF FF FF");
    want.push_back("Added BB-TABLE in image.bin 2047 0 ff ff");
    EXPECT_EQ(job.host.EventLog(), want);
}

TEST(LinearTable, WithTheTableOffPostsThePageLineAndHandsTheImage) {
    for (u32 id : {kXil, kMpc, kBch}) {
        SchemeJob job(GeometryOf(id));
        // The 1 that turns the table off is also the number shown after "BBT-enabled?" in the page
        // line.
        Configure(job, {{0, 999, 990}, {1000, 2047, 1000}}, 1);
        job.Build(id);
        job.PowerUp(std::vector<u8>(2048, 0));
        job.host.ClearEventLog();
        const HandedPage p = PageOf(job, 2046, 0);
        EXPECT_EQ(p.mode, BadBlockMgr::DATA_MODE_GANG);
        EXPECT_EQ(p.socket[0], p.image);
        const std::string size = id == kMpc ? "528" : "2272";
        EXPECT_EQ(job.host.EventLog(),
                  std::vector<std::string>{"PageDataGet Blk:2046 P:0 S:" + size + " BBT-enabled? 1"});
    }
}

// They ask for the table style but decode nothing: the fallback always applies.
TEST(LinearTable, ReadNoTableBackAndPreProgramNothing) {
    for (u32 id : {kXil, kMpc, kBch}) {
        SCOPED_TRACE(id);
        {
            SchemeJob job(GeometryOf(id));
            // The last argument picks what happens when no table is found: with 2 the scheme falls
            // back to the default marks, with 1, further down, it stops with an error.
            Configure(job, DefaultParts(), 0, 2);
            BadBlockMgr& s = job.Build(id);
            EXPECT_EQ(s.BB_QueryStyle(), BadBlockMgr::BBMARK_TABLE);
            EXPECT_EQ(s.GetNumBlocksPreProg(), 0u);
            // A page with block 5 marked bad and the main signature at 512, as the i.MX layout has
            // it. Had it been decoded, block 5 would be in the result.
            const std::vector<u8> page = PageWith(GeometryOf(id).PageBytes(), {{1, {0xF3}}, {512, kMainSig}});
            for (int d = 0; d < 4; ++d) job.Device(d).Program(2044, 0, page.data(), static_cast<u32>(page.size()));
            job.PowerUp(BadArray(2048, {{7}}));
            // Block 7 comes from the marks given to PowerUp, and block 5 of the planted page is
            // absent.
            EXPECT_EQ(job.BadBlockArray(), BadArray(2048, {{7}}));
            EXPECT_TRUE(job.host.EventLogContains("Use BBMARK_DEFAULT BB mark style As error met\n"));
        }
        SchemeJob job(GeometryOf(id));
        Configure(job, DefaultParts(), 0, 1);
        job.Build(id);
        // The error comes out of PowerUp, not Build, so Build stays outside the guarded call.
        auto e = ExpectHostError([&] { job.PowerUp(std::vector<u8>(2048, 0)); });
        EXPECT_EQ(e.code, 553u);
        // One miscompare covers the four sockets together through the mask 0xF.
        ASSERT_EQ(job.host.MisCompares().size(), 1u);
        EXPECT_EQ(job.host.MisCompares()[0].op, AlgorithmTypes::DEV_OP_BBINFO);
        EXPECT_EQ(job.host.MisCompares()[0].dut_mask, 0xF);
    }
}

}  // namespace
