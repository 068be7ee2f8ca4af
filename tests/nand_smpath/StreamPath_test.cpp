// The streaming pass's ring and stream bookkeeping: a counted pass moves the whole window
// through the ring whatever ends its device work, a repeated pass from the same start is
// not counted, and a pass can start in the ring's second half.
#include <optional>
#include <string>
#include <vector>

#include "PathJob.h"
#include "sim/os/DebugConsole.h"

namespace smpath {
namespace {

const u32 kMsCount0 = 0xFA800228, kMsCount1 = 0xFA800240;

class StreamJob : public PathJobBase {
protected:
    void SetUp() override { StartOn(kStream); }
    // Where the pass leaves the host's stream: the window less the controller's lead.
    static u64 StreamEnd() { return static_cast<u64>(kImageBlocks) * kBlockBytes - 8192; }
    void ExpectDrained() {
        const sim::ImageStream::Call last = job.env.host.stream.Calls().back();
        EXPECT_EQ(last.mode, 2);
        EXPECT_EQ(last.state, 1u);
        EXPECT_EQ(last.position, StreamEnd());
        EXPECT_EQ(job.env.host.stream.Position(), 512 * job.env.fpga.MassStorage().SectorsLoaded());
        // Every page went through with its byte count.
        EXPECT_EQ(job.env.fpga.MsReg(kMsCount0), kPageBytes);
        EXPECT_EQ(job.env.fpga.MsReg(kMsCount1), kPageBytes);
    }
    bool BlockErased(int k, u32 l) {
        for (u32 p = 0; p < kPagesPerBlk; ++p)
            if (!job.gang.Dut(k).Main().IsErased(Row(k, l, p))) return false;
        return true;
    }
};

TEST_F(StreamJob, ACountedPassStoppedAtABlockStillDrainsTheWindow) {
    if (!Erased()) return;
    // Calls: the opening, then one per block: stop at the top of block 2.
    job.env.host.StopAtSysEvtChk(job.env.host.SysEvtChkCalls() + 4);
    EXPECT_EQ(ProgramOn(), 1);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(DevicePage(k, 1, kPagesPerBlk - 1), ImagePage(1, kPagesPerBlk - 1)) << "DUT " << k;
        EXPECT_TRUE(BlockErased(k, 2)) << "DUT " << k;
        EXPECT_TRUE(BlockErased(k, 3)) << "DUT " << k;
    }
    EXPECT_TRUE(sim::DebugConsole::Get().Contains("StdNand::Program_TS() blk 2 to 3 - Calc CRC\n"));
    ExpectDrained();
    ExpectNoFaults();
}

TEST_F(StreamJob, ARefusedFailureEndsTheDeviceWorkAndTheCountedPassDrainsFromInsideTheBlock) {
    if (!Erased()) return;
    job.gang.Dut(2).Faults().goes_bad_after[PhysicalBlock(2, 1)] = 10;
    job.env.host.StopAtMisCompare(1);
    EXPECT_EQ(ProgramOn(), 6);
    ASSERT_EQ(job.MisCompares().size(), 1u);
    EXPECT_EQ(job.MisCompares()[0].address, 1u << 12 | 10);
    // Page 10's result came while page 11 was prepared: nothing later was written.
    EXPECT_EQ(DevicePage(0, 1, 10), ImagePage(1, 10));
    EXPECT_TRUE(job.gang.Dut(0).Main().IsErased(Row(0, 1, 11)));
    EXPECT_TRUE(BlockErased(0, 2));
    ExpectDrained();

    // The verify from the same start is not counted: it ends at the first refused failure.
    job.env.host.ClearMisCompares();
    sim::DebugConsole::Get().Clear();
    FlipOnRead(1, 0, 5);
    EXPECT_EQ(VerifyOn(), 11);
    ASSERT_EQ(job.MisCompares().size(), 1u);
    EXPECT_EQ(job.MisCompares()[0].address, 0u << 12 | 5);
    EXPECT_FALSE(sim::DebugConsole::Get().Contains("Calc CRC"));
    ExpectNoFaults();
}

// A block left out of the selection still passes through the ring: the next block gets its
// own pages, not the left-out block's.
TEST_F(StreamJob, ABlockLeftOutOfTheSelectionIsDrainedAndTheNextGetsItsOwnPages) {
    if (!Erased()) return;
    job.env.host.Select(1, 1, false);
    ASSERT_EQ(ProgramOn(), 0);
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(BlockErased(k, 1)) << "DUT " << k;
        for (u32 l : {0u, 2u, 3u})
            for (u32 p : {0u, kPagesPerBlk - 1})
                EXPECT_EQ(DevicePage(k, l, p), ImagePage(l, p)) << "DUT " << k << " block " << l << " page " << p;
    }
    EXPECT_TRUE(job.MisCompares().empty());
    ExpectDrained();
    ExpectNoFaults();
}

TEST_F(StreamJob, APassStartsInTheRingsSecondHalfWhenThePreloadWentThere) {
    if (!Erased()) return;
    job.env.fpga.MassStorage().SetCurrentHalf(1);
    ASSERT_EQ(ProgramOn(), 0);
    ASSERT_EQ(VerifyOn(), 0);
    for (int k = 0; k < 4; ++k) ExpectImageOnly(k);
    EXPECT_TRUE(job.MisCompares().empty());
    ExpectNoFaults();
}

// A scheme whose page 3 of logical block 1 is not the stream's page: its own gang buffer, or
// per-socket pages that the stream cannot feed. The pass refuses it before that page goes to
// any device.
class OwnGangPageScheme : public BBMgr_Skip {
public:
    using BBMgr_Skip::BBMgr_Skip;
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& w) override {
        BBMgr_Skip::PageDataGet(blk, page, mode, data, w);
        if (blk == 1 && page == 3 && data[0] != nullptr) data[0] = own.data();
    }
    std::vector<u8> own = std::vector<u8>(2272, 0x5A);
};

struct StreamRefusalCase {
    const char* name;
    bool perSocket;
    u32 code;
    const char* text;
};

class StreamRefusal : public PathJobBase, public ::testing::WithParamInterface<StreamRefusalCase> {
protected:
    void SetUp() override { StartOn(kStream); }
    void BeforePowerUp() override {
        if (GetParam().perSocket)
            UseScheme<SetPageScheme<0x0>>();
        else
            UseScheme<OwnGangPageScheme>();
    }
};

TEST_P(StreamRefusal, ASchemePageTheStreamCannotFeedRaisesBeforeItIsWritten) {
    const StreamRefusalCase& c = GetParam();
    if (!Erased()) return;
    ImagePageInfo w = PathWindow();
    std::optional<sim::HostError> e = job.Run([&] { job.alg->Program(w); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->code, c.code);
    EXPECT_EQ(e->text, c.text);
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(job.gang.Dut(k).Main().IsErased(Row(k, 1, 3))) << "DUT " << k;
}

INSTANTIATE_TEST_SUITE_P(Schemes, StreamRefusal,
                         ::testing::Values(StreamRefusalCase{"OwnGangBuffer", false, 553, "buf_p != data_pp[0]"},
                                           StreamRefusalCase{"PerSocketPages", true, 552, "TS not compatible with this BBM\n"}),
                         [](const ::testing::TestParamInfo<StreamRefusalCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace smpath
