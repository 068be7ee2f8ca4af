// Simulated NAND parts behind the FPGA's gang window: the data cycles of a page take the
// parts' fast path, and a change to a part between two cycles still counts at the next.
#include <gtest/gtest.h>

#include <vector>

#include "fpga_regs.h"
#include "sim/nand/NandPart.h"
#include "support/SimEnv.h"

using testsupport::SimEnv;

namespace {

const u32 LEGACY_CLE = 0x10, LEGACY_ALE = 0x20;
const u32 ROW = 3 * 64 + 5;  // block 3, page 5

class GangPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int k = 0; k < 4; ++k) env.fpga.AttachDut(k, &gang.Dut(k));
        env.fpga.SetReg(fpga::REG_FPGA_MODE, fpga::MODE_LEGACY | fpga::MODE_LEGACY_PINS);
        env.fpga.SetReg(fpga::REG_NAND_CTRL, 0);  // CE of every DUT low
    }
    void Cycle(u32 ctrl, u8 v) {
        env.fpga.SetReg(fpga::REG_NAND_CTRL, ctrl);
        sim::TheBus().Write8(sim::SimLayout::GANG_WINDOW, v);
        env.fpga.SetReg(fpga::REG_NAND_CTRL, 0);
    }
    void StartProgram() {
        Cycle(LEGACY_CLE, 0x80);
        for (u8 a : {u8(0), u8(0), u8(ROW), u8(ROW >> 8), u8(ROW >> 16)}) Cycle(LEGACY_ALE, a);
    }
    void Data(u8 first, int n) {
        for (int i = 0; i < n; ++i) sim::TheBus().Write8(sim::SimLayout::GANG_WINDOW, u8(first + i));
    }
    void Confirm() {
        Cycle(LEGACY_CLE, 0x10);
        env.fpga.Run(250000);  // past the program time
    }

    SimEnv env;
    sim::NandGang gang;
};

TEST_F(GangPageTest, AFaultSetBetweenTwoDataCyclesTakesEffectAtTheNext) {
    StartProgram();
    Data(0x10, 4);
    gang.Dut(2).Faults().empty_socket = true;  // takes nothing from now on
    Data(0x20, 4);
    gang.Dut(2).Faults().empty_socket = false;
    Data(0x30, 4);
    Confirm();
    const std::vector<u8> all = {0x10, 0x11, 0x12, 0x13, 0x20, 0x21, 0x22, 0x23, 0x30, 0x31, 0x32, 0x33};
    const std::vector<u8> gap = {0x10, 0x11, 0x12, 0x13, 0x30, 0x31, 0x32, 0x33, 0xFF, 0xFF, 0xFF, 0xFF};
    for (int k = 0; k < 4; ++k) {
        const std::vector<u8> page = gang.Dut(k).StoredPage(ROW);
        EXPECT_EQ(std::vector<u8>(page.begin(), page.begin() + 12), k == 2 ? gap : all) << "DUT " << k;
        EXPECT_EQ(gang.Dut(k).ProtocolFaultCount(), 0u) << "DUT " << k;
    }
}

TEST_F(GangPageTest, AClockResetMakesTheNextDataCycleMeetABusyPart) {
    StartProgram();
    Data(0x10, 2);
    Confirm();  // busy until 200 us after the confirm
    StartProgram();
    Data(0x40, 2);
    sim::ModelClock::Get().Reset();  // back before the program's end: the parts are busy again
    Data(0x50, 1);
    for (int k = 0; k < 4; ++k) {
        const auto& faults = gang.Dut(k).ProtocolFaults();
        ASSERT_EQ(faults.size(), 1u) << "DUT " << k;
        EXPECT_EQ(faults[0].kind, sim::NandProtocolFault::Kind::CycleWhileBusy);
        EXPECT_EQ(faults[0].text, "DUT" + std::to_string(k) + ": data input 0050h while busy");
    }
}

}  // namespace
