// "None_IgnoreBB": identity placement; a block bad on a socket gets no data there.
#include <gtest/gtest.h>

#include "tests/bbm_skip/SkipTestUtil.h"

using namespace skiptest;
using testsupport::ExpectHostError;

namespace {

const u32 kIgnoreBB = 0x111;
using DATA_MODE_E = BadBlockMgr::DATA_MODE_E;

struct PageAnswer {
    DATA_MODE_E mode;
    u8* data[4];
};

PageAnswer PageOf(SchemeJob& job, std::vector<u8>& image, u32 blk, u32 page) {
    ImagePageInfo w{};
    w.beg_data_p = image.data();
    w.end_data_p = image.data() + image.size() - 1;
    w.num_blks = job.Geometry().img_blocks;
    PageAnswer a{BadBlockMgr::DATA_MODE_GANG, {nullptr, nullptr, nullptr, nullptr}};
    job.Scheme().PageDataGet(blk, page, a.mode, a.data, w);
    return a;
}

struct DropCase {
    const char* name;
    u32 blk;
    u8 bad_mask;
    u8 dropped;  // DUTs that get no data for the block
};

class IgnoreBBPage : public ::testing::TestWithParam<DropCase> {};

TEST_P(IgnoreBBPage, GivesNoDataToTheSocketsWhereTheBlockIsBad) {
    const DropCase& c = GetParam();
    SchemeGeometry g = Tiny(32, 8, 4, 2);
    SchemeJob job(g);
    job.Build(kIgnoreBB);
    job.PowerUp(Bad(32, {{c.blk, c.bad_mask}}));
    std::vector<u8> image = SchemeJob::PatternImage(g, g.img_blocks);
    u8* const page = image.data() + static_cast<size_t>(c.blk) * g.BlockBytes();
    sim::DebugConsole::Get().Clear();
    for (u32 p = 0; p < g.pages_per_blk; ++p) {
        const PageAnswer a = PageOf(job, image, c.blk, p);
        EXPECT_EQ(a.mode, c.dropped ? BadBlockMgr::DATA_MODE_SET : BadBlockMgr::DATA_MODE_GANG);
        for (int k = 0; k < 4; ++k) {
            if (c.dropped & (1u << k))
                EXPECT_EQ(a.data[k], nullptr) << "DUT " << k;
            else
                EXPECT_EQ(a.data[k], page + p * g.PageBytes()) << "DUT " << k;
        }
    }
    // One line per dropped socket and block, at page 0.
    for (int k = 0; k < 4; ++k) {
        char line[40];
        std::snprintf(line, sizeof line, "   Drop Block %u, Skt %d\n", c.blk, 4 - k);
        EXPECT_EQ(Count(Console(), line), (c.dropped & (1u << k)) ? 1 : 0);
    }
    EXPECT_EQ(job.Translate(c.blk), (std::vector<u32>{c.dropped & 1 ? 0 : c.blk, c.dropped & 2 ? 0 : c.blk,
                                                        c.dropped & 4 ? 0 : c.blk, c.dropped & 8 ? 0 : c.blk}));
    EXPECT_TRUE(Failures(job).empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, IgnoreBBPage,
                         ::testing::Values(DropCase{"OneSocket", 5, 0x4, 0x4}, DropCase{"AllSockets", 5, 0xF, 0xF},
                                           DropCase{"BlockZero", 0, 0x6, 0x0}, DropCase{"Good", 3, 0x0, 0x0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IgnoreBB, BlocksTheListCannotHoldAreProgrammedAndNothingFails) {
    SchemeGeometry g = Tiny(32, 8, 2, 2);
    SchemeJob job(g);
    job.Build(kIgnoreBB);
    job.PowerUp(Bad(32, {{0, 0x1}, {1, 0x1}, {2, 0x1}, {3, 0x1}, {4, 0x1}}));  // the list holds 3
    EXPECT_TRUE(Failures(job).empty());
    EXPECT_TRUE(job.host.EventLogContains("Skt4 bad blocks= < 5> found(only  3 listed)"));
    ASSERT_EQ(job.Program(), 0);
    EXPECT_EQ(job.Device(0).WrittenBlocks(), (std::vector<u32>{0, 3, 4, 5, 6, 7}));
    EXPECT_EQ(job.Device(1).WrittenBlocks(), (std::vector<u32>{0, 1, 2, 3, 4, 5, 6, 7}));
}

// Four sockets with bad blocks: each socket holds the image at the identity places but for
// its bad blocks, and a read from it leaves those out rather than reading block 0 there.
TEST(IgnoreBB, AJobOnFourSocketsProgramsVerifiesAndReadsAroundEachSocketsBadBlocks) {
    SchemeGeometry g = Tiny(64, 16, 8, 2);
    SchemeJob job(g);
    job.Build(kIgnoreBB);
    const std::vector<u8> bad = Bad(64, {{0, 0x8}, {2, 0x1}, {5, 0x4}, {6, 0x6}, {9, 0xF}, {15, 0x2}});
    job.PowerUp(bad);
    ASSERT_EQ(job.Program(), 0);
    EXPECT_TRUE(job.Verify().empty());
    for (int k = 0; k < 4; ++k) {
        const std::vector<u8> read = job.Read(k);
        for (u32 b = 0; b < g.img_blocks; ++b) {
            const bool dropped = b != 0 && (bad[b] & (1u << k));
            EXPECT_EQ(job.Device(k).Written(b, 0), !dropped) << "DUT " << k << " block " << b;
            const auto first = read.begin() + static_cast<long>(b * g.BlockBytes());
            const std::vector<u8> got(first, first + g.BlockBytes());
            const auto img = job.Image().begin() + static_cast<long>(b * g.BlockBytes());
            if (dropped)
                EXPECT_EQ(got, std::vector<u8>(g.BlockBytes(), 0)) << "DUT " << k << " block " << b << " is not read";
            else
                EXPECT_TRUE(std::equal(got.begin(), got.end(), img)) << "DUT " << k << " block " << b;
        }
    }
    EXPECT_TRUE(Failures(job).empty());
}

TEST(IgnoreBB, AReadPastTheDeviceIsRefused) {
    SchemeGeometry g = Tiny(16, 20, 2);
    SchemeJob job(g);
    BadBlockMgr& s = job.Build(kIgnoreBB);
    EXPECT_EQ(s.NumBlocksProgGet(), 16u);
    EXPECT_EQ(s.NumBlocksReadGet(), 20u);
    job.PowerUp(Bad(16, {}));
    auto e = ExpectHostError([&] { job.Read(0); });
    EXPECT_EQ(e.code, 40u);
}

TEST(IgnoreBB, NoHostMemoryForTheMapsStopsTheSetUp) {
    SchemeJob job(Tiny(16, 4, 2));
    job.host.FailAllocationsFrom(3);
    auto e = ExpectHostError([&] { job.Build(kIgnoreBB); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, "Not enough memory for the block maps");
}

TEST(IgnoreBB, TheMarkMovesOnLargePagesWhenAsked) {
    struct Case {
        u32 main_words, setting, offset;  // offset ~0u: refused
    };
    for (Case c : {Case{2048, 1, 48}, Case{2048, 0, 0}, Case{512, 1, ~0u}}) {
        SchemeGeometry g = Tiny(16, 4, 2);
        g.main_words = c.main_words;
        SchemeJob job(g);
        job.host.SetValue("Bad Block Marker Offset", c.setting);
        if (c.offset == ~0u) {
            auto e = ExpectHostError([&] { job.Build(kIgnoreBB); });
            EXPECT_EQ(e.code, 553u);
            EXPECT_EQ(e.text, "Invalid setting for \"BB Marker Offset\"");
        } else {
            EXPECT_EQ(job.Build(kIgnoreBB).GetBadBlockMarkOffset(), c.offset);
        }
    }
}

}  // namespace
