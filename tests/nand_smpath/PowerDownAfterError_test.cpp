// PowerDown after a host error that ended an operation while the engine had the bus: the
// processor takes the bus back first, so the resets and the second scan see the devices.
#include <string>

#include "PathJob.h"
#include "fpga_regs.h"
#include "sim/bus/SimBus.h"

namespace smpath {
namespace {

const u32 kMsCtrl = 0xFA800218;
const u32 kWrap = 0x800000;

class PowerDownAfterError : public PathJobBase {
protected:
    void SetUp() override { StartOn(kEngine); }
};

TEST_F(PowerDownAfterError, AHostErrorInsideAnEngineBlockLeavesPowerDownClean) {
    // Page 0 of logical block 2 carries a bad-block mark in the image: error 553 from the
    // image mark check, inside the engine's block.
    image[2 * kBlockBytes + kMarkColumn] = 0x00;
    if (!Erased()) return;
    ImagePageInfo w = PathWindow();
    std::optional<sim::HostError> e = job.Run([&] { job.alg->Program(w); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->code, 553u);
    EXPECT_EQ(e->text, "m_DataWidth = 8, m_bUse8BitBadBlockMarking = 0, adjustedBBMarkOffset = 0, m_BadBlkmarkOffset = 0\n");
    // The error gave the bus back on its way out.
    EXPECT_EQ(job.env.fpga.EngineReg(fpga::ENG_SWITCH_DATA), 0u);

    job.env.host.ClearMisCompares();
    std::optional<sim::HostError> down = job.Run([&] { job.alg->PowerDown(); });
    EXPECT_FALSE(down) << down->code << " " << down->text;
    EXPECT_TRUE(job.MisCompares().empty());
    EXPECT_TRUE(job.LogLines("Inconsistent Bad Block Info").empty());
    ExpectNoFaults();
}

TEST_F(PowerDownAfterError, PowerDownTakesTheBusBackFromTheEngineItself) {
    if (!Erased()) return;
    // As an operation ended by an error would leave it: the engine owns the bus.
    job.env.fpga.SetEngineReg(fpga::ENG_SWITCH_DATA, 0xFF);
    job.env.fpga.SetEngineReg(fpga::ENG_SWITCH_CTRL, 0x1);
    std::optional<sim::HostError> down = job.Run([&] { job.alg->PowerDown(); });
    EXPECT_FALSE(down) << down->code << " " << down->text;
    EXPECT_TRUE(job.MisCompares().empty());
    ExpectNoFaults();
}

TEST(PowerDownStream, EndsWithTheStreamingResetWhenTheSpeedUpIsInstalled) {
    nandsim::NandSimJob job;
    job.env.fpga.SetVersion(0xF117, 4);
    NANDSIM_OK(job.Create());
    NANDSIM_OK(job.Run([&] { job.alg->PowerUp(); }));
    // Wrap mode on and three sectors per load, as a streamed pass ended by an error leaves them.
    const u32 ctrl = job.env.fpga.MsReg(kMsCtrl);
    sim::TheBus().Poke(kMsCtrl, 4, (ctrl & ~0x3F000000u) | kWrap | (2u << 24));
    NANDSIM_OK(job.Run([&] { job.alg->PowerDown(); }));
    const u32 after = job.env.fpga.MsReg(kMsCtrl);
    EXPECT_EQ(after & kWrap, 0u);
    EXPECT_EQ((after >> 24) & 0x3F, 15u);  // sixteen sectors per load
    EXPECT_EQ(after & 0xC0000000u, 0u);    // the page RAM back with the processor
}

}  // namespace
}  // namespace smpath
