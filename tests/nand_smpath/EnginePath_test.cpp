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
