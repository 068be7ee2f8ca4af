/*
 * Checks the simulated FPGA's register file and its timing through the shared bus. The register
 * tests write through the bus and read back what the hardware would keep: implemented bits, stuck
 * bits, big-endian block RAM and the effect of an engine reset. SetEngineReg and SetMemCtl reach
 * into the model directly to prepare states. The clock tests measure differences on the global
 * ModelClock, which bus accesses and host delays both advance, so they take a start time or reset
 * the clock first.
 */
#include <gtest/gtest.h>

#include "fpga_regs.h"
#include "support/SimEnv.h"

using testsupport::SimEnv;

namespace {

sim::SimBus& bus() { return sim::TheBus(); }
// Engine registers and block RAMs are given as offsets from this base.
const u32 D = sim::SimLayout::ENGINE_BASE;

TEST(SimFpgaRegs, BlocksKeepOnlyTheirImplementedBits) {
    SimEnv env;
    struct Case {
        int block;
        u32 written;
        u32 read;
    } cases[] = {{fpga::REG_DUT0_WDATA, 0xFFFFFFFF, 0xFFFF},   {fpga::REG_DATA_SELECT, 0x12345678, 0x5678},
                 {fpga::REG_PIN_CTRL_B, 0xFFFF, 0x00FF},       {fpga::REG_NAND_CTRL, 0x40000020, 0x40000020},
                 {fpga::REG_STROBE_CFG, 0xFFFFFFFF, 0xFFFFFFFF}, {fpga::REG_DUT2_RDATA, 0x1234, 0},
                 {fpga::REG_IDENTITY, 0, 0x0200F116}};
    // The narrower blocks drop the upper bits (0x12345678 reads 0x5678). The read-data and
    // identity registers ignore bus writes altogether.
    for (const Case& c : cases) {
        bus().Write32(sim::SimLayout::RegAddr(c.block), c.written);
        EXPECT_EQ(bus().Read32(sim::SimLayout::RegAddr(c.block)), static_cast<u32>(c.read)) << "block " << c.block;
    }
}

TEST(SimFpgaRegs, StuckBitsOverrideWhatIsWritten) {
    SimEnv env;
    // With high set the mask bits read as 1, otherwise as 0: 0x12345678 with 0x0000FF00 high reads
    // 0x1234FF78, and 0xFFFF with 0x8001 low reads 0x7FFE.
    struct Case {
        u32 addr;
        u32 mask;
        bool high;
        u32 written;
        u32 read;
    } cases[] = {
        {sim::SimLayout::RegAddr(fpga::REG_DATA_SELECT), 0x0008, true, 0x0000, 0x0008},
        {sim::SimLayout::RegAddr(fpga::REG_DUT1_WDATA), 0x8001, false, 0xFFFF, 0x7FFE},
        {D + fpga::ENG_BRAM0 + 0x10, 0x00000100, false, 0xFFFFFFFF, 0xFFFFFEFF},
        {D + fpga::ENG_BRAM1 + 0x1FFC, 0x80000000, true, 0, 0x80000000},
        {D + fpga::ENG_ADDR_RAM + 4, 0x0000FF00, true, 0x12345678, 0x1234FF78},
        {D + fpga::ENG_BRAM0_TS + 0x47FC, 0x1, true, 0x0, 0x1},
        {D + fpga::ENG_CTRL, fpga::ENGCTRL_BUSY, true, 0, fpga::ENGCTRL_BUSY},
    };
    for (const Case& c : cases) {
        env.fpga.InjectStuckBits(c.addr, c.mask, c.high);
        bus().Write32(c.addr, c.written);
        EXPECT_EQ(bus().Read32(c.addr), c.read) << std::hex << c.addr;
    }
    env.fpga.ClearStuckBits();
    // Writes 0 to the register whose bit 3 was stuck high; it would still read 0x0008 if the fault
    // had survived.
    bus().Write32(sim::SimLayout::RegAddr(fpga::REG_DATA_SELECT), 0);
    EXPECT_EQ(bus().Read32(sim::SimLayout::RegAddr(fpga::REG_DATA_SELECT)), 0u);
}

TEST(SimFpgaRegs, BlockRamIsBigEndian) {
    SimEnv env;
    bus().Write32(D + fpga::ENG_BRAM0, 0x11223344);
    EXPECT_EQ(bus().Read8(D + fpga::ENG_BRAM0), 0x11);
    EXPECT_EQ(bus().Read16(D + fpga::ENG_BRAM0 + 2), 0x3344);
}

TEST(SimFpgaRegs, EngineResetClearsItsResults) {
    SimEnv env;
    env.fpga.SetEngineReg(fpga::ENG_CTRL, fpga::ENGCTRL_BUSY | 0x30);
    env.fpga.SetEngineReg(fpga::ENG_COMP_Q, 0x5);
    env.fpga.SetEngineReg(fpga::ENG_BIT_ERRORS, 0x0102);
    u32 ctrl = bus().Read32(D + fpga::ENG_CTRL);
    // The write carries the old busy and 0x30 bits along with the reset bit, yet the reset bit
    // alone may remain in the control register.
    bus().Write32(D + fpga::ENG_CTRL, ctrl | fpga::ENGCTRL_RESET);
    EXPECT_EQ(env.fpga.EngineReg(fpga::ENG_CTRL), fpga::ENGCTRL_RESET);
    EXPECT_EQ(env.fpga.EngineReg(fpga::ENG_COMP_Q), 0u);
    EXPECT_EQ(env.fpga.EngineReg(fpga::ENG_BIT_ERRORS), 0u);
}

TEST(SimFpgaClock, EveryLocalBusAccessTakesTheFpgaAccessTime) {
    SimEnv env;
    sim::ModelClock& clock = sim::ModelClock::Get();
    // An access takes 60 ns plus 30 ns per wait state: 3 give 150 ns and 15 give 510 ns.
    struct Case {
        u32 wait_states;
        u64 ns;
    } cases[] = {{3, 150}, {0, 60}, {15, 510}};
    for (const Case& c : cases) {
        env.fpga.SetMemCtl(memctl::OR3, 0xFFF80000 | (c.wait_states << memctl::OR_WS_SHIFT));
        u64 t0 = clock.NowNs();
        (void)bus().Read16(sim::SimLayout::GANG_WINDOW);
        bus().Write32(sim::SimLayout::RegAddr(fpga::REG_NAND_CTRL), 0);
        (void)bus().Read16(fpga::TIMER16);
        // Three accesses were made, to the gang window, a register and the timer, and they all
        // cost the same.
        EXPECT_EQ(clock.NowNs() - t0, 3 * c.ns) << c.wait_states;
        t0 = clock.NowNs();
        (void)bus().Read32(memctl::OR3);  // the controller's own register
        EXPECT_EQ(clock.NowNs(), t0);
    }
}

TEST(SimFpgaClock, HostDelaysAndTheTimerFollowTheModelledClock) {
    SimEnv env;
    sim::ModelClock& clock = sim::ModelClock::Get();
    clock.Reset();
    u64 t0 = clock.NowNs();
    // DelayAWait counts microseconds and DelayBWait milliseconds, hence the factors 1000 and
    // 1000000 to nanoseconds.
    env.host.DelayAWait(50000);
    EXPECT_EQ(clock.NowNs() - t0, 50000u * 1000);
    t0 = clock.NowNs();
    env.host.DelayBWait(5);
    EXPECT_EQ(clock.NowNs() - t0, 5u * 1000000);
    clock.Reset();
    EXPECT_EQ(bus().Read16(fpga::TIMER16), 0);  // one tick per microsecond
    env.host.DelayAWait(7);
    EXPECT_EQ(bus().Read16(fpga::TIMER16), 7);
    // 65536 microseconds are one full turn of the 16-bit timer, so it shows 7 again.
    env.host.DelayAWait(65536);
    EXPECT_EQ(bus().Read16(fpga::TIMER16), 7);  // 16 bits wrap
}

}  // namespace
