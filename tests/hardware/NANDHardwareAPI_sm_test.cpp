/*
 * Checks how NANDHardwareAPI resets the engine, hands the bus back to the processor and cleans up
 * when it is destroyed. The tests preset engine registers or hold bits in them, call one method
 * and then look at the bus trace, the registers or the raised error. SM_Clear is also reached
 * through the destructor, where its error must be logged and not thrown.
 */
#include "HwFixture.h"

using hwtest::D;
using hwtest::HwFixture;
using testsupport::ExpectHostError;

namespace {

class EngineTest : public HwFixture {};

TEST_F(EngineTest, ClearHoldsTheResetForOneTimerTick) {
    Init(0x0008);
    // The second start value makes the 16-bit timer wrap from 0xFFFF to 0, where waiting for a
    // greater value would not end properly.
    for (u16 start : {u16(0x1234), u16(0xFFFF)}) {
        sim::ModelClock::Get().Reset();
        // One tick is 1000 clock units, and the extra 500 put the start in the middle of a tick,
        // so that the first read surely returns start.
        sim::ModelClock::Get().Advance(u64(start) * 1000 + 500);
        env.fpga.SetEngineReg(fpga::ENG_START_ADDR, 0x800);
        bus().TraceStart();
        api->SM_Clear();
        auto trace = bus().TraceStop();
        ASSERT_GE(trace.size(), 4u);
        EXPECT_EQ(trace[1], (sim::BusAccess{true, 4, D + fpga::ENG_CTRL, fpga::ENGCTRL_RESET}));
        // The reset stays on through a run of timer reads, from the first that gives start to the
        // first that gives start + 1. Only then is the control register written with 0, and the
        // start address after it.
        size_t i = 2, timer_reads = 0;
        for (; i < trace.size() && trace[i].addr == fpga::TIMER16; ++i) ++timer_reads;
        EXPECT_GE(timer_reads, 2u);
        EXPECT_EQ(trace[2].value, start);
        EXPECT_EQ(trace[i - 1].value, u16(start + 1));
        EXPECT_EQ(trace[i], (sim::BusAccess{true, 4, D + fpga::ENG_CTRL, 0}));
        EXPECT_EQ(trace[i + 1], (sim::BusAccess{true, 4, D + fpga::ENG_START_ADDR, 0}));
    }
}

TEST_F(EngineTest, ClearChecksThatTheEngineIsIdle) {
    Init(0x0008);
    struct Case {
        u32 offset, mask;
        const char* text;
    } cases[] = {
        {fpga::ENG_CTRL, fpga::ENGCTRL_BUSY, "Clear: SM busy fail"},
        {fpga::ENG_CTRL, 0x20, "Clear: SM reset failed"},
        {fpga::ENG_COMP_Q, 0x4, "Clear: Compare result reset failed"},
        {fpga::ENG_BIT_ERRORS, 0x100, "Clear: BitError result reset failed"},
    };
    // A held bit survives the reset, so the check made after it has to find the bit and name it.
    for (const Case& c : cases) {
        env.fpga.InjectStuckBits(D + c.offset, c.mask, true);
        auto e = ExpectHostError([&] { api->SM_Clear(); });
        EXPECT_EQ(e.code, 32u);
        EXPECT_EQ(e.text, c.text);
        env.fpga.ClearStuckBits();
    }
    // Unlike a held bit, this leftover result disappears with the reset, so the call must not
    // raise an error.
    env.fpga.SetEngineReg(fpga::ENG_COMP_Q, 0x5);  // cleared by the reset
    api->SM_Clear();
}

TEST_F(EngineTest, ResetSwitchMaskGivesTheBusBackToTheProcessor) {
    Init(0x0008);
    for (u32 off : {fpga::ENG_SWITCH_DATA, fpga::ENG_SWITCH_CTRL, fpga::ENG_SWITCH_STROBE})
        env.fpga.SetEngineReg(off, 0xFFFF);
    // Bit 0x100 stands for unrelated control bits: the call may drop the input selection but has
    // to keep the rest.
    env.fpga.SetEngineReg(fpga::ENG_CTRL, fpga::ENGCTRL_DATA_INPUT_SEL | 0x100);
    env.fpga.MassStorage().Set(fpga::MS_CTRL, 0xC0004400);  // busy and the current half are the controller's
    api->SM_ResetSwitchMask();
    for (u32 off : {fpga::ENG_SWITCH_DATA, fpga::ENG_SWITCH_CTRL, fpga::ENG_SWITCH_STROBE})
        EXPECT_EQ(env.fpga.EngineReg(off), 0u);
    EXPECT_EQ(env.fpga.EngineReg(fpga::ENG_CTRL), 0x100u);
    // Bits 31 and 30 are cleared and 0x4400 stays. Selecting mux 2 afterwards sets bit 31 alone.
    EXPECT_EQ(env.fpga.MsReg(fpga::MS_CTRL), 0x00004400u);

    api->TS_SetBRAM_Mux(2);
    EXPECT_EQ(env.fpga.MsReg(fpga::MS_CTRL), 0x80004400u);
    api->TS_DataInputSel(1);
    EXPECT_EQ(env.fpga.EngineReg(fpga::ENG_CTRL), 0x100u | fpga::ENGCTRL_DATA_INPUT_SEL);
    // Each method gets an argument that is valid only for the other one.
    for (auto call : {+[](NANDHardwareAPI* a) { a->TS_SetBRAM_Mux(1); }, +[](NANDHardwareAPI* a) { a->TS_DataInputSel(2); }}) {
        auto e = ExpectHostError([&] { call(api); });
        EXPECT_EQ(e.code, 32u);
        EXPECT_EQ(e.text, "assert failed: false");
    }
}

TEST_F(EngineTest, DestructorLogsARestoreErrorAndDeleteObjStillFreesTheBlock) {
    Init(0xF116, 2);
    env.fpga.SetEngineReg(fpga::ENG_SWITCH_DATA, 0xFF);
    // The busy bit makes SM_Clear raise an error inside the destructor, where an escaping
    // exception would end the program.
    env.fpga.InjectStuckBits(D + fpga::ENG_CTRL, fpga::ENGCTRL_BUSY, true);
    EXPECT_NO_THROW(api->DeleteObj());
    // The object is gone, and TearDown would delete it a second time through a pointer that is not
    // null.
    api = nullptr;
    EXPECT_EQ(LM_Phapi::AlignedBufCount(), pool_before);
    // The bus switches are released before SM_Clear runs, so a failing clear does not keep the bus
    // from the processor.
    EXPECT_EQ(env.fpga.EngineReg(fpga::ENG_SWITCH_DATA), 0u);  // restored up to the failure
    EXPECT_TRUE(sim::DebugConsole::Get().Contains("~NANDHardwareAPI: RestoreHWDefaults failed"));
    EXPECT_TRUE(sim::DebugConsole::Get().Contains("Clear: SM busy fail"));
    ASSERT_FALSE(env.host.Errors().empty());
    EXPECT_EQ(env.host.Errors().back().code, 32u);
}

}  // namespace
