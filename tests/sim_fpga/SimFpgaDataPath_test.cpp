/*
 * Follows NAND bus cycles from the FPGA's gang and single windows to four fake DUTs and back. A
 * window access becomes a command, address or data cycle according to the strobe bits in the NAND
 * control register, and it reaches a DUT whose socket is active and whose CE is low. Reads latch a
 * word per DUT and return a mismatch bit per DUT, worked out from the compare data and mask. The
 * fakes log the cycles they receive, so mode, control and socket registers have to be set before
 * the window is touched.
 */
#include <gtest/gtest.h>

#include "fpga_regs.h"
#include "support/FakeNandPort.h"
#include "support/SimEnv.h"

using testsupport::FakeNandPort;
using testsupport::SimEnv;
using Log = std::vector<std::string>;

namespace {

// Strobe bits of the NAND control register that count while MODE_LEGACY_PINS is set; without it,
// other bits of the register act as strobes.
const u32 LEGACY_CLE = 0x10, LEGACY_ALE = 0x20;

// Four fake DUTs on a legacy-routed FPGA with every DUT active and selected.
class DataPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int k = 0; k < 4; ++k) env.fpga.AttachDut(k, &dut[k]);
        env.fpga.SetReg(fpga::REG_FPGA_MODE, fpga::MODE_LEGACY | fpga::MODE_LEGACY_PINS);
        env.fpga.SetReg(fpga::REG_NAND_CTRL, 0);  // CE of every DUT low
    }
    sim::SimBus& bus() { return sim::TheBus(); }
    void Ctrl(u32 v) { env.fpga.SetReg(fpga::REG_NAND_CTRL, v); }
    void GangWrite(u16 v) { bus().Write16(sim::SimLayout::GANG_WINDOW, v); }
    u16 GangRead() { return bus().Read16(sim::SimLayout::GANG_WINDOW); }
    // Bits set in mask are left out of the comparison, so 0xFF00 compares the low byte alone.
    void Compare(u16 data, u16 mask) {
        bus().Write16(sim::SimLayout::COMPARE_DATA, data);
        bus().Write16(sim::SimLayout::COMPARE_MASK, mask);
    }
    // Looks at the latched word without a window access, so it adds no cycle to the logs.
    u16 ReadReg(int k) { return static_cast<u16>(env.fpga.Reg(fpga::REG_DUT0_RDATA + k)); }

    SimEnv env;
    FakeNandPort dut[4];
};

TEST_F(DataPathTest, StrobeBitsMakeCommandAddressOrDataCycles) {
    struct Case {
        u32 ctrl;
        // A log entry is the kind of cycle (C command, A address, W data) and the value in hex; a
        // read is a plain R.
        std::string entry;
    } cases[] = {{LEGACY_CLE, "C90"}, {LEGACY_ALE, "A90"}, {0, "W90"}, {0x40 | 0xF0000, "W90"}};
    for (const Case& c : cases) {
        for (auto& d : dut) d.log.clear();
        // Bits 0 to 3 hold CE high, so they are kept clear here. The last case sets strobe bits of
        // the routed mode, which must count for nothing in this mode.
        Ctrl(c.ctrl & ~0xFu);
        GangWrite(0x90);
        for (auto& d : dut) EXPECT_EQ(d.log, Log{c.entry}) << std::hex << c.ctrl;
    }
}

TEST_F(DataPathTest, RoutedStrobesUseTheBitsPinSetUpChose) {
    env.fpga.SetReg(fpga::REG_FPGA_MODE, fpga::MODE_LEGACY);  // CE from the register, strobes routed
    struct Case {
        u32 ctrl;
        // Two bits act as CLE and three as ALE once the strobes are routed. The legacy CLE bit has
        // no effect then, so the last case is a plain data write.
        std::string entry;
    } cases[] = {{0x20000, "C70"}, {0x20000000, "C70"}, {0x40000, "A70"}, {0x10000000, "A70"},
                 {0x40000000, "A70"}, {LEGACY_CLE, "W70"}};
    for (const Case& c : cases) {
        dut[0].log.clear();
        Ctrl(c.ctrl);
        GangWrite(0x70);
        EXPECT_EQ(dut[0].log, Log{c.entry}) << std::hex << c.ctrl;
    }
}

TEST_F(DataPathTest, ACycleReachesOnlyActiveDutsWhoseCeIsLow) {
    struct Case {
        u16 active;  // socket control bits 12-15
        u32 ce_high;  // NAND control bits 0-3
        u8 reached;
    } cases[] = {{0xF, 0x0, 0xF}, {0x5, 0x0, 0x5}, {0xF, 0xA, 0x5}, {0x3, 0x1, 0x2}, {0x0, 0x0, 0x0}};
    for (const Case& c : cases) {
        for (auto& d : dut) d.log.clear();
        env.fpga.SetSocketCtrl(static_cast<u16>(c.active << 12));
        Ctrl(c.ce_high);
        GangWrite(0x12);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(dut[k].log.size(), (c.reached >> k) & 1u) << "case " << c.active << "/" << c.ce_high << " DUT " << k;
    }
}

TEST_F(DataPathTest, RoutedCeFollowsTheHostsCePin) {
    env.fpga.SetReg(fpga::REG_FPGA_MODE, fpga::MODE_LEGACY_PINS);  // CE routed, not from the register
    Ctrl(0xF);                                                       // ignored without legacy mode
    // No write is seen before the host drives the pin low, so CE starts high and 01 is lost. 04 is
    // lost after the pin goes high again.
    GangWrite(0x01);
    env.host.PinSet(8, 0, 0, 0);
    GangWrite(0x02);
    env.host.PinSet(9, 1, 0, 0);  // another pin
    GangWrite(0x03);
    env.host.PinSet(8, 1, 0, 0);
    GangWrite(0x04);
    EXPECT_EQ(dut[3].log, (Log{"W02", "W03"}));
}

TEST_F(DataPathTest, DataSelectTakesEachDutsValueFromItsWriteRegister) {
    for (int k = 0; k < 4; ++k) env.fpga.SetReg(fpga::REG_DUT0_WDATA + k, 0xA0u + k);
    struct Case {
        u16 select;
        // Bit k of the select register picks the source for DUT k: 0x0005 gives DUTs 0 and 2 their
        // own A0h + k, while DUTs 1 and 3 get the 55h written to the window.
        std::string expected[4];
    } cases[] = {{0xFFFF, {"AA0", "AA1", "AA2", "AA3"}}, {0x0000, {"A55", "A55", "A55", "A55"}},
                 {0x0005, {"AA0", "A55", "AA2", "A55"}}};
    for (const Case& c : cases) {
        for (auto& d : dut) d.log.clear();
        env.fpga.SetReg(fpga::REG_DATA_SELECT, c.select);
        Ctrl(LEGACY_ALE);
        GangWrite(0x55);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(dut[k].log, Log{c.expected[k]}) << c.select;
    }
}

TEST_F(DataPathTest, GangReadLatchesEachWordAndReturnsMismatchesUnderTheMask) {
    dut[0].out = {0xFF12};
    dut[1].out = {0xFF13};  // bit 0 differs
    dut[2].out = {0xFE12};  // differs only in the masked high byte
    env.fpga.DetachDut(3);  // empty socket: FFFFh
    Compare(0x0012, 0xFF00);
    // DUT 1 differs in bit 0 of the low byte, and the empty socket's FFh differs from 12h, so bits
    // 1 and 3 are set. The latched words keep the high byte that the mask hides.
    EXPECT_EQ(GangRead(), 0x2 | 0x8);
    EXPECT_EQ(ReadReg(0), 0xFF12);
    EXPECT_EQ(ReadReg(1), 0xFF13);
    EXPECT_EQ(ReadReg(2), 0xFE12);
    EXPECT_EQ(ReadReg(3), 0xFFFF);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(dut[k].log, Log{"R"});
}

TEST_F(DataPathTest, InactiveDutsAreNotReadNorCompared) {
    env.fpga.SetSocketCtrl(0x5000);
    // A marker in the read register: DUT 1 is inactive, so the gang read must leave it there.
    env.fpga.SetReg(fpga::REG_DUT1_RDATA, 0x1234);
    dut[0].out = {0x00FF};
    dut[1].out = {0x00FF};
    Compare(0x00FF, 0);
    EXPECT_EQ(GangRead(), 0x4);  // DUT 0 matches, DUT 2 reads FFFFh
    EXPECT_TRUE(dut[1].log.empty());
    EXPECT_EQ(ReadReg(1), 0x1234);
}

TEST_F(DataPathTest, ActiveDutWithCeHighFloatsHigh) {
    Ctrl(0x2);
    dut[1].out = {0x00};
    // DUTs 0, 2 and 3 have nothing queued and read FFFFh, as does the floating DUT 1. Had its
    // queued 0x00 been read, bit 1 would be set.
    Compare(0xFFFF, 0);
    EXPECT_EQ(GangRead(), 0x0);
    EXPECT_TRUE(dut[1].log.empty());
    EXPECT_EQ(ReadReg(1), 0xFFFF);
}

TEST_F(DataPathTest, PerDutCompareModeComparesEachDutWithItsWriteRegister) {
    env.fpga.SetReg(fpga::REG_FPGA_MODE, fpga::MODE_LEGACY | fpga::MODE_LEGACY_PINS | fpga::MODE_PER_DUT_COMPARE);
    for (int k = 0; k < 4; ++k) {
        env.fpga.SetReg(fpga::REG_DUT0_WDATA + k, 0x10u + k);
        // DUT k returns its own expected low byte 10h + k, except DUT 2, which returns 17h instead
        // of 12h.
        dut[k].out = {static_cast<u16>(0xFF10 + (k == 2 ? 7 : k))};
    }
    // The shared compare data must be ignored here, or every DUT would mismatch against 00h. The
    // mask still applies and hides the FFh high bytes.
    Compare(0x0000, 0xFF00);
    EXPECT_EQ(GangRead(), 0x4);
}

TEST_F(DataPathTest, SingleWindowReadsAndWritesTheReadSelectDut) {
    for (int k = 0; k < 4; ++k) dut[k].out = {static_cast<u16>(0xFF00 + k)};
    // Read select 2 picks the DUT whose byte a single read returns, though the read strobes the
    // other active DUTs too. A single write reaches DUT 2 alone.
    env.fpga.SetSocketCtrl(0xF000 | (2u << fpga::SKTCTRL_READSEL_SHIFT));
    EXPECT_EQ(bus().Read8(sim::SimLayout::SINGLE_WINDOW), 0x02);
    EXPECT_EQ(ReadReg(0), 0xFF00);  // the cycle reached every active DUT
    bus().Write8(sim::SimLayout::SINGLE_WINDOW, 0x77);
    EXPECT_EQ(dut[2].log, (Log{"R", "W77"}));
    EXPECT_EQ(dut[0].log, Log{"R"});
}

TEST_F(DataPathTest, ProcessorHeldDataPinsMakeNoStrobe) {
    // With this bit set, neither window reads nor window writes may reach a DUT.
    env.fpga.SetReg(fpga::REG_PIN_CTRL_A, 0x40);
    GangWrite(0xFF);
    (void)GangRead();
    for (auto& d : dut) EXPECT_TRUE(d.log.empty());
}

TEST_F(DataPathTest, StrobeFaultsAreRecorded) {
    // A cycle with both strobes high has no meaning to a NAND part, so it is dropped and recorded
    // as a fault.
    Ctrl(LEGACY_CLE | LEGACY_ALE);
    GangWrite(0x00);
    EXPECT_TRUE(dut[0].log.empty());
    Ctrl(LEGACY_CLE);
    (void)GangRead();
    EXPECT_EQ(env.fpga.DataPath().Faults(),
              (Log{"write cycle with CLE and ALE both high", "read cycle with CLE or ALE high"}));
}

TEST_F(DataPathTest, CompareRegistersReadBackAndTakeStuckBits) {
    Compare(0x1234, 0x00FF);
    EXPECT_EQ(bus().Read16(sim::SimLayout::COMPARE_DATA), 0x1234);
    EXPECT_EQ(bus().Read16(sim::SimLayout::COMPARE_MASK), 0x00FF);
    env.fpga.InjectStuckBits(sim::SimLayout::COMPARE_DATA + 2, 0x8000, true);
    // 0x1234 with bit 15 forced high reads 0x9234.
    EXPECT_EQ(bus().Read16(sim::SimLayout::COMPARE_DATA), 0x9234);
    // The mask 0x00FF leaves the high byte to compare: 92h matches only if the stuck bit is
    // applied, as the written 12h would set bit 0 of the result.
    dut[0].out = {0x9234};
    EXPECT_EQ(GangRead() & 1, 0);  // the compare logic sees the stuck bit too
}

}  // namespace
