// None, Skip and Qualcomm through a whole job.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/os/DebugConsole.h"
#include "support/SimEnv.h"
#include "support/bbm/SchemeJob.h"
#include "bbm/BBMgr_Skip.h"

using bbmtest::SchemeGeometry;
using bbmtest::SchemeJob;
using testsupport::ExpectHostError;

namespace {

const u32 kNone = 0x0, kSkip = 0x1, kQualcomm = 0x6;

SchemeGeometry SmallPart() {
    SchemeGeometry g;
    g.dev_blocks = 32;
    g.img_blocks = 6;
    g.pages_per_blk = 4;
    g.blk_bad_max = 4;
    g.main_words = 64;
    g.spare_words = 8;
    return g;
}

std::vector<u32> Phys(SchemeJob& job, u32 logical) { return job.Translate(logical); }

// ---- Skip and Qualcomm place the image on each socket's good blocks

class SkipPlacement : public ::testing::TestWithParam<u32> {};

TEST_P(SkipPlacement, EachSocketGetsTheImageOnItsGoodBlocksByteForByte) {
    SchemeGeometry g = SmallPart();
    SchemeJob job(g);
    job.Build(GetParam());
    std::vector<u8> bad(g.dev_blocks, 0);
    bad[1] = 0x1;         // DUT 0: block 1
    bad[2] = 0x4;         // DUT 2: blocks 2 and 3
    bad[3] = 0x4;
    // DUT 0 now has blocks 1 and 5 bad, so its six image blocks go to 0, 2, 3, 4, 6 and 7. No
    // socket has more than two bad blocks, which is below the limit of 4, and block 0 is good, so
    // the checks at power-up pass.
    bad[5] = 0x8 | 0x1;   // DUT 3 and DUT 0: block 5
    job.PowerUp(bad);
    EXPECT_TRUE(job.host.CallsOf("MisCompare").empty());
    ASSERT_EQ(job.Program(), 0);

    const std::vector<std::vector<u32>> expect = {
        {0, 2, 3, 4, 6, 7},  // DUT 0
        {0, 1, 2, 3, 4, 5},  // DUT 1
        {0, 1, 4, 5, 6, 7},  // DUT 2
        {0, 1, 2, 3, 4, 6},  // DUT 3
    };
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(job.Device(k).WrittenBlocks(), expect[static_cast<size_t>(k)]) << "DUT " << k;
        for (u32 b = 0; b < g.img_blocks; ++b)
            for (u32 p = 0; p < g.pages_per_blk; ++p) {
                EXPECT_EQ(job.Device(k).Page(expect[static_cast<size_t>(k)][b], p), job.ImagePage(b, p)) << "DUT " << k << " block " << b;
                // A count of 1 shows that the page was written once; a second pass with the same
                // data would leave the content compared above unchanged.
                EXPECT_EQ(job.Device(k).ProgramCount(expect[static_cast<size_t>(k)][b], p), 1);
            }
    }
    EXPECT_TRUE(job.Verify().empty());
    // DUT 2 has its image spread over blocks 0, 1 and 4 to 7, so the read has to translate block
    // numbers in the same way as programming did.
    EXPECT_EQ(job.Read(2), job.Image());
    EXPECT_EQ(job.BlankCheck(), 0xF);  // the programmed blocks are not blank
    job.Erase();
    // BlankCheck returns the mask of sockets found not blank, so 0 after the erase means that the
    // four devices are empty.
    EXPECT_EQ(job.BlankCheck(), 0);
    job.PowerDown();
}

INSTANTIATE_TEST_SUITE_P(SkipAndQualcomm, SkipPlacement, ::testing::Values(kSkip, kQualcomm),
                         [](const auto& info) { return info.param == kSkip ? std::string("Skip") : std::string("Qualcomm"); });

TEST(Skip, CoversTheImageBlocksThatFitBesideTheMostBadBlocks) {
    struct Case {
        u32 dev, img, bad_max, prog;
    };
    // The scheme covers the smaller of the image and dev - bad_max. Here 2048 - 40 = 2008, so an
    // image of 2008 blocks just fits and one of 2009 is cut to 2008.
    for (Case c : {Case{2048, 2048, 40, 2008}, Case{2048, 100, 40, 100}, Case{2048, 2008, 40, 2008}, Case{2048, 2009, 40, 2008}}) {
        SchemeGeometry g;
        g.dev_blocks = c.dev;
        g.img_blocks = c.img;
        g.blk_bad_max = c.bad_max;
        SchemeJob job(g);
        BadBlockMgr& s = job.Build(kSkip);
        EXPECT_EQ(s.NumBlocksProgGet(), c.prog) << c.img;
        EXPECT_EQ(s.NumBlocksReadGet(), c.prog) << c.img;
    }
}

TEST(Skip, BlockZeroMovesOnlyOnTheSocketWhereBlocksZeroAndOneAreBad) {
    SchemeJob job;
    BadBlockMgr& s = job.Build(kSkip);
    s.NewDevicesNotify();
    // Direct reports bypass the power-up and with it the check that fails a bad block 0. On DUT 2,
    // logical 0 moves on to block 1, which is bad too, and ends at 2.
    s.ReportBadBlock(0x4, 0);
    s.ReportBadBlock(0x4, 1);
    EXPECT_EQ(Phys(job, 0), (std::vector<u32>{0, 0, 2, 0}));
}

TEST(Skip, PastTheDeviceOnAnInactiveSocketRaisesFortyOnlyInTheSkipScheme) {
    SchemeGeometry g;
    g.dev_blocks = 16;
    g.img_blocks = 12;
    g.blk_bad_max = 4;
    SchemeJob job(g);
    BadBlockMgr& s = job.Build(kSkip);
    job.SetActiveDuts(0x7);  // DUT 3 out of the job
    s.NewDevicesNotify();
    // Five bad blocks from 11 to 15 push logical 11 on DUT 3 to 16, one past the last block of the
    // 16-block device.
    for (u32 b = 11; b < 16; ++b) s.ReportBadBlock(0x8, b);

    u32 phys[4] = {11, 11, 11, 11};
    s.BlockNumTranslate_Skip(11, phys, 0);  // only active sockets are checked
    EXPECT_EQ(phys[3], 16u);
    EXPECT_EQ(phys[0], 11u);
    // The scheme's own translation checks the results whatever the active mask, so DUT 3 raises
    // error 40 here although it is out of the job.
    auto e = ExpectHostError([&] { s.BlockNumTranslate(11, phys); });
    EXPECT_EQ(e.code, 40u);
    EXPECT_FALSE(e.has_text);

    job.SetActiveDuts(0xF);
    auto e2 = ExpectHostError([&] { s.BlockNumTranslate_Skip(11, phys, 0); });
    EXPECT_EQ(e2.code, 40u);
}

TEST(Skip, TheThreeArgumentTranslationStartsCountingAtStart) {
    SchemeJob job;
    auto& s = static_cast<BBMgr_Skip&>(job.Build(kSkip));
    s.NewDevicesNotify();
    for (u32 b : {3u, 6u, 7u}) s.ReportBadBlock(0x1, b);
    u32 phys[4] = {};
    s.BlockNumTranslate(5, phys, 4);
    EXPECT_EQ(phys[0], 5u);
    s.BlockNumTranslate(5, phys, 0);
    EXPECT_EQ(phys[0], 8u);
}

// ---- None

TEST(None, MapsEveryBlockToItselfAndAcceptsAnyBadBlocks) {
    SchemeGeometry g = SmallPart();
    // 32 bad blocks go far beyond this limit of 1 and block 0 is among them, yet no socket fails:
    // the checks seen with the skip scheme do not stop this one.
    g.blk_bad_max = 1;
    SchemeJob job(g);
    BadBlockMgr& s = job.Build(kNone);
    EXPECT_EQ(s.NumBlocksProgGet(), 6u);
    EXPECT_EQ(s.NumBlocksReadGet(), 6u);
    std::vector<u8> bad(g.dev_blocks, 0xF);  // every block bad everywhere, block 0 too
    job.PowerUp(bad);
    EXPECT_TRUE(job.host.CallsOf("MisCompare").empty());
    ASSERT_EQ(job.Program(), 0);
    for (u32 b = 0; b < g.img_blocks; ++b) EXPECT_EQ(Phys(job, b), (std::vector<u32>{b, b, b, b}));
    for (int k = 0; k < 4; ++k) EXPECT_EQ(job.Device(k).Page(5, 3), job.ImagePage(5, 3));

}

TEST(None, ProgramsNoMoreBlocksThanTheDeviceHasButReadsTheWholeImage) {
    SchemeGeometry g = SmallPart();
    g.dev_blocks = 4;
    SchemeJob job(g);
    // With 4 device blocks and 6 image blocks the two counts differ: programming stops at the
    // device's end, while reading follows the image.
    BadBlockMgr& s = job.Build(kNone);
    EXPECT_EQ(s.NumBlocksProgGet(), 4u);
    EXPECT_EQ(s.NumBlocksReadGet(), 6u);
}

TEST(None, MarkerOffsetOneMovesTheMarkOnLargePagesOnly) {
    struct Case {
        u32 main_words, setting;
        bool set;
        u32 offset;  // ~0u: error
    };
    // Setting 1 gives offset 48 at 2048 main words and is refused at 4096; settings 2 and 0 give
    // offset 0. The set flag tells a setting left out from one given as 0.
    for (Case c : {Case{2048, 1, true, 48}, Case{2048, 2, true, 0}, Case{2048, 0, false, 0}, Case{4096, 0, true, 0},
                   Case{4096, 1, true, ~0u}}) {
        SchemeGeometry g;
        g.main_words = c.main_words;
        SchemeJob job(g);
        if (c.set) job.host.SetValue("Bad Block Marker Offset", c.setting);
        if (c.offset != ~0u) {
            EXPECT_EQ(job.Build(kNone).GetBadBlockMarkOffset(), c.offset) << c.main_words << " " << c.setting;
            continue;
        }
        // The failing constructor gives its pool block back; only the base destructor runs.
        auto e = ExpectHostError([&] { job.Build(kNone); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.text, "Invalid setting for \"BB Marker Offset\"");
        EXPECT_EQ(LM_Phapi::AlignedBufCount(), 0);
        EXPECT_TRUE(sim::DebugConsole::Get().Contains("BadBlockMgr: dtor\n"));
        EXPECT_FALSE(sim::DebugConsole::Get().Contains("BBMgr_None: dtor\n"));
    }
}

// ---- the harness's own algorithm steps

TEST(Harness, InactiveSocketsGetNoDataAndSchemeBlocksToMarkAreAdded) {
    SchemeGeometry g = SmallPart();
    SchemeJob job(g);
    job.Build(kSkip);
    // Mask 0x5 leaves DUTs 0 and 2 in the job; DUT 0 gets 6 * 4 = 24 pages, DUTs 1 and 3 none.
    job.SetActiveDuts(0x5);
    job.PowerUp(std::vector<u8>(g.dev_blocks, 0));
    job.Program();
    EXPECT_EQ(job.Device(1).PagesWritten(), 0u);
    EXPECT_EQ(job.Device(3).PagesWritten(), 0u);
    EXPECT_EQ(job.Device(0).PagesWritten(), g.img_blocks * g.pages_per_blk);
    EXPECT_EQ(job.Read(), job.Image());  // read from the lowest active socket
}

TEST(Harness, APowerDownScanThatDiffersFailsTheSocket) {
    SchemeGeometry g = SmallPart();
    SchemeJob job(g);
    job.Build(kSkip);
    std::vector<u8> bad(g.dev_blocks, 0);
    job.PowerUp(bad);
    // Block 9 turns bad on DUT 1 between the two scans. The power-down compares its marks with
    // those of the power-up, logs the old and the new mask and fails that socket alone.
    bad[9] = 0x2;
    job.PowerDown(&bad);
    EXPECT_TRUE(job.host.EventLogContains("Inconsistent Bad Block Info: Block 9 was 0x0, now it's 0x2\n"));
    ASSERT_EQ(job.host.MisCompares().size(), 1u);
    EXPECT_EQ(job.host.MisCompares()[0].dut_mask, 0x2);
}

}  // namespace
