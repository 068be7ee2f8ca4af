// The MLC skip family: placement of "Skip Bad Blocks" with pages left unprogrammed.
#include <gtest/gtest.h>

#include <set>

#include "tests/bbm_skip/SkipTestUtil.h"

using namespace skiptest;

namespace {

const u32 kOpProgram = 3, kOpVerify = 5;

struct FixedDrops {
    u32 id;
    u32 pages_per_blk;
    std::set<u32> dropped;  // pages of logical block 0 never programmed
};

class MlcBlockZero : public ::testing::TestWithParam<FixedDrops> {};

TEST_P(MlcBlockZero, LeavesItsPagesOfLogicalBlockZeroUnprogrammedOnEverySocket) {
    const FixedDrops& c = GetParam();
    SchemeGeometry g = Tiny(32, 3, 4, c.pages_per_blk);
    SchemeJob job(g);
    job.host.SetOperation(kOpProgram);
    job.Build(c.id);
    job.PowerUp(Bad(g.dev_blocks, {{1, 0x4}}));  // DUT 2: logical block 1 moves to block 2
    ASSERT_EQ(job.Program(), 0);

    for (int k = 0; k < 4; ++k) {
        const u32 blk1 = k == 2 ? 2 : 1;
        for (u32 p = 0; p < g.pages_per_blk; ++p) {
            EXPECT_EQ(job.Device(k).Written(0, p), c.dropped.count(p) == 0) << "DUT " << k << " page " << p;
            EXPECT_EQ(job.Device(k).Page(blk1, p), job.ImagePage(1, p)) << "logical block 1 keeps every page";
        }
    }
    job.host.SetOperation(kOpVerify);
    EXPECT_TRUE(job.Verify().empty()) << "the dropped pages are not verified";

    // Reads never skip: a dropped page reads back whatever the device holds there.
    const std::vector<u8> marker(g.PageBytes(), 0x5A);
    const u32 page = *c.dropped.begin();
    job.Device(0).Program(0, page, marker.data(), g.PageBytes());
    const std::vector<u8> read = job.Read(0);
    const size_t off = static_cast<size_t>(page) * g.PageBytes();
    EXPECT_EQ(std::vector<u8>(read.begin() + static_cast<long>(off), read.begin() + static_cast<long>(off + g.PageBytes())), marker);
    EXPECT_EQ(job.host.CallsOf("MisCompare").size(), 0u);
}

const std::set<u32> kMlcDrops = {2, 3, 4, 5, 126, 127};
const std::set<u32> kMlc245Drops = {4, 5, 6, 7, 8, 9, 126, 127};

INSTANTIATE_TEST_SUITE_P(Ids, MlcBlockZero,
                         ::testing::Values(FixedDrops{0x62, 128, kMlcDrops}, FixedDrops{0x8a, 128, kMlc245Drops},
                                           FixedDrops{0xb0, 128, kMlc245Drops}, FixedDrops{0xba, 128, kMlc245Drops},
                                           // 64 pages per block: only pages 4-9 exist to be dropped
                                           FixedDrops{0x8a, 64, {4, 5, 6, 7, 8, 9}}),
                         [](const auto& info) { return IdName(info.param.id) + "_" + std::to_string(info.param.pages_per_blk) + "pages"; });

TEST(MlcFamily, CoversTheBlocksOfSkipBadBlocks) {
    for (u32 id : {0x62u, 0x8au, 0xb0u, 0xbau, 0x8bu}) {
        SchemeJob job(Tiny(2048, 2048, 40));
        BadBlockMgr& s = job.Build(id);
        EXPECT_EQ(s.NumBlocksProgGet(), 2008u) << IdName(id);
        EXPECT_EQ(s.NumBlocksReadGet(), 2008u) << IdName(id);
        // Past the device on any socket, active or not, is an error.
        job.SetActiveDuts(0x7);
        s.NewDevicesNotify();
        for (u32 b = 2000; b <= 2040; ++b) s.ReportBadBlock(0x8, b);
        auto e = testsupport::ExpectHostError([&] { job.Translate(2007); });
        EXPECT_EQ(e.code, 40u) << IdName(id);
    }
}

// ---- MLC3: blank pages are dropped while programming

struct BlankCase {
    const char* name;
    u32 op;
    int ff_except;  // -1: the page is all FFh; else the index of its one other byte
    bool programmed;
};

class Mlc3BlankPage : public ::testing::TestWithParam<BlankCase> {};

TEST_P(Mlc3BlankPage, IsLeftOutOnlyWhenProgrammingAWhollyBlankPage) {
    const BlankCase& c = GetParam();
    SchemeGeometry g = Tiny(16, 2, 2, 4);
    SchemeJob job(g);
    std::vector<u8> image = SchemeJob::PatternImage(g, g.img_blocks);
    u8* page = image.data() + (1 * g.pages_per_blk + 2) * g.PageBytes();  // logical block 1, page 2
    std::fill(page, page + g.PageBytes(), 0xFF);
    if (c.ff_except >= 0) page[c.ff_except] = 0xFE;
    job.SetImage(image);
    job.host.SetOperation(c.op);
    job.Build(0x8b);
    job.PowerUp(Bad(g.dev_blocks, {}));
    sim::DebugConsole::Get().Clear();
    job.Program();

    for (int k = 0; k < 4; ++k) EXPECT_EQ(job.Device(k).Written(1, 2), c.programmed) << "DUT " << k;
    EXPECT_EQ(Count(Console(), "Page Skip on Blk = 1, Page = 2\n"), c.programmed ? 0 : 1);
    EXPECT_EQ(Count(Console(), "Page Skip on"), c.programmed ? 0 : 1);
    for (u32 p : {0u, 1u, 3u}) EXPECT_TRUE(job.Device(0).Written(1, p));
    EXPECT_TRUE(job.Device(0).Written(0, 2)) << "block 0 has no fixed drops";
}

INSTANTIATE_TEST_SUITE_P(Cases, Mlc3BlankPage,
                         ::testing::Values(BlankCase{"BlankWhileProgramming", kOpProgram, -1, false},
                                           BlankCase{"OneByteNotFFhFirst", kOpProgram, 0, true},
                                           BlankCase{"OneByteNotFFhLast", kOpProgram, 19, true},
                                           BlankCase{"BlankInAnotherOperation", kOpVerify, -1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// On a 16-bit bus the page is twice main + spare bytes: a byte in its second half counts.
TEST(Mlc3, OnASixteenBitBusTheWholePageMustBeBlank) {
    SchemeGeometry g = Tiny(16, 2, 2, 4);
    g.bus_bits = 16;
    for (bool blank : {true, false}) {
        SchemeJob job(g);
        std::vector<u8> image = SchemeJob::PatternImage(g, g.img_blocks);
        u8* page = image.data() + (1 * g.pages_per_blk + 2) * g.PageBytes();  // logical block 1, page 2
        std::fill(page, page + g.PageBytes(), 0xFF);
        if (!blank) page[g.PageBytes() - 1] = 0xFE;
        job.SetImage(image);
        job.host.SetOperation(kOpProgram);
        job.Build(0x8b);
        job.PowerUp(Bad(g.dev_blocks, {}));
        job.Program();
        EXPECT_EQ(job.Device(0).Written(1, 2), !blank);
        EXPECT_EQ(job.Device(0).Page(1, 2), job.ImagePage(1, 2));
    }
}

TEST(Mlc3, VerifyComparesABlankPageLikeAnyOther) {
    SchemeGeometry g = Tiny(16, 2, 2, 4);
    SchemeJob job(g);
    std::vector<u8> image = SchemeJob::PatternImage(g, g.img_blocks);
    std::fill(image.begin() + 2 * g.PageBytes(), image.begin() + 3 * g.PageBytes(), 0xFF);  // block 0, page 2
    job.SetImage(image);
    job.host.SetOperation(kOpProgram);
    job.Build(0x8b);
    job.PowerUp(Bad(g.dev_blocks, {}));
    job.Program();
    EXPECT_FALSE(job.Device(3).Written(0, 2));

    const u8 zero = 0;
    job.Device(3).Program(0, 2, &zero, 1);  // the blank page is not blank on DUT 3
    job.host.SetOperation(kOpVerify);
    const auto mismatches = job.Verify();
    ASSERT_EQ(mismatches.size(), 1u);
    EXPECT_EQ(mismatches[0].dut, 3);
    EXPECT_EQ(mismatches[0].blk, 0u);
    EXPECT_EQ(mismatches[0].page, 2u);
}

}  // namespace
