// "Verify After Programming" on the engine: the check made while programming and the
// separate verify after it. The separate verify is skipped only when every page of the
// program was checked while it was written; on-die ECC blocks and per-socket pages are not,
// and a host stop at a failing per-socket page ends the program like any other.
#include <string>

#include "PathJob.h"
#include "sim/os/DebugConsole.h"

namespace smpath {
namespace {

const char* const kSkipLine = "Verify After Programming - Skip separate Verify\n";

class VerifyAfterProgramming : public PathJobBase {
protected:
    void SetUp() override {
        StartOn(kEngine);
        job.env.host.SetValue("Verify After Programming", 1);
        job.env.host.SetOperation(10);
    }
    // Sixteen bits flipped in one 512-byte codeword: beyond what the on-die ECC corrects.
    void BadPage(int k, u32 l, u32 p) {
        for (u32 byte : {100u, 101u}) job.gang.Dut(k).Faults().read_flips.push_back({Row(k, l, p), byte, 0xFF});
    }
    bool Skipped() const { return sim::DebugConsole::Get().Contains(kSkipLine); }
};

TEST_F(VerifyAfterProgramming, EveryPageCheckedWhileProgrammingSkipsTheSeparateVerify) {
    if (!Erased()) return;
    ASSERT_EQ(ProgramOn(), 0);
    // Found afterwards only by a separate verify, which does not run: the pages were checked.
    FlipOnRead(2, 3, 33);
    EXPECT_EQ(VerifyOn(), 0);
    EXPECT_TRUE(Skipped());
    EXPECT_TRUE(job.MisCompares().empty());
    for (int k = 0; k < 4; ++k) ExpectImageOnly(k);
    ExpectNoFaults();
}

TEST_F(VerifyAfterProgramming, TheCheckWhileProgrammingCatchesABadPage) {
    if (!Erased()) return;
    FlipOnRead(2, 3, 33);
    job.env.host.StopAtMisCompare(1);
    EXPECT_EQ(ProgramOn(), 6);
    ASSERT_EQ(job.MisCompares().size(), 1u);
    EXPECT_EQ(job.MisCompares()[0].op, AlgorithmTypes::DEV_OP_PROGRAM);
    EXPECT_EQ(job.MisCompares()[0].dut_mask, 0x4);
    EXPECT_EQ(job.MisCompares()[0].address, 3u << 12 | 33);
    ExpectNoFaults();
}

TEST_F(VerifyAfterProgramming, OnDieEccPassesGoodSocketsAndTheSeparateVerifyStillCatchesABadPage) {
    job.env.host.SetValue("Hardware ECC", 1);
    if (!Erased()) return;
    ASSERT_EQ(ProgramOn(), 0);
    EXPECT_TRUE(job.MisCompares().empty());
    for (int s = 1; s <= 4; ++s) EXPECT_EQ(job.env.host.SocketState(s), 1) << s;
    ASSERT_EQ(VerifyOn(), 0);
    EXPECT_FALSE(Skipped());

    BadPage(1, 2, 17);
    job.env.host.StopAtMisCompare(1);
    EXPECT_EQ(VerifyOn(), 11);
    ASSERT_EQ(job.MisCompares().size(), 1u);
    EXPECT_EQ(job.MisCompares()[0].op, AlgorithmTypes::DEV_OP_VERIFY);
    EXPECT_EQ(job.MisCompares()[0].dut_mask, 0x2);
    EXPECT_EQ(job.MisCompares()[0].address, 2u << 12 | 17);
    ExpectNoFaults();
}

// One page per socket, DUT 0 left out of it.
using OneDutOutScheme = SetPageScheme<0x1>;

class PerSocketPage : public VerifyAfterProgramming {
protected:
    void BeforePowerUp() override { UseScheme<OneDutOutScheme>(); }
};

TEST_F(PerSocketPage, APageWrittenByTheProcessorKeepsTheSeparateVerify) {
    if (!Erased()) return;
    ASSERT_EQ(ProgramOn(), 0);
    FlipOnRead(2, 3, 33);
    job.env.host.StopAtMisCompare(1);
    EXPECT_EQ(VerifyOn(), 11);
    EXPECT_FALSE(Skipped());
    ASSERT_EQ(job.MisCompares().size(), 1u);
    EXPECT_EQ(job.MisCompares()[0].address, 3u << 12 | 33);
    ExpectNoFaults();
}

struct StopCase {
    PathCase path;
    bool verifyAfter;
};

class PerSocketStop : public PathJobBase, public ::testing::WithParamInterface<StopCase> {
protected:
    void SetUp() override {
        StartOn(GetParam().path);
        if (GetParam().verifyAfter) job.env.host.SetValue("Verify After Programming", 1);
    }
    void BeforePowerUp() override { UseScheme<OneDutOutScheme>(); }
};

TEST_P(PerSocketStop, AStopAtAFailingPerSocketPageEndsTheProgramWithItsFailure) {
    if (!Erased()) return;
    const u32 b = OneDutOutScheme::kBlock, p = OneDutOutScheme::kPage;
    job.gang.Dut(3).Faults().goes_bad_after[PhysicalBlock(3, b)] = p;
    job.env.host.StopAtMisCompare(1);
    EXPECT_EQ(ProgramOn(), 6);
    const std::vector<sim::MisCompareRecord> expected = {{AlgorithmTypes::DEV_OP_PROGRAM, 0x8, b << 12 | p, 0xC0}};
    EXPECT_EQ(job.MisCompares(), expected);
    // No later page of the window was written, on any socket.
    for (int k = 0; k < 4; ++k) {
        for (u32 q = p + 1; q < kPagesPerBlk; ++q) ASSERT_TRUE(job.gang.Dut(k).Main().IsErased(Row(k, b, q))) << k << " " << q;
        for (u32 l = b + 1; l < kImageBlocks; ++l) ASSERT_TRUE(job.gang.Dut(k).Main().IsErased(Row(k, l, 0))) << k << " " << l;
    }
    // DUT 0 had no data for the page and was not written there.
    EXPECT_TRUE(job.gang.Dut(0).Main().IsErased(Row(0, b, p)));
    ExpectNoFaults();
}

TEST_P(PerSocketStop, AStopAtAMiscomparingPerSocketPageEndsTheVerifyWithItsFailure) {
    if (!Erased()) return;
    ASSERT_EQ(ProgramOn(), 0);
    const u32 b = OneDutOutScheme::kBlock, p = OneDutOutScheme::kPage;
    FlipOnRead(3, b, p);
    FlipOnRead(2, b, p + 2);  // found only if the verify went on
    job.env.host.StopAtMisCompare(1);
    job.env.host.SetOperation(AlgorithmTypes::DEV_OP_VERIFY);
    EXPECT_EQ(VerifyOn(), 11);
    ASSERT_EQ(job.MisCompares().size(), 1u);
    EXPECT_EQ(job.MisCompares()[0].op, AlgorithmTypes::DEV_OP_VERIFY);
    EXPECT_EQ(job.MisCompares()[0].dut_mask, 0x8);
    // A per-socket compare reports the first differing byte.
    EXPECT_EQ(job.MisCompares()[0].address, (b << 12 | p) + 100);
    ExpectNoFaults();
}

INSTANTIATE_TEST_SUITE_P(Paths, PerSocketStop,
                         ::testing::Values(StopCase{kStandard, false}, StopCase{kEngine, false},
                                           StopCase{kEngine, true}),
                         [](const ::testing::TestParamInfo<StopCase>& i) {
                             return std::string(i.param.path.name) + (i.param.verifyAfter ? "VerifyAfterProgramming" : "");
                         });

}  // namespace
}  // namespace smpath
