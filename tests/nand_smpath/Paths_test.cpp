// The same job on the standard, engine and streaming paths: the same device contents, and
// the same failing socket, operation, block and page for program failures and verify bit
// flips. The engine and streaming results come one page late and still carry their own
// page. Only the value reported with a program failure differs: the status compare value
// (C0h) on the processor and engine paths, 0 on the streaming path.
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "PathJob.h"
#include "bbm/BBMgr_Skip.h"

namespace smpath {
namespace {

std::string PathName(const ::testing::TestParamInfo<PathCase>& i) { return i.param.name; }

class PathJob : public PathJobBase, public ::testing::WithParamInterface<PathCase> {
protected:
    void SetUp() override { StartOn(GetParam()); }
};

TEST_P(PathJob, TheImageLandsOnTheGoodBlocksAndNothingElse) {
    if (!Erased()) return;
    ASSERT_EQ(BlankCheckOn(), 0);
    ASSERT_EQ(ProgramOn(), 0);
    ASSERT_EQ(VerifyOn(), 0);
    for (int k = 0; k < 4; ++k) ExpectImageOnly(k);
    EXPECT_TRUE(job.MisCompares().empty());
    ExpectNoFaults();
}

TEST_P(PathJob, ProgramFailuresNameTheirSocketAndTheirOwnPage) {
    struct Case {
        int dut;
        u32 block, page;
    };
    // A page in the middle of a block, and the window's very last page (no later page
    // fetches its result: the pass's end does).
    const Case cases[] = {{2, 1, 10}, {1, kImageBlocks - 1, kPagesPerBlk - 1}};
    if (!Erased()) return;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "DUT " << c.dut << " block " << c.block << " page " << c.page);
        job.env.host.ClearMisCompares();
        job.gang.Dut(c.dut).Faults().goes_bad_after[PhysicalBlock(c.dut, c.block)] = c.page;
        ASSERT_EQ(ProgramOn(), 0);
        const u16 value = GetParam().path == Path::Stream ? 0 : 0xC0;
        const std::vector<sim::MisCompareRecord> expected = {
            {AlgorithmTypes::DEV_OP_PROGRAM, static_cast<u8>(1u << c.dut), c.block << 12 | c.page, value}};
        EXPECT_EQ(job.MisCompares(), expected);
        job.gang.Dut(c.dut).Faults().goes_bad_after.clear();
        ASSERT_EQ(Op([&] { return job.alg->Erase(); }), 0);
    }
    ExpectNoFaults();
}

TEST_P(PathJob, VerifyBitFlipsNameTheirSocketAndTheirOwnPage) {
    if (!Erased()) return;
    ASSERT_EQ(ProgramOn(), 0);
    FlipOnRead(1, 2, 7);
    FlipOnRead(3, 3, kPagesPerBlk - 1);
    job.env.host.ClearMisCompares();
    EXPECT_EQ(VerifyOn(), 0);
    const std::vector<sim::MisCompareRecord> got = job.MisCompares();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].op, AlgorithmTypes::DEV_OP_VERIFY);
    EXPECT_EQ(got[0].dut_mask, 0x2u);
    EXPECT_EQ(got[0].address, 2u << 12 | 7);
    EXPECT_EQ(got[1].op, AlgorithmTypes::DEV_OP_VERIFY);
    EXPECT_EQ(got[1].dut_mask, 0x8u);
    EXPECT_EQ(got[1].address, 3u << 12 | (kPagesPerBlk - 1));
    ExpectNoFaults();
}

TEST_P(PathJob, AStopAtAVerifyFailureEndsThePassWithEleven) {
    if (!Erased()) return;
    ASSERT_EQ(ProgramOn(), 0);
    FlipOnRead(0, 1, 5);
    FlipOnRead(2, 2, 0);
    job.env.host.StopAtMisCompare(1);
    EXPECT_EQ(VerifyOn(), 11);
    ASSERT_EQ(job.MisCompares().size(), 1u);
    EXPECT_EQ(job.MisCompares()[0].address, 1u << 12 | 5);
    ExpectNoFaults();
}

INSTANTIATE_TEST_SUITE_P(Paths, PathJob, ::testing::Values(kStandard, kEngine, kStream), PathName);

// A stop request that the host answers at the top of logical block 1: the operation ends with
// 1 and block 1 is left as it was. The engine passes ask once more as they open.
enum class StopOp { BlankCheck, Program, Verify };

class StopRequest : public PathJobBase, public ::testing::WithParamInterface<std::tuple<PathCase, StopOp>> {
protected:
    void SetUp() override { StartOn(std::get<0>(GetParam())); }
    void StopAtBlockOne() {
        const long open = std::get<0>(GetParam()).path == Path::Engine ? 1 : 0;
        job.env.host.StopAtSysEvtChk(job.env.host.SysEvtChkCalls() + open + 2);
    }
};

std::string StopName(const ::testing::TestParamInfo<StopRequest::ParamType>& i) {
    static const char* const ops[] = {"BlankCheck", "Program", "Verify"};
    return std::string(std::get<0>(i.param).name) + ops[static_cast<int>(std::get<1>(i.param))];
}

TEST_P(StopRequest, AtTheSecondBlockEndsTheOperationWithOne) {
    if (!Erased()) return;
    const bool standard = std::get<0>(GetParam()).path == Path::Standard;
    switch (std::get<1>(GetParam())) {
    case StopOp::BlankCheck: {
        DirtyByte(0, 0, 3, 10);
        DirtyByte(1, 1, 3, 10);  // found only if the check went on
        StopAtBlockOne();
        EXPECT_EQ(BlankCheckOn(), 1);
        EXPECT_EQ(job.MisCompares(), (std::vector<sim::MisCompareRecord>{
                                         {AlgorithmTypes::DEV_OP_BLANKCHECK, 0x1, 3u + (standard ? 10 : 0), 0xFFFF}}));
        break;
    }
    case StopOp::Program:
        StopAtBlockOne();
        EXPECT_EQ(ProgramOn(), 1);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(DevicePage(k, 0, kPagesPerBlk - 1), ImagePage(0, kPagesPerBlk - 1)) << "DUT " << k;
            for (u32 p = 0; p < kPagesPerBlk; ++p)
                ASSERT_TRUE(job.gang.Dut(k).Main().IsErased(Row(k, 1, p))) << "DUT " << k << " page " << p;
        }
        EXPECT_TRUE(job.MisCompares().empty());
        break;
    case StopOp::Verify: {
        ASSERT_EQ(ProgramOn(), 0);
        FlipOnRead(0, 0, 5);
        FlipOnRead(1, 1, 5);  // found only if the verify went on
        StopAtBlockOne();
        EXPECT_EQ(VerifyOn(), 1);
        const std::vector<sim::MisCompareRecord> got = job.MisCompares();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].op, AlgorithmTypes::DEV_OP_VERIFY);
        EXPECT_EQ(got[0].dut_mask, 0x1u);
        EXPECT_EQ(got[0].address, 5u);
        break;
    }
    }
    ExpectNoFaults();
}

INSTANTIATE_TEST_SUITE_P(Paths, StopRequest,
                         ::testing::Combine(::testing::Values(kStandard, kEngine),
                                            ::testing::Values(StopOp::BlankCheck, StopOp::Program, StopOp::Verify)),
                         StopName);

class StandardRead : public PathJobBase {
protected:
    void SetUp() override { StartOn(kStandard); }
};

TEST_F(StandardRead, AStopRequestAtTheSecondBlockEndsTheReadWithOneAndLeavesItsWindow) {
    if (!Erased()) return;
    ASSERT_EQ(ProgramOn(), 0);
    ReadSocketSelect(0);
    std::vector<u8> out(image.size(), 0x00);
    ImagePageInfo w = Window(out.data(), 0, kImageBlocks, static_cast<u32>(out.size()), 0);
    job.env.host.StopAtSysEvtChk(job.env.host.SysEvtChkCalls() + 2);
    EXPECT_EQ(Op([&] { return job.alg->Read(w); }), 1);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + kBlockBytes, image.begin()));
    EXPECT_TRUE(std::all_of(out.begin() + kBlockBytes, out.end(), [](u8 v) { return v == 0x00; }));
    ExpectNoFaults();
}

// A per-socket page compared on the processor against "Error bits allowed in one page" = 1:
// a DUT over the limit fails at the byte where it went over; one within it passes.
class SetPageBudget : public PathJobBase {
protected:
    using Scheme = SetPageScheme<0x0>;
    void SetUp() override {
        StartOn(kStandard);
        job.env.host.SetValue("Error bits allowed in one page", 1);
    }
    void BeforePowerUp() override { UseScheme<Scheme>(); }
};

TEST_F(SetPageBudget, ADutOverThePageLimitFailsAtTheByteWhereItWentOver) {
    if (!Erased()) return;
    ASSERT_EQ(ProgramOn(), 0);
    FlipOnRead(2, Scheme::kBlock, Scheme::kPage, 100);
    FlipOnRead(2, Scheme::kBlock, Scheme::kPage, 200);
    FlipOnRead(3, Scheme::kBlock, Scheme::kPage, 300);
    job.env.host.StopAtMisCompare(1);
    EXPECT_EQ(VerifyOn(), 11);
    EXPECT_EQ(job.MisCompares(), (std::vector<sim::MisCompareRecord>{
                                     {AlgorithmTypes::DEV_OP_VERIFY, 0x4, (1u << 12 | 3) + 200, 0}}));
    EXPECT_EQ(job.LogLines("Dut#"),
              (std::vector<std::string>{"Dut#2 found ErrorBits#2 till byte#200 (in one page), block=#1, page =#3\n"}));
    EXPECT_EQ(job.LogLines("Verify blk"),
              (std::vector<std::string>{"Verify blk 1 page 3 - fail Skt2 (2 bit-errors) - PageErrorBitsAllowed 1\n"}));
    ExpectNoFaults();
}

// There is no streaming blank check: the streaming FPGA blank-checks with its engine.
class BlankCheckPath : public PathJobBase, public ::testing::WithParamInterface<PathCase> {
protected:
    void SetUp() override { StartOn(GetParam()); }
};

TEST_P(BlankCheckPath, ADirtyByteIsFoundWithItsPageAndOnTheProcessorPathItsIndex) {
    if (!Erased()) return;
    DirtyByte(2, 3, 9, 77);
    job.env.host.StopAtMisCompare(1);
    EXPECT_EQ(BlankCheckOn(), 3);
    // The engine's address has no byte index.
    const u32 index = GetParam().path == Path::Standard ? 77 : 0;
    const std::vector<sim::MisCompareRecord> expected = {
        {AlgorithmTypes::DEV_OP_BLANKCHECK, 0x4, (3u << 12 | 9) + index, 0xFFFF}};
    EXPECT_EQ(job.MisCompares(), expected);
    ExpectNoFaults();
}

INSTANTIATE_TEST_SUITE_P(Paths, BlankCheckPath, ::testing::Values(kStandard, kEngine), PathName);

// "Skip Bad Blocks" asking for per-socket blank checks: logical block 1 has no data for
// DUT 2, block 2 none for any socket.
class SocketBlankScheme : public BBMgr_Skip {
public:
    using BBMgr_Skip::BBMgr_Skip;
    int BBMDisturbBlankCheck() override { return 1; }
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& w) override {
        asked.push_back({blk, page, w.first_blk, w.num_blks, w.beg_data_offset, w.image_pos,
                         static_cast<u64>(w.end_data_p - w.beg_data_p)});
        BBMgr_Skip::PageDataGet(blk, page, mode, data, w);
        if (blk == 1) {
            mode = DATA_MODE_SET;
            for (int k = 1; k < 4; ++k) data[k] = data[0];
            data[2] = nullptr;
        } else if (blk == 2) {
            data[0] = nullptr;
        }
    }
    struct Ask {
        u32 blk, page, first_blk, num_blks;
        u64 offset, image_pos, span;
        bool operator==(const Ask& o) const {
            return blk == o.blk && page == o.page && first_blk == o.first_blk && num_blks == o.num_blks &&
                   offset == o.offset && image_pos == o.image_pos && span == o.span;
        }
    };
    std::vector<Ask> asked;
};

class SocketDataBlankCheck : public BlankCheckPath {
protected:
    void BeforePowerUp() override { scheme = UseScheme<SocketBlankScheme>(); }
    SocketBlankScheme* scheme = nullptr;
};

TEST_P(SocketDataBlankCheck, ChecksABlockOnlyOnTheSocketsThatGetDataInIt) {
    job.env.host.SetTakeFailedSocketsOut(false);
    if (!Erased()) return;
    DirtyByte(2, 1, 4, 10);  // DUT 2 gets nothing in logical block 1
    DirtyByte(0, 1, 4, 10);
    for (int k = 0; k < 4; ++k) DirtyByte(k, 2, 6, 20);  // nobody gets anything in block 2
    DirtyByte(3, 3, 8, 30);
    scheme->asked.clear();
    EXPECT_EQ(BlankCheckOn(), 0);  // the host went on
    const u32 index = GetParam().path == Path::Standard ? 1 : 0;
    const std::vector<sim::MisCompareRecord> expected = {
        {AlgorithmTypes::DEV_OP_BLANKCHECK, 0x1, (1u << 12 | 4) + 10 * index, 0xFFFF},
        {AlgorithmTypes::DEV_OP_BLANKCHECK, 0x8, (3u << 12 | 8) + 30 * index, 0xFFFF}};
    EXPECT_EQ(job.MisCompares(), expected);
    // Page 0 of each selected block, asked through a window of that block alone.
    std::vector<SocketBlankScheme::Ask> asks;
    for (u32 b = 0; b < kImageBlocks; ++b) asks.push_back({b, 0, b, 1, u64(b) * 64 * 2272, ~0ull, 64 * 2272});
    EXPECT_EQ(scheme->asked, asks);
    for (int socket = 1; socket <= 4; ++socket) EXPECT_EQ(job.env.host.SocketState(socket), 1) << socket;
    ExpectNoFaults();
}

TEST_P(SocketDataBlankCheck, AStopAtAPartOfTheSocketsEndsTheCheck) {
    if (!Erased()) return;
    DirtyByte(0, 1, 9, 77);
    DirtyByte(1, 3, 0, 5);  // found only if the check went on
    job.env.host.StopAtMisCompare(1);
    EXPECT_EQ(BlankCheckOn(), 3);
    const u32 index = GetParam().path == Path::Standard ? 77 : 0;
    const std::vector<sim::MisCompareRecord> expected = {
        {AlgorithmTypes::DEV_OP_BLANKCHECK, 0x1, (1u << 12 | 9) + index, 0xFFFF}};
    EXPECT_EQ(job.MisCompares(), expected);
    ExpectNoFaults();
}

INSTANTIATE_TEST_SUITE_P(Paths, SocketDataBlankCheck, ::testing::Values(kStandard, kEngine), PathName);

}  // namespace
}  // namespace smpath

namespace smpath {
namespace {

// A page read on the processor path that outlasts its ready polls on DUT 1: the busy wait
// reports it, and a stop ends the operation with its failure code.
struct TimeOutCase {
    const char* name;
    int op;  // 0 blank check, 1 verify, 2 read
    bool stop;
    int result;
};

class ReadTimeOut : public PathJobBase, public ::testing::WithParamInterface<TimeOutCase> {
protected:
    void SetUp() override { StartOn(kStandard); }
};

TEST_P(ReadTimeOut, IsReportedWithItsPageAndAStopEndsTheOperationWithItsFailure) {
    const TimeOutCase& c = GetParam();
    if (!Erased()) return;
    if (c.op != 0) {
        ASSERT_EQ(ProgramOn(), 0);
    }
    // The first page read is logical block 2's page 0 (the read's window starts there).
    job.env.host.SelectRange(1, 0, 2, false);
    job.gang.Dut(1).Faults().busy_factor = 100;
    if (c.stop) job.env.host.StopAtMisCompare(1);
    int result = -1;
    std::vector<u8> out(2 * kBlockBytes, 0);
    switch (c.op) {
    case 0: result = BlankCheckOn(); break;
    case 1: result = VerifyOn(); break;
    default: {
        ReadSocketSelect(0);
        ImagePageInfo w = Window(out.data(), 2, kImageBlocks - 2, 2 * kBlockBytes, 2 * kBlockBytes);
        result = Op([&] { return job.alg->Read(w); });
    }
    }
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(job.MisCompares(), (std::vector<sim::MisCompareRecord>{{AlgorithmTypes::DEV_OP_READ, 0x2, 2u << 12, 0}}));
}

INSTANTIATE_TEST_SUITE_P(Ops, ReadTimeOut,
                         ::testing::Values(TimeOutCase{"BlankCheckGoOn", 0, false, 0}, TimeOutCase{"BlankCheckStop", 0, true, 3},
                                           TimeOutCase{"VerifyGoOn", 1, false, 0}, TimeOutCase{"VerifyStop", 1, true, 11},
                                           TimeOutCase{"ReadGoOn", 2, false, 0}, TimeOutCase{"ReadStop", 2, true, 12}),
                         [](const ::testing::TestParamInfo<TimeOutCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace smpath
