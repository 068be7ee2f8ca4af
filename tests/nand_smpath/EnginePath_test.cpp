// The engine's own rules: "Verify Level" thins the engine verify and blank check only, and a
// per-socket page between engine pages has its status read and honours a stop. The separate
// verify after "Verify After Programming": CheckedWhileProgramming_test.cpp.
#include <algorithm>
#include <string>

#include "PathJob.h"

namespace smpath {
namespace {

struct LevelCase {
    PathCase path;
    std::vector<u32> flipped;  // pages of block 1 with a bit flipped on read, DUT 0 first
    std::vector<u32> found;    // the pages the verify reports
};

class VerifyLevel : public PathJobBase, public ::testing::WithParamInterface<LevelCase> {
protected:
    void SetUp() override {
        StartOn(GetParam().path);
        job.env.host.SetValue("Verify Level", 25);
    }
};

TEST_P(VerifyLevel, OnlyTheEngineChecksTheFirstQuarterOfEachBlock) {
    if (!Erased()) return;
    ASSERT_EQ(ProgramOn(), 0);
    // Each on a DUT of its own: a failed socket leaves the job.
    int k = 0;
    for (u32 p : GetParam().flipped) FlipOnRead(k++, 1, p);
    job.env.host.ClearMisCompares();
    EXPECT_EQ(VerifyOn(), 0);
    std::vector<u32> found;
    for (const sim::MisCompareRecord& m : job.MisCompares()) found.push_back(m.address);
    std::vector<u32> expected;
    for (u32 p : GetParam().found) expected.push_back(1u << 12 | p);
    EXPECT_EQ(found, expected);
    ExpectNoFaults();
}

INSTANTIATE_TEST_SUITE_P(Paths, VerifyLevel,
                         ::testing::Values(LevelCase{kEngine, {15, 16, 40}, {15}},
                                           LevelCase{kStandard, {15, 40}, {15, 40}},
                                           LevelCase{kStream, {15, 40}, {15, 40}}),
                         [](const ::testing::TestParamInfo<LevelCase>& i) { return std::string(i.param.path.name); });

class EngineJob : public PathJobBase {
protected:
    void SetUp() override { StartOn(kEngine); }
};

TEST_F(EngineJob, VerifyLevelTwentyFiveBlankChecksPagesZeroToFifteen) {
    job.env.host.SetValue("Verify Level", 25);
    if (!Erased()) return;
    DirtyByte(1, 2, 15, 3);
    DirtyByte(1, 2, 16, 3);
    EXPECT_EQ(BlankCheckOn(), 0);
    const std::vector<sim::MisCompareRecord> expected = {{AlgorithmTypes::DEV_OP_BLANKCHECK, 0x2, 2u << 12 | 15, 0xFFFF}};
    EXPECT_EQ(job.MisCompares(), expected);
    ExpectNoFaults();
}

// "Error bits allowed per sector" judges each 528-byte sector of a page on its own: two
// flipped bits within the page limit still fail the DUT that has both in one sector.
TEST_F(EngineJob, ASectorOverItsBitErrorBudgetFailsItsDutWithinThePageLimit) {
    job.env.host.SetValue("Error bits allowed in one page", 8);
    job.env.host.SetValue("Error bits allowed per sector", 1);
    if (!Erased()) return;
    ASSERT_EQ(ProgramOn(), 0);
    FlipOnRead(1, 2, 7, 100);
    FlipOnRead(1, 2, 7, 101);  // DUT 1: both in sector 0
    FlipOnRead(3, 2, 7, 100);
    FlipOnRead(3, 2, 7, 700);  // DUT 3: one in sector 0, one in sector 1
    job.env.host.ClearMisCompares();
    EXPECT_EQ(VerifyOn(), 0);  // the host went on
    const std::vector<sim::MisCompareRecord> got = job.MisCompares();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].op, AlgorithmTypes::DEV_OP_VERIFY);
    EXPECT_EQ(got[0].dut_mask, 0x2u);
    EXPECT_EQ(got[0].address, 2u << 12 | 7);
    EXPECT_EQ(job.LogLines("Verify blk"),
              (std::vector<std::string>{"Verify blk 2 page 7 sector 0 - fail Skt3 (2 bit-errors)- ErrBitsAllowedPerSector 1\n"}));
    ExpectNoFaults();
}

using AllDutsSetPage = SetPageScheme<0x0>;

class EngineSetPage : public EngineJob {
protected:
    void BeforePowerUp() override { UseScheme<AllDutsSetPage>(); }
};

TEST_F(EngineSetPage, APerSocketPageIsWrittenAmongEnginePages) {
    if (!Erased()) return;
    ASSERT_EQ(ProgramOn(), 0);
    ASSERT_EQ(VerifyOn(), 0);
    for (int k = 0; k < 4; ++k) ExpectImageOnly(k);
    EXPECT_TRUE(job.MisCompares().empty());
    ExpectNoFaults();
}

TEST_F(EngineSetPage, ItsFailingStatusIsReportedAndAStopEndsTheProgram) {
    if (!Erased()) return;
    job.gang.Dut(3).Faults().goes_bad_after[PhysicalBlock(3, AllDutsSetPage::kBlock)] = AllDutsSetPage::kPage;
    job.env.host.StopAtMisCompare(1);
    EXPECT_EQ(ProgramOn(), 6);
    const std::vector<sim::MisCompareRecord> expected = {
        {AlgorithmTypes::DEV_OP_PROGRAM, 0x8, AllDutsSetPage::kBlock << 12 | AllDutsSetPage::kPage, 0xC0}};
    EXPECT_EQ(job.MisCompares(), expected);
    // Nothing after the failing page was written.
    EXPECT_TRUE(job.gang.Dut(0).Main().IsErased(Row(0, AllDutsSetPage::kBlock, AllDutsSetPage::kPage + 1)));
    ExpectNoFaults();
}

}  // namespace
}  // namespace smpath
