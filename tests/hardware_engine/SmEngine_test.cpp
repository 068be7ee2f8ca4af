/*
 * Checks the engine's register interface through NANDHardwareAPI: which words its calls write,
 * which values they read back, and which error or console line follows when a register or the
 * timer misbehaves. Most tests run a table of cases, set or force registers in the simulated FPGA,
 * make one call, and look at the registers or at a trace of the bus accesses. Injected stuck bits
 * and changed parameters outlast a call, so the cases undo them before the next one runs. Faults
 * provoked on purpose are cleared as well, since TearDown turns leftovers into failures.
 */
#include "EngineRig.h"

using enginetest::D;
using enginetest::PAGE;
using testsupport::ExpectHostError;

namespace {

class SmEngine : public enginetest::RigTest<0xF116, 2> {};

// The count word holds the address bytes in bits 0-3, the two-byte read command in bit 4, log2 of
// the data width from bit 8 and the wait states from bit 12. For the first case, 5, 1, 8 bits and
// 3 give 0x3315. In the second, 9 wait states come out as 1, their low three bits. The buffer 1
// offset follows the FPGA version and revision, while the stream address and data mask follow the
// width: 0x2400 for 8 bits becomes 0x1200 for 16.
TEST_F(SmEngine, InitNandParametersSetsTheCountWordAndTheBuffers) {
    struct Case {
        u16 version;
        u8 revision;
        NAND_API_PARMS p;
        u32 count, buf1_offset, ts_addr, data_mask;
        const char* busywait_line;  // null: the warning
    } cases[] = {
        {0xF116, 2, {2112, 5, 8, 3, 1, 10}, 0x3315, 0x1000, 0x2400, 0xFF, "*m_SM_BUSYWAIT_REG = #480(clks at 48Mhz)\n"},
        {0xF110, 6, {1056, 4, 16, 9, 0, 1}, 0x1404, 0x1000, 0x1200, 0xFFFF, "*m_SM_BUSYWAIT_REG = #48(clks at 48Mhz)\n"},
        {0xF110, 5, {2272, 3, 8, 0, 1, 2}, 0x0313, 0x4000, 0x2400, 0xFF,
         "*WARNNING, Delay before busy poll NOT supportted while uSdelayBusyPoll = #2!!!!!\n"},
        {0xF117, 0, {2272, 5, 16, 1, 1, 3}, 0x1415, 0x800, 0x1200, 0xFFFF,
         "*WARNNING, Delay before busy poll NOT supportted while uSdelayBusyPoll = #3!!!!!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        sim::DebugConsole::Get().Clear();
        // Starts from 0, so that where the delay is not supported a 0 afterwards shows the
        // register was left alone.
        rig().env.fpga.SetEngineReg(fpga::ENG_BUSYWAIT, 0);
        // Only the API's idea of the FPGA changes here; the simulated one keeps the version the
        // rig was built with.
        api().m_fpga_version = c.version;
        api().m_fpga_revision = c.revision;
        api().SM_InitNandParameters(&c.p);
        EXPECT_EQ(rig().env.fpga.EngineReg(fpga::ENG_COUNT), c.count);
        EXPECT_EQ(rig().env.fpga.EngineReg(fpga::ENG_START_ADDR), c.p.PageSize);
        EXPECT_EQ(api().m_buf1_offset, c.buf1_offset);
        EXPECT_EQ(api().m_buf1_ts_addr, c.ts_addr);
        EXPECT_EQ(api().m_data_mask, c.data_mask);
        EXPECT_EQ(api().m_data_width, c.p.DataWidth);
        // The second character tells the expected lines apart: 'm' is the register line, 'W' the
        // warning. A supported delay is written in 48 MHz clocks, so 10 us gives 480.
        const bool delay = c.busywait_line[1] == 'm';
        EXPECT_EQ(rig().env.fpga.EngineReg(fpga::ENG_BUSYWAIT), delay ? c.p.uSdelayBusyPoll * 48 : 0u);
        EXPECT_TRUE(sim::DebugConsole::Get().Contains(c.busywait_line)) << sim::DebugConsole::Get().Text();
    }
    // The console is cleared at the start of each case, so the last case's text is still there.
    EXPECT_TRUE(sim::DebugConsole::Get().Contains(
        "NandAPI params: PageSize=2272\tNumAddrBytes=5\tTwoByteReadCmd=1\tWaitStates=1\n"));
    // No delay asked: no line at all.
    sim::DebugConsole::Get().Clear();
    api().m_fpga_version = 0xF110;
    NAND_API_PARMS quiet{2272, 5, 8, 0, 1, 0};
    api().SM_InitNandParameters(&quiet);
    EXPECT_FALSE(sim::DebugConsole::Get().Contains("WARNNING"));
    // Back to the FPGA of this suite and its usual parameters; Fresh() restores neither.
    api().m_fpga_version = 0xF116;
    api().m_fpga_revision = 2;
    api().SM_InitNandParameters(&quiet);
}

TEST_F(SmEngine, InitNandParametersChecksWhatTheRegistersReadBack) {
    struct Case {
        u32 stuck_offset;  // 0: none
        u32 width;
        const char* text;
    } cases[] = {
        {fpga::ENG_COUNT, 8, "SM_COUNT_REG verify fail"},
        {fpga::ENG_START_ADDR, 8, "m_SM_START_ADDR_REG verify fail"},
        {0, 12, "unsupported data width"},
    };
    for (const Case& c : cases) {
        // The forced bit 3 is 0 in both values written, 0x315 for the count and 0x8E0 for the page
        // size, so the read-back differs from what was written.
        if (c.stuck_offset) rig().env.fpga.InjectStuckBits(D + c.stuck_offset, 0x8, true);
        NAND_API_PARMS p{PAGE, 5, c.width, 0, 1, 0};
        auto e = ExpectHostError([&] { api().SM_InitNandParameters(&p); });
        EXPECT_EQ(e.code, 32u);
        EXPECT_EQ(e.text, c.text);
        rig().env.fpga.ClearStuckBits();
    }
    // The failed calls may have left the registers half set up, so the usual parameters are
    // written again.
    NAND_API_PARMS p{PAGE, 5, 8, 0, 1, 0};
    api().SM_InitNandParameters(&p);
}

TEST_F(SmEngine, SetFPGADefaultsZeroesTheEngineAndChecksIt) {
    const u32 zeroed[] = {fpga::ENG_COUNT,       fpga::ENG_START_ADDR,   fpga::ENG_SWITCH_DATA,
                          fpga::ENG_SWITCH_CTRL, fpga::ENG_SWITCH_STROBE, fpga::ENG_CTRL_PIN_ROUTING};
    // A nonzero start value makes the zeroes below the work of SetFPGADefaults.
    for (u32 off : zeroed) rig().env.fpga.SetEngineReg(off, 0x1234);
    api().SetFPGADefaults();
    for (u32 off : zeroed) EXPECT_EQ(rig().env.fpga.EngineReg(off), 0u) << std::hex << off;
    // One register is forced at a time, which shows that each of the six is read back and not just
    // the first.
    for (u32 off : zeroed) {
        rig().env.fpga.InjectStuckBits(D + off, 0x100, true);
        auto e = ExpectHostError([&] { api().SetFPGADefaults(); });
        EXPECT_EQ(e.text, "SetFPGADefaults: Register reset fail") << std::hex << off;
        rig().env.fpga.ClearStuckBits();
    }
    // The defaults zeroed the count and start registers, which later tests expect to be set up.
    NAND_API_PARMS p{PAGE, 5, 8, 0, 1, 0};
    api().SM_InitNandParameters(&p);
}

// The wait in SM_Clear is measured with the timer, so a stopped timer would hang it. A bound on
// the number of reads turns that into a host error.
TEST_F(SmEngine, ClearGivesUpOnAStoppedTimer) {
    rig().env.fpga.StopTimer(true);
    bus().TraceStart();
    auto e = ExpectHostError([&] { api().SM_Clear(); });
    auto t = bus().TraceStop();
    EXPECT_EQ(e.code, 32u);
    EXPECT_EQ(e.text, "Clear: timer does not run");
    size_t timer_reads = 0;
    for (const auto& a : t) timer_reads += a.addr == fpga::TIMER16;
    EXPECT_EQ(timer_reads, NANDHardwareAPI::SM_CLEAR_TIMER_READS + 1);  // the start value, then the bound
    rig().env.fpga.StopTimer(false);
}

// The count is cut to 16 bits, so 0x108E0 becomes 0x08E0. Buffer 1 adds 0x30000000, of which
// 0x20000000 is the address slot, as a stream start with slot 1 sets that bit alone.
TEST_F(SmEngine, StartsWriteTheStartRegisterAndTheOperationBit) {
    struct Case {
        bool compare, buffer1, formA;
        u32 start, op;
    } cases[] = {
        {false, false, true, 0x08E0, fpga::ENGCTRL_PAGE_WRITE},
        {false, true, true, 0x300008E0, fpga::ENGCTRL_PAGE_WRITE},
        {true, true, true, 0x300008E0, fpga::ENGCTRL_PAGE_COMPARE},
        {true, false, false, 0x08E0, fpga::ENGCTRL_PAGE_COMPARE2},
    };
    for (const Case& c : cases) {
        bus().TraceStart();
        if (c.compare)
            EXPECT_EQ(api().SM_DataCompareBuff8(0x108E0, c.buffer1, c.formA), 0);
        else
            api().SM_DataWriteBuff8(0x108E0, c.buffer1);
        auto t = bus().TraceStop();
        ASSERT_EQ(t.size(), 3u);  // start register, then read-modify-write of control
        EXPECT_EQ(t[0], (sim::BusAccess{true, 4, D + fpga::ENG_START_ADDR, c.start}));
        EXPECT_EQ(t[2].addr, D + fpga::ENG_CTRL);
        EXPECT_EQ(t[2].value & 0x700, c.op);
        // The processor holds the bus: the engine ran without it.
        rig().env.fpga.Run(1000000);
        EXPECT_FALSE(rig().Faults().empty());
        // These faults were provoked, since no switch mask was set before the start.
        rig().env.fpga.DataPath().ClearFaults();
        api().SM_Clear();
    }
}

TEST_F(SmEngine, SwitchMasksGiveTheBusToTheEngine) {
    // The first argument ends up in the top two bits of the mass storage control register. The
    // second, when 1, selects the engine's own buffers as data input; the streaming tests pass 0.
    api().SM_SetSwitchMask(2, 1);
    EXPECT_EQ(rig().env.fpga.EngineReg(fpga::ENG_SWITCH_DATA), 0xFFu);
    EXPECT_EQ(rig().env.fpga.EngineReg(fpga::ENG_SWITCH_CTRL), api().m_pin_func_bits);
    // Each pin's bit is its number modulo 32: 187, 186, 178 and 177 give bits 27, 26, 18 and 17.
    EXPECT_EQ(api().m_pin_func_bits, 0xC060000u);  // RE 187, WE 186, ALE 178, CLE 177
    EXPECT_EQ(rig().env.fpga.EngineReg(fpga::ENG_SWITCH_STROBE), api().m_pin_flags);
    EXPECT_EQ(rig().Ctrl() & fpga::ENGCTRL_DATA_INPUT_SEL, fpga::ENGCTRL_DATA_INPUT_SEL);
    EXPECT_EQ(rig().env.fpga.MsReg(fpga::MS_CTRL) >> 30, 2u);
    // While the engine holds the bus a processor cycle reaches no DUT.
    (void)api().m_gang_data_p.Read();
    ASSERT_EQ(rig().Faults().size(), 1u);
    EXPECT_EQ(rig().Faults()[0], "processor bus cycle while the engine holds the bus");
    // Cleared here so that the check at the end sees just the cycles made after the bus was handed
    // back.
    rig().env.fpga.DataPath().ClearFaults();
    api().SM_ResetSwitchMask();
    rig().Command(0x70);
    (void)api().m_gang_data_p.Read();
    EXPECT_TRUE(rig().Faults().empty());
}

TEST_F(SmEngine, AddressSlotsAndBuffersHoldWordsInBusOrder) {
    const u32 a0[5] = {1, 2, 3, 4, 5}, a1[5] = {6, 7, 8, 9, 10};
    api().SM_SetNandAddr(a0, false);
    api().SM_SetNandAddr(a1, true);
    for (u32 i = 0; i < 5; ++i) {
        EXPECT_EQ(bus().Read32(D + fpga::ENG_ADDR_RAM + 4 * i), a0[i]);
        // Slot 1 starts 32 bytes after slot 0, although a row takes only five words, or 20 bytes.
        EXPECT_EQ(bus().Read32(D + fpga::ENG_ADDR_RAM + 32 + 4 * i), a1[i]);
    }
    // A last partial word is copied whole; only the caller's bytes are read.
    const u8 data[6] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    api().CopyData2BRAM(data, false, 6);
    api().CopyData2BRAM(data, true, 6);
    for (u32 base : {D + fpga::ENG_BRAM0, D + fpga::ENG_BRAM0 + 0x1000}) {  // buffer 1 before revision 4
        EXPECT_EQ(bus().Read32(base), 0x11223344u);
        // The first byte goes to the top of the word, and the two bytes the caller did not supply
        // read as 0xFF.
        EXPECT_EQ(bus().Read32(base + 4), 0x5566FFFFu);
    }
}

// With the control register's low byte clear, the compare register is the result. A high nibble
// names timed-out DUTs and is repeated in the low nibble, so 0xA0 gives 0xAA; bits 0 and 1 condemn
// all DUTs with 0xFF.
TEST_F(SmEngine, VerifyResultIsTheCompareRegisterOrTheTimedOutDuts) {
    struct Case {
        u32 comp_q;
        u32 stuck_ctrl;  // control low byte bits forced high
        u8 result;
        const char* line;
    } cases[] = {
        {0x5, 0, 0x05, nullptr},
        {0, 0xA0, 0xAA, "VerData_GetResult: DUT timeout, mask 0xA\n"},
        {0, 0x01, 0xFF, "VerData_GetResult: SM timeout\n"},
        {0, 0x02, 0xFF, "VerData_GetResult: unexpected failure \n"},
    };
    for (const Case& c : cases) {
        sim::DebugConsole::Get().Clear();
        rig().env.fpga.SetEngineReg(fpga::ENG_COMP_Q, c.comp_q);
        if (c.stuck_ctrl) rig().env.fpga.InjectStuckBits(D + fpga::ENG_CTRL, c.stuck_ctrl, true);
        bus().TraceStart();
        EXPECT_EQ(api().SM_VerData_GetResult(), c.result);
        auto t = bus().TraceStop();
        // The stuck bits go only after the trace has stopped, so the trace holds nothing but the
        // call's own accesses.
        rig().env.fpga.ClearStuckBits();
        size_t polls = 0, resets = 0;
        for (const auto& a : t) {
            polls += !a.write && a.addr == D + fpga::ENG_CTRL;
            resets += a.write && a.addr == D + fpga::ENG_CTRL && (a.value & fpga::ENGCTRL_RESET);
        }
        if (c.line) {
            // A forced bit never clears, so polling runs to its bound, and then one reset pulse is
            // written.
            EXPECT_EQ(polls, NANDHardwareAPI::SM_VER_POLLS + 2);  // and the reset pulse's two
            EXPECT_EQ(resets, 1u);
            EXPECT_TRUE(sim::DebugConsole::Get().Contains(c.line)) << sim::DebugConsole::Get().Text();
        } else {
            EXPECT_EQ(polls, 1u);
            EXPECT_EQ(resets, 0u);
        }
    }
    // The result is a byte, so a register value above 0xFF is an error and is not cut down to 0.
    rig().env.fpga.SetEngineReg(fpga::ENG_COMP_Q, 0x100);
    auto e = ExpectHostError([&] { api().SM_VerData_GetResult(); });
    EXPECT_EQ(e.text, "VerData_GetResult: invalid SM_COMP_Q_REG");
    EXPECT_TRUE(sim::DebugConsole::Get().Contains("VerData_GetResult: SM_COMP_Q_REG return 0x100\n"));
    rig().env.fpga.SetEngineReg(fpga::ENG_COMP_Q, 0);
}

TEST_F(SmEngine, InterleavedVerifyIsBit20OfTheCountRegister) {
    // The word is read first, not assumed, because the switch may change nothing but the bit 0x20.
    const u32 count = rig().env.fpga.EngineReg(fpga::ENG_COUNT);
    api().SM_SetInterleavedVerify(true);
    EXPECT_EQ(rig().env.fpga.EngineReg(fpga::ENG_COUNT), count | 0x20);
    api().SM_SetInterleavedVerify(false);
    EXPECT_EQ(rig().env.fpga.EngineReg(fpga::ENG_COUNT), count);
}

// Bit-error records: bits 16-31 the bus word, nibble k DUT k's bit errors.
TEST_F(SmEngine, BitErrorRecordsAreCountedPerSector) {
    struct Record {
        u32 word;
        u32 nibbles;
    };
    struct Cell {
        int row, dut, count;
    };
    // 528-byte sectors: word 600 is in row 1 and word 2200 in row 4, where nibbles 0x31 give DUT 0
    // one error and DUT 1 three. Main and spare: 600 / 512 is row 1, and spare byte 20 / 16 is row
    // 1 too, so 1 + 2 = 3. Saturation: 250 + 8 stops at 255.
    struct Case {
        const char* what;
        u8 structure;
        u32 reg;
        u16 active;  // socket control bits 12-15
        u8 preset;   // counts[0][0] before
        std::vector<Record> records;
        std::vector<Cell> after;  // cells that change
    } cases[] = {
        {"register 0", 0, 0, 0xF, 7, {{10, 0x1}}, {}},
        {"528-byte sectors", 0, 0x0302, 0xF, 0, {{600, 0x1}, {2200, 0x31}}, {{1, 0, 1}, {4, 0, 1}, {4, 1, 3}}},
        {"main and spare", 1, 0x0003, 0xF, 0, {{600, 0x1}, {2048 + 20, 0x2}}, {{1, 0, 3}}},
        {"beyond the page", 0, 0x0004, 0xF, 0, {{0xFFFF, 0x4}}, {}},
        {"inactive DUT", 0, 0x0202, 0x1, 0, {{0, 0x22}}, {{0, 0, 2}}},
        {"saturates", 0, 0x0008, 0xF, 250, {{5, 0x8}}, {{0, 0, 255}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        u8 counts[16][4] = {};
        u8 expected[16][4] = {};
        counts[0][0] = expected[0][0] = c.preset;
        for (const Cell& x : c.after) expected[x.row][x.dut] = static_cast<u8>(x.count);
        rig().env.fpga.SetSocketCtrl(static_cast<u16>(c.active << 12));
        api().m_sector_structure = c.structure;
        // Byte k of the register is DUT k's total and matches the records written: 0x0302 is 1 + 1
        // for DUT 0 and 3 for DUT 1. The loop does not erase records of an earlier case, and the
        // expected counts leave them out.
        rig().env.fpga.SetEngineReg(fpga::ENG_BIT_ERRORS, c.reg);
        for (size_t r = 0; r < c.records.size(); ++r)
            bus().Write32(D + fpga::ENG_BITERR_RECORDS + 4 * static_cast<u32>(r),
                          (c.records[r].word << 16) | c.records[r].nibbles);
        bus().TraceStart();
        EXPECT_EQ(api().GetBitErrStatus(counts, 2048), c.reg);
        auto t = bus().TraceStop();
        for (int r = 0; r < 16; ++r) {
            for (int k = 0; k < 4; ++k) EXPECT_EQ(counts[r][k], expected[r][k]) << "row " << r << " DUT " << k;
        }
        // With no errors the records are not read at all, and the preset count of 7 stays.
        if (c.reg == 0) {
            EXPECT_EQ(t.size(), 1u);  // the register only
        }
    }
    // Fresh() resets the socket control but not the sector structure, which would shift the rows
    // in later tests.
    api().m_sector_structure = 0;
    rig().env.fpga.SetSocketCtrl(0xF000);
    rig().env.fpga.SetEngineReg(fpga::ENG_BIT_ERRORS, 0);
}

}  // namespace
