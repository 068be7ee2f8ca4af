// What the first Program of a job does before the image: marks of blocks the scheme
// declared bad, zeros or the mark pattern in bad blocks, pre-programmed blocks; and a
// per-socket page with a socket that gets nothing.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <set>
#include <vector>

#include "JobFixture.h"
#include "bbm/BBMgr_Skip.h"

using progtest::JobFixture;

namespace {

const u32 kImageBlocks = 8;

// "Skip Bad Blocks" with the preparation hooks a test turns on.
class PrepScheme : public BBMgr_Skip {
public:
    using BBMgr_Skip::BBMgr_Skip;
    int FillBadBlocksWithZeros() override { return fill; }
    int EraseBadBlockBeforeFillWithZeros() override { return erase_first; }
    u32 GetNumBlocksPreProg() override { return static_cast<u32>(pre_prog.size()); }
    int GetPreProgBlock(u32 index, u32* phys) override {
        BlockNumTranslate(pre_prog[index], phys);
        return static_cast<int>(pre_prog[index]);
    }
    int GetBlocksToMarkBad(int* num, u32** blocks, u8* markPage, int* markPageLen) override {
        if (mark[1].empty()) return 2;
        num[1] = static_cast<int>(mark[1].size());
        blocks[1] = mark[1].data();
        markPage[2048] = 0x00;
        *markPageLen = 2;
        return mark_result;
    }
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& w) override {
        BadBlockMgr::PageDataGet(blk, page, mode, data, w);
        if (blk == set_block && page == set_page) {
            mode = DATA_MODE_SET;
            data[1] = nullptr;
        }
    }

    int fill = 0;
    int erase_first = 0;
    std::vector<u32> pre_prog;
    std::vector<u32> mark[4];
    int mark_result = 0;  // with blocks to mark: 0 the first Program marks them, 1 it does not
    u32 set_block = ~0u, set_page = ~0u;
};

class PrepareJob : public JobFixture {
protected:
    void SetUp() override { Start(kImageBlocks, {{3}, {1, 2}, {}, {5}}); }
    void BeforePowerUp() override {
        scheme = UseScheme<PrepScheme>();
        m_setup(*scheme);
    }
    // The devices erased, with the test's scheme set up as it wants.
    bool Prepared(const std::function<void(PrepScheme&)>& setup) {
        m_setup = setup;
        return Erased();
    }
    std::vector<u8> Stored(int k, u32 block, u32 page) const { return job.gang.Dut(k).StoredPage(block * kPagesPerBlk + page); }
    static bool All(const std::vector<u8>& v, u8 value) {
        return std::all_of(v.begin(), v.end(), [value](u8 b) { return b == value; });
    }

    PrepScheme* scheme = nullptr;
    std::function<void(PrepScheme&)> m_setup;
};

TEST_F(PrepareJob, FillWithZerosErasesAndFillsABadBlockOnlyWhereItIsBad) {
    job.env.host.SetValue("Fill bad block with zero", 1);
    if (!Prepared([](PrepScheme& s) { s.erase_first = 1; })) return;
    // Block 3 is good on DUT 1 and holds data the job must not touch (its logical block
    // is not selected).
    job.env.host.Select(1, 1, false);
    job.FillPage(1, 3, 9, 0x55);
    ASSERT_EQ(ProgramImage(), 0);
    for (u32 p = 0; p < 2; ++p) {
        EXPECT_TRUE(All(Stored(0, 3, p), 0x00)) << "DUT 0 page " << p;
        EXPECT_TRUE(All(Stored(1, 1, p), 0x00)) << "DUT 1 page " << p;
        EXPECT_TRUE(All(Stored(3, 5, p), 0x00)) << "DUT 3 page " << p;
    }
    EXPECT_TRUE(job.PageErased(0, 3, 2));
    EXPECT_TRUE(All(Stored(1, 3, 9), 0x55));  // not erased: good on DUT 1
    EXPECT_TRUE(job.PageErased(2, 1, 0));     // bad on DUT 1 only: no zeros on DUT 2
    EXPECT_EQ(job.gang.ProtocolFaultCount(), 0u);
}

TEST_F(PrepareJob, MarkOnlySchemeWritesItsPatternIntoEveryPageOfBadBlocks) {
    if (!Prepared([](PrepScheme&) {})) return;
    job.env.host.SetValue("Bad block handling type", 88);
    ASSERT_EQ(ProgramImage(), 0);
    for (u32 p = 0; p < kPagesPerBlk; ++p) {
        std::vector<u8> page = Stored(0, 3, p);
        for (u32 at : {2053u, 2069u, 2085u, 2101u}) EXPECT_EQ(page[at], 0x00) << p << " " << at;
        u32 notErased = 0;
        for (u32 i = 0; i < kPageBytes; ++i) notErased += page[i] != 0xFF;
        EXPECT_EQ(notErased, p == 0 ? 5u : 4u) << "page " << p;  // page 0 keeps its factory mark
    }
    EXPECT_EQ(Stored(1, 3, 7), ImagePage(1, 7));  // good on DUT 1: the image, no pattern
    EXPECT_EQ(job.gang.ProtocolFaultCount(), 0u);
}

TEST_F(PrepareJob, PreProgrammedBlocksComeFirstLeaveTheSelectionAndReturnAtPowerUp) {
    // Initialize saw no pre-programmed blocks (no table); the count comes at Program.
    job.env.host.Select(1, 100, true);
    if (!Prepared([](PrepScheme& s) { s.pre_prog = {4, 100}; })) return;
    ASSERT_EQ(ProgramImage(), 0);
    EXPECT_FALSE(job.env.host.Selected(1, 4));
    EXPECT_TRUE(job.env.host.Selected(1, 100));  // beyond the image: FFh, still selected
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(Stored(k, PhysicalBlock(k, 4), 0), ImagePage(4, 0)) << k;
        EXPECT_EQ(Stored(k, PhysicalBlock(k, 4), 63), ImagePage(4, 63)) << k;
    }
    EXPECT_TRUE(job.env.host.EventLogContains("PreProgVeriBlocks() LogicBlock 4, ImageSize 0x" + [&] {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%X", static_cast<u32>(image.size()));
        return std::string(hex);
    }()));
    EXPECT_EQ(VerifyImage(), 0);
    EXPECT_TRUE(job.MisCompares().empty());
    EXPECT_EQ(job.gang.ProtocolFaultCount(), 0u);  // no page was programmed twice
    NANDSIM_OK(job.Run([&] { job.alg->PowerUp(); }));
    EXPECT_TRUE(job.env.host.Selected(1, 4));
}

// A pre-programmed block that fails with the host answering stop, or a stop request before
// it: the first Program ends with the failure's code before any image block is written.
struct PreProgFailCase {
    const char* name;
    int kind;  // 0 a page program fails, 1 a page miscompares, 2 a stop request
    int result;
};

class PreProgFailure : public PrepareJob, public ::testing::WithParamInterface<PreProgFailCase> {};

TEST_P(PreProgFailure, EndsTheFirstProgramWithItsCodeBeforeTheImage) {
    const PreProgFailCase& c = GetParam();
    if (!Prepared([](PrepScheme& s) { s.pre_prog = {4}; })) return;
    switch (c.kind) {
    case 0: job.gang.Dut(2).Faults().goes_bad_after[PhysicalBlock(2, 4)] = 10; break;
    case 1: job.gang.Dut(2).Faults().read_flips.push_back({Row(2, 4, 10), 100, 0x01}); break;
    default: job.env.host.RequestStop(true); break;
    }
    job.env.host.StopAtMisCompare(1);
    EXPECT_EQ(ProgramImage(), c.result);
    const std::vector<sim::MisCompareRecord> got = job.MisCompares();
    if (c.kind == 2) {
        EXPECT_TRUE(got.empty());
    } else {
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].op, c.kind == 0 ? AlgorithmTypes::DEV_OP_PROGRAM : AlgorithmTypes::DEV_OP_VERIFY);
        EXPECT_EQ(got[0].dut_mask, 0x4u);
        EXPECT_EQ(got[0].address, 4u << 12 | 10);
    }
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(job.gang.Dut(k).Main().IsErased(Row(k, 0, 0))) << "DUT " << k;
        // The stop request came before the block's first page.
        EXPECT_EQ(job.gang.Dut(k).Main().IsErased(Row(k, 4, 0)), c.kind == 2) << "DUT " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Failures, PreProgFailure,
                         ::testing::Values(PreProgFailCase{"ProgramFailure", 0, 6}, PreProgFailCase{"Miscompare", 1, 11},
                                           PreProgFailCase{"StopRequest", 2, 1}),
                         [](const ::testing::TestParamInfo<PreProgFailCase>& i) { return std::string(i.param.name); });

TEST_F(PrepareJob, NewBadBlocksAreMarkedOnceOnTheirSocket) {
    if (!Prepared([](PrepScheme& s) { s.mark[1] = {1, 9}; })) return;
    ASSERT_EQ(ProgramImage(), 0);
    for (u32 p = 0; p < 2; ++p) EXPECT_EQ(Stored(1, 9, p)[kMarkColumn], 0x00) << p;
    EXPECT_TRUE(job.PageErased(1, 9, 2));
    // Block 1 was bad on DUT 1 at power-up already: not written again.
    EXPECT_EQ(job.gang.Dut(1).Main().Programs(1 * kPagesPerBlk), 0u);
    EXPECT_TRUE(job.PageErased(0, 9, 0));
    EXPECT_EQ(job.gang.ProtocolFaultCount(), 0u);
}

TEST_F(PrepareJob, APerSocketPageWithoutDataForOneSocketLeavesItOut) {
    if (!Prepared([](PrepScheme& s) {
            s.set_block = 6;
            s.set_page = 2;
        }))
        return;
    ASSERT_EQ(ProgramImage(), 0);
    EXPECT_TRUE(job.PageErased(1, PhysicalBlock(1, 6), 2));
    EXPECT_EQ(Stored(1, PhysicalBlock(1, 6), 3), ImagePage(6, 3));  // back in the job for the next page
    for (int k : {0, 2, 3}) EXPECT_EQ(Stored(k, PhysicalBlock(k, 6), 2), ImagePage(6, 2)) << k;
    EXPECT_EQ(VerifyImage(), 0);
    EXPECT_TRUE(job.MisCompares().empty());
    EXPECT_EQ(job.gang.ProtocolFaultCount(), 0u);
}

// Power-down's second scan counts the scheme's blocks to mark where the devices cannot
// show them: always when the scheme said 1, after a Read of the job when it said 0 (a
// Program marks them then).
struct RescanCase {
    const char* name;
    int mark_result;
    bool program, read;
    bool inconsistent;
};

void PrintTo(const RescanCase& c, std::ostream* os) { *os << c.name; }

class Rescan : public PrepareJob, public ::testing::WithParamInterface<RescanCase> {};

TEST_P(Rescan, CountsTheSchemesBlocksAsTheRuleSays) {
    const RescanCase& c = GetParam();
    job.env.host.SetTakeFailedSocketsOut(false);
    if (!Prepared([&](PrepScheme& s) {
            s.mark[1] = {9};
            s.mark_result = c.mark_result;
        }))
        return;
    EXPECT_EQ(job.alg->m_PrimaryBadBlockInfo_p[9], 0x2);
    if (c.program) {
        ASSERT_EQ(ProgramImage(), 0);
    }
    std::vector<u8> back(image.size(), 0);
    if (c.read) {
        ImagePageInfo w = Window(back.data(), 0, kImageBlocks, static_cast<u32>(back.size()), 0);
        ASSERT_EQ(Op([&] { return job.alg->Read(w); }), 0);
    }
    EXPECT_EQ(Stored(1, 9, 0)[kMarkColumn], c.program && c.mark_result == 0 ? 0x00 : 0xFF);
    job.env.host.ClearMisCompares();
    NANDSIM_OK(job.Run([&] { job.alg->PowerDown(); }));
    if (c.inconsistent) {
        EXPECT_EQ(job.LogLines("Inconsistent"),
                  (std::vector<std::string>{"Inconsistent Bad Block Info: Block 9 was 0x2, now it's 0x0\n"}));
        EXPECT_EQ(job.MisCompares(), (std::vector<sim::MisCompareRecord>{{AlgorithmTypes::DEV_OP_READ, 0x2, 0, 0}}));
    } else {
        EXPECT_TRUE(job.LogLines("Inconsistent").empty());
        EXPECT_TRUE(job.MisCompares().empty());
    }
    if (!c.read || c.mark_result != 0) return;
    // A read counts for its own job only: the next one reads nothing.
    NANDSIM_OK(job.Run([&] { job.alg->PowerUp(); }));
    NANDSIM_OK(job.Run([&] { job.alg->PowerDown(); }));
    EXPECT_EQ(job.MisCompares(), (std::vector<sim::MisCompareRecord>{{AlgorithmTypes::DEV_OP_READ, 0x2, 0, 0}}));
}

INSTANTIATE_TEST_SUITE_P(Rules, Rescan,
                         ::testing::Values(RescanCase{"MarkedByTheProgram", 0, true, false, false},
                                           RescanCase{"AddedAfterARead", 0, false, true, false},
                                           RescanCase{"NeitherMarkedNorAdded", 0, false, false, true},
                                           RescanCase{"AlwaysAddedWhenNotMarked", 1, false, false, false},
                                           RescanCase{"NotMarkedByTheProgram", 1, true, false, false}),
                         [](const ::testing::TestParamInfo<RescanCase>& i) { return std::string(i.param.name); });

}  // namespace
