/*
 * Runs whole-page programs and compares through the engine against four simulated NAND parts, then
 * checks the stored bytes, the result byte and the model clock. Plain cases use the rig's one-call
 * helpers. Tests that must look at the engine in mid-page take the steps apart: give it the bus,
 * load address and data, start, fetch the result, take the bus back. One rig serves the whole
 * suite, so a test that changes something Fresh() leaves alone has to put it back itself.
 */
#include "EngineRig.h"

using enginetest::D;
using enginetest::PAGE;
using enginetest::Pattern;

namespace {

class EnginePages : public enginetest::RigTest<0xF116, 2> {
protected:
    sim::NandPart& Dut(int k) { return rig().gang->Dut(k); }
    u64 Now() { return sim::ModelClock::Get().NowNs(); }
};

TEST_F(EnginePages, EngineAndProcessorPagesLeaveTheSameContents) {
    const std::vector<u8> data = Pattern(1);
    EXPECT_EQ(rig().EngineProgram(64, data), 0);
    rig().ProcessorProgram(128, data);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(Dut(k).StoredPage(64), data) << "DUT " << k;
        EXPECT_EQ(Dut(k).StoredPage(128), data) << "DUT " << k;
    }
    // The engine now compares the page the processor wrote, so its read path is checked against
    // data it did not program.
    EXPECT_EQ(rig().EngineCompare(128, data), 0);

    // Each DUT takes its own byte of every address word.
    u32 a[5] = {0, 0, 0xCBCAC9C8u, 0, 0};  // rows 200-203 on DUTs 0-3
    // Byte k of the word is DUT k's row: in 0xCBCAC9C8 the low byte C8 is 200 for DUT 0 and the
    // top byte CB is 203 for DUT 3.
    api().SM_SetSwitchMask(2, 1);
    api().SM_SetNandAddr(a, true);
    api().CopyData2BRAM(data.data(), true, PAGE);
    api().SM_DataWriteBuff8(PAGE, true);
    EXPECT_EQ(api().SM_ProgData_GetResult(), 0);
    api().SM_ResetSwitchMask();
    for (int k = 0; k < 4; ++k) EXPECT_EQ(Dut(k).StoredPage(200 + k), data) << "DUT " << k;
    // Row 201 was meant for DUT 1, so on DUT 0 it must still be erased.
    EXPECT_EQ(Dut(0).StoredPage(201), std::vector<u8>(PAGE, 0xFF));
}

TEST_F(EnginePages, CompareFindsAnInjectedFlipOnTheRightDut) {
    const std::vector<u8> data = Pattern(2);
    ASSERT_EQ(rig().EngineProgram(64, data), 0);
    Dut(2).Faults().read_flips.push_back({64, 700, 0x05});
    // Mask 0x05 flips two bits of byte 700. The result has one bit per DUT, so DUT 2 gives 0x04;
    // the error register has one byte per DUT, so its count of 2 sits at bit 16.
    EXPECT_EQ(rig().EngineCompare(64, data), 0x04);
    EXPECT_EQ(rig().env.fpga.EngineReg(fpga::ENG_BIT_ERRORS), 2u << 16);
    EXPECT_EQ(bus().Read32(D + fpga::ENG_BITERR_RECORDS), (700u << 16) | (2u << 8));
    EXPECT_EQ(bus().Read32(D + fpga::ENG_BITERR_RECORDS + 4), 0u);
    u8 counts[16][4] = {};
    EXPECT_EQ(api().GetBitErrStatus(counts, 2048), 2u << 16);
    // 700 / 528 = 1, so the errors land in the second sector's row.
    EXPECT_EQ(counts[700 / 528][2], 2);
    // Masked bits are not compared.
    bus().Write16(sim::SimLayout::COMPARE_MASK, 0x05);
    // The flip is still injected; the compare passes because the mask covers both flipped bits.
    EXPECT_EQ(rig().EngineCompare(64, data), 0);
    EXPECT_EQ(rig().env.fpga.EngineReg(fpga::ENG_BIT_ERRORS), 0u);
}

TEST_F(EnginePages, OnePageIsInFlightWhileTheProcessorLoadsTheNext) {
    const std::vector<u8> a = Pattern(3), b = Pattern(4);
    api().SM_SetSwitchMask(2, 1);
    rig().Load(64, a, false);
    const u64 t0 = Now();
    api().SM_DataWriteBuff8(PAGE, false);
    // The second page goes to buffer 1 and address slot 1, as the engine is still working from
    // buffer 0.
    rig().Load(65, b, true);
    const u64 loaded = Now();
    EXPECT_TRUE(rig().Ctrl() & fpga::ENGCTRL_BUSY);  // page 64 still in flight
    EXPECT_EQ(api().SM_ProgData_GetResult(), 0);
    const u64 first_done = Now();
    api().SM_DataWriteBuff8(PAGE, true);
    EXPECT_EQ(api().SM_ProgData_GetResult(), 0);
    api().SM_ResetSwitchMask();
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(Dut(k).StoredPage(64), a);
        EXPECT_EQ(Dut(k).StoredPage(65), b);
    }
    // The load of the next buffer took part of the first page's time, not time of its own.
    EXPECT_GT(first_done - t0, 200000u);
    EXPECT_LT(loaded - t0, first_done - t0);
}

TEST_F(EnginePages, AProgramFailureWaitsForItsFetchAndNamesTheDut) {
    // Row 64 lies in block 1 and row 128 does not, so on DUT 2 the first page fails and the second
    // passes.
    Dut(2).Faults().program_fail.blocks = {1};
    const std::vector<u8> a = Pattern(5), b = Pattern(6);
    api().SM_SetSwitchMask(2, 1);
    rig().Load(64, a, false);
    api().SM_DataWriteBuff8(PAGE, false);
    rig().Load(128, b, true);  // the next page prepared, and time going by
    rig().env.fpga.Run(3000000);
    // The failure stays in the control register's high nibble, bit 6 for DUT 2, until the result
    // is fetched. The fetch repeats the mask in both nibbles, hence 0x44, and clears it.
    EXPECT_EQ(rig().Ctrl() & 0xFF, 0x40u);
    EXPECT_EQ(api().SM_ProgData_GetResult(), 0x44);
    EXPECT_TRUE(sim::DebugConsole::Get().Contains("ProgData_GetResult: DUT timeout, mask 0x4\n"));
    EXPECT_EQ(rig().Ctrl() & 0xFF, 0u);
    // This start has to follow the fetch: starting over an unfetched failure is a protocol fault.
    api().SM_DataWriteBuff8(PAGE, true);
    EXPECT_EQ(api().SM_ProgData_GetResult(), 0);
    api().SM_ResetSwitchMask();
    EXPECT_EQ(Dut(2).StoredPage(64), std::vector<u8>(PAGE, 0xFF));
    EXPECT_EQ(Dut(1).StoredPage(64), a);
    EXPECT_EQ(Dut(2).StoredPage(128), b);
}

TEST_F(EnginePages, InterleavedVerifyFailsAPageThatReadsBackWrong) {
    api().SM_SetInterleavedVerify(true);
    Dut(1).Faults().read_flips.push_back({64, 5, 0x80});
    // DUT 1 in both nibbles. The flip belongs to row 64, so the next page passes with the mode
    // still on.
    EXPECT_EQ(rig().EngineProgram(64, Pattern(7)), 0x22);
    EXPECT_EQ(rig().EngineProgram(65, Pattern(8)), 0);
}

TEST_F(EnginePages, BusyDutsTimeOutIntoBitsFourToSeven) {
    Dut(1).Faults().stuck_busy = true;
    Dut(3).Faults().stuck_busy = true;
    const u64 t0 = Now();
    // The data equals an erased page, so the ready parts 0 and 2 add no mismatch bits to 0xAA.
    EXPECT_EQ(rig().EngineCompare(64, std::vector<u8>(PAGE, 0xFF)), 0xAA);
    EXPECT_TRUE(sim::DebugConsole::Get().Contains("VerData_GetResult: DUT timeout, mask 0xA\n"));
    EXPECT_GE(Now() - t0, sim::SimFpgaEngine::READY_TIMEOUT_NS);
}

TEST_F(EnginePages, TheBusyPollDelayHoldsTheFirstReadySample) {
    struct Case {
        u32 us;
        u64 min_ns, max_ns;
    } cases[] = {{0, 300000, 450000}, {500, 600000, 800000}};
    for (const Case& c : cases) {
        NAND_API_PARMS p{PAGE, 5, 8, 0, 1, c.us};
        api().SM_InitNandParameters(&p);
        const u64 t0 = Now();
        // 64 + us / 500 gives rows 64 and 65, so no page is programmed twice.
        EXPECT_EQ(rig().EngineProgram(64 + c.us / 500, Pattern(9)), 0);
        EXPECT_GE(Now() - t0, c.min_ns) << c.us;
        EXPECT_LE(Now() - t0, c.max_ns) << c.us;
    }
    // Fresh() does not reset the NAND parameters; without this the 500 us delay would stay for
    // later tests.
    NAND_API_PARMS p{PAGE, 5, 8, 0, 1, 0};
    api().SM_InitNandParameters(&p);
}

TEST_F(EnginePages, ResetStopsThePageAtOnce) {
    // The engine's count runs on across the tests of the suite, so only its change can be checked.
    const u64 written = rig().env.fpga.Engine().PagesWritten();
    api().SM_SetSwitchMask(2, 1);
    rig().Load(64, Pattern(10), false);
    api().SM_DataWriteBuff8(PAGE, false);
    rig().env.fpga.Run(20000);
    api().SM_Clear();
    EXPECT_FALSE(rig().env.fpga.Engine().Busy());
    rig().env.fpga.Run(1000000);
    EXPECT_EQ(rig().Ctrl(), 0u);
    api().SM_ResetSwitchMask();
    rig().Command(0xFF);  // the part left in mid-sequence takes a reset
    rig().env.fpga.Run(10000);
    EXPECT_EQ(Dut(0).StoredPage(64), std::vector<u8>(PAGE, 0xFF));
    EXPECT_EQ(rig().env.fpga.Engine().PagesWritten(), written);
}

TEST_F(EnginePages, StartsThatBreakTheProtocolAreFaults) {
    api().SM_SetSwitchMask(2, 1);
    rig().Load(64, Pattern(11), false);
    api().SM_DataWriteBuff8(PAGE, false);
    api().SM_DataWriteBuff8(PAGE, false);  // while busy
    rig().env.fpga.Run(1000000);
    Dut(0).Faults().program_fail.blocks = {1};
    rig().Load(65, Pattern(12), false);
    api().SM_DataWriteBuff8(PAGE, false);
    rig().env.fpga.Run(1000000);
    // Row 64's result was not fetched either, but that page passed and its successor raised no
    // fault.
    api().SM_DataWriteBuff8(PAGE, false);  // the failure of row 65 never fetched
    rig().env.fpga.Run(1000000);
    api().SM_ResetSwitchMask();
    api().SM_Clear();
    const std::vector<std::string> expected = {"engine: start while busy", "engine: start over an unfetched failure"};
    // The faults must come in this order with nothing between them. They are cleared next because
    // TearDown reports whatever is left.
    EXPECT_EQ(rig().Faults(), expected);
    rig().env.fpga.DataPath().ClearFaults();
    for (int k = 0; k < 4; ++k) Dut(k).ClearProtocolFaults();  // row 65 programmed twice on the others
}

}  // namespace
