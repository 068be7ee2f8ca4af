// The engine's own rules: "Verify Level" thins the engine verify and blank check only, a
// program with "Verify After Programming" is still verified on its own, and a per-socket
// page between engine pages has its status read and honours a stop.
#include <algorithm>
#include <string>

#include "PathJob.h"
#include "bbm/BBMgr_Skip.h"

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

TEST_F(EngineJob, AProgramWithVerifyAfterProgrammingIsStillVerified) {
    job.env.host.SetValue("Verify After Programming", 1);
    job.env.host.SetOperation(10);
    if (!Erased()) return;
    ASSERT_EQ(ProgramOn(), 0);
    FlipOnRead(2, 3, 33);
    job.env.host.StopAtMisCompare(1);
    EXPECT_EQ(VerifyOn(), 11);
    ASSERT_EQ(job.MisCompares().size(), 1u);
    EXPECT_EQ(job.MisCompares()[0].address, 3u << 12 | 33);
    ExpectNoFaults();
}

// "Skip Bad Blocks" with one page handed out per socket.
class SetPageScheme : public BBMgr_Skip {
public:
    using BBMgr_Skip::BBMgr_Skip;
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& w) override {
        BBMgr_Skip::PageDataGet(blk, page, mode, data, w);
        if (blk != kBlock || page != kPage || data[0] == nullptr) return;
        mode = DATA_MODE_SET;
        for (int k = 1; k < 4; ++k) data[k] = data[0];
    }
    static constexpr u32 kBlock = 1, kPage = 3;
};

class EngineSetPage : public EngineJob {
protected:
    void BeforePowerUp() override { UseScheme<SetPageScheme>(); }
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
    job.gang.Dut(3).Faults().goes_bad_after[PhysicalBlock(3, SetPageScheme::kBlock)] = SetPageScheme::kPage;
    job.env.host.StopAtMisCompare(1);
    EXPECT_EQ(ProgramOn(), 6);
    const std::vector<sim::MisCompareRecord> expected = {
        {AlgorithmTypes::DEV_OP_PROGRAM, 0x8, SetPageScheme::kBlock << 12 | SetPageScheme::kPage, 0xC0}};
    EXPECT_EQ(job.MisCompares(), expected);
    // Nothing after the failing page was written.
    EXPECT_TRUE(job.gang.Dut(0).Main().IsErased(Row(0, SetPageScheme::kBlock, SetPageScheme::kPage + 1)));
    ExpectNoFaults();
}

}  // namespace
}  // namespace smpath
