// NANDHardwareAPI: the SM engine. It writes or compares one page from a block-RAM buffer
// while the processor prepares the next; its parameters, start, result polls, reset, the
// hand-over of the bus, and the FPGA's bit-error records.
#include <algorithm>

#include "LM_Phapi.h"
#include "fpga_regs.h"
#include "hardware/NANDHardwareAPI.h"
#include "hardware/NandHwDebug.h"

using nandhw::DebugPrintf;
using nandhw::kFile;

namespace {
// The two top bits select who uses the block RAM. TS_SetBRAM_Mux replaces them as one field, so
// its argument 2 becomes 0x80000000.
const u32 MSCTRL_MUX_BITS = 0xC0000000u;
const u32 MSCTRL_MUX_ENGINE = 0x80000000u;

// Count register.
const u32 COUNT_ADDR_BYTES = 0x7;
const u32 COUNT_TWO_BYTE_READ = 0x10;
const u32 COUNT_INTERLEAVED_VERIFY = 0x20;
const u32 COUNT_X8 = 0x300;
const u32 COUNT_X16 = 0x400;
const u32 COUNT_WS_SHIFT = 12;
const u32 COUNT_WS_MASK = 0x7000;

// Start register.
const u32 START_WORDS = 0xFFFF;
const u32 START_BUFFER1 = 0x20000000;
const u32 START_BUFFER1_OFFSET_SHIFT = 16;

const u32 ENGINE_LOW_BYTE = 0xFF;
const u32 SLOT_WORDS = 5;
// A slot fills five words, but the second one starts at word 8; words 5-7 are left alone.
const u32 SLOT1_FIRST_WORD = 8;
const u32 PRE_REV4_BUFFER1_BYTES = 0x1000;
const u32 BUSYWAIT_CLOCKS_PER_US = 48;

const u32 SECTOR_ROWS = 16;
const u32 SECTOR_528 = 528;
const u32 SECTOR_MAIN = 512;
const u32 SECTOR_SPARE = 16;
const u32 MAX_ERR_RECORDS = 255;
}  // namespace

// Call this before starting a page or handing over the bus: the data mask, buffer 1 positions and
// data width set here are used by the calls that follow. As an example of the count register, 5
// address cycles, a two-command read, 2 wait states and 8-bit data give 0x5 + 0x10 + 0x2000 +
// 0x300 = 0x2315.
void NANDHardwareAPI::SM_InitNandParameters(const NAND_API_PARMS* parms) {
    u32 count = parms->NumAddrBytes & COUNT_ADDR_BYTES;
    if (parms->TwoByteReadCmd) count |= COUNT_TWO_BYTE_READ;
    count |= (parms->WaitStates << COUNT_WS_SHIFT) & COUNT_WS_MASK;
    // On the 0xF112 and 0xF117 FPGAs m_fpga_revision is 0, so they take the smaller offset here;
    // their buffer 1 is given to the engine through m_buf1_ts_addr as well.
    const bool rev4 = m_fpga_revision >= 4;
    switch (parms->DataWidth) {
        case 8:
            count |= COUNT_X8;
            m_data_mask = 0xFF;
            // The offset counts bus words. Before revision 4, 0x1000 words of 8 bits and 0x800
            // words of 16 bits both come to 0x1000 bytes, which is where BramBuffer places buffer
            // 1 for the processor. The two sides must agree, or the engine would work on other
            // data than was copied.
            m_buf1_offset = rev4 ? 0x4000 : 0x1000;
            m_buf1_ts_addr = 0x2400;
            break;
        case 16:
            count |= COUNT_X16;
            m_data_mask = 0xFFFF;
            m_buf1_offset = rev4 ? 0x1000 : 0x800;
            m_buf1_ts_addr = 0x1200;
            break;
        default: ExcErrorMsg(32, __LINE__, kFile, "unsupported data width"); return;
    }
    m_data_width = static_cast<u8>(parms->DataWidth);

    // The block-RAM write between write and read-back drives the bus away from the value.
    SM_COUNT_REG.Write(count);
    m_FPGA_BRAM_p.Write(0);
    const u32 count_back = SM_COUNT_REG.Read();
    if (count_back != count) {
        ExcErrorMsg(32, __LINE__, kFile, "SM_COUNT_REG verify fail");
        return;
    }
    const u32 start = parms->PageSize & START_WORDS;
    m_SM_START_ADDR_REG.Write(start);
    m_FPGA_BRAM_p.Write(0);
    const u32 start_back = m_SM_START_ADDR_REG.Read();
    if (start_back != start) {
        ExcErrorMsg(32, __LINE__, kFile, "m_SM_START_ADDR_REG verify fail");
        return;
    }
    DebugPrintf("NandAPI params: PageSize=%d\tNumAddrBytes=%d\tTwoByteReadCmd=%d\tWaitStates=%d\n",
                static_cast<int>(start_back & START_WORDS), static_cast<int>(count_back & COUNT_ADDR_BYTES),
                (count_back & COUNT_TWO_BYTE_READ) ? 1 : 0,
                static_cast<int>((count_back & COUNT_WS_MASK) >> COUNT_WS_SHIFT));

    if (HasBusyPollDelay()) {
        // At 48 clocks per microsecond, a wait of 10 microseconds is written as 480.
        const u32 clocks = parms->uSdelayBusyPoll * BUSYWAIT_CLOCKS_PER_US;
        m_SM_BUSYWAIT_REG.Write(clocks);
        DebugPrintf("*m_SM_BUSYWAIT_REG = #%d(clks at 48Mhz)\n", static_cast<int>(clocks));
    } else if (parms->uSdelayBusyPoll != 0) {
        // A wait the FPGA cannot make is only logged; the set-up carries on without it.
        DebugPrintf("*WARNNING, Delay before busy poll NOT supportted while uSdelayBusyPoll = #%d!!!!!\n",
                    static_cast<int>(parms->uSdelayBusyPoll));
    }
}

// 0xF116 has the wait at any revision, 0xF110 and 0xF111 from revision 6. The remaining versions
// do not get it.
bool NANDHardwareAPI::HasBusyPollDelay() const {
    if (!m_speedup) return false;
    if (m_fpga_version == 0xF116) return true;
    return (m_fpga_version == 0xF110 || m_fpga_version == 0xF111) && m_fpga_revision >= 6;
}

// The registers are read back only after all of them have been written and the engine reset, so
// the check covers the final state. The array holds copies of the handles, which still address the
// same registers.
void NANDHardwareAPI::SetFPGADefaults() {
    const regio::Reg32 regs[] = {SM_COUNT_REG,      m_SM_START_ADDR_REG, m_SM_DATA_MASK_REG,
                                 m_SM_PIN_MASK_REG, m_SM_PIN_FLAGS_REG,  m_PIN_FUNC_REG};
    for (const regio::Reg32& r : regs) r.Write(0);
    SM_Clear();
    // ExtPinEnable raises an error on FPGAs without the extended pins, even when asked to switch
    // them off.
    if (IsDUTSpecificCESupported()) ExtPinEnable(false);
    for (const regio::Reg32& r : regs) {
        if (r.Read() != 0) {
            ExcErrorMsg(32, __LINE__, kFile, "SetFPGADefaults: Register reset fail");
            return;
        }
    }
}

// The masks come from fields: m_data_mask from SM_InitNandParameters, the pin bits and flags from
// InitPins. If either has not run, its mask is still 0 and the engine gets none of those pins. The
// RAM is switched over last.
void NANDHardwareAPI::SM_SetSwitchMask(int ram_mux, int input_sel) {
    m_SM_DATA_MASK_REG.Write(m_data_mask);
    m_SM_PIN_MASK_REG.Write(m_pin_func_bits);
    m_SM_PIN_FLAGS_REG.Write(m_pin_flags);
    TS_DataInputSel(input_sel);
    TS_SetBRAM_Mux(ram_mux);
}

// Only the registers are cleared. The stored masks stay, so SM_SetSwitchMask can hand the bus over
// again without a new set-up.
void NANDHardwareAPI::SM_ResetSwitchMask() {
    m_SM_DATA_MASK_REG.Write(0);
    m_SM_PIN_MASK_REG.Write(0);
    m_SM_PIN_FLAGS_REG.Write(0);
    TS_DataInputSel(0);
    TS_SetBRAM_Mux(0);
}

void NANDHardwareAPI::TS_DataInputSel(int input_sel) {
    if (input_sel == 0) {
        m_SM_CTRL_REG.ClearBits(fpga::ENGCTRL_DATA_INPUT_SEL);
    } else if (input_sel == 1) {
        m_SM_CTRL_REG.SetBits(fpga::ENGCTRL_DATA_INPUT_SEL);
    } else {
        ExcErrorMsg(32, __LINE__, kFile, "assert failed: false");
    }
}

void NANDHardwareAPI::TS_SetBRAM_Mux(int ram_mux) {
    if (ram_mux != 0 && ram_mux != 2) {
        ExcErrorMsg(32, __LINE__, kFile, "assert failed: false");
        return;
    }
    // The lower 30 bits belong to other mass-storage settings and are written back unchanged.
    u32 v = m_MS_CTRL_REG.Read() & ~MSCTRL_MUX_BITS;
    if (ram_mux == 2) v |= MSCTRL_MUX_ENGINE;
    m_MS_CTRL_REG.Write(v);
}

void NANDHardwareAPI::SM_Clear() {
    m_SM_CTRL_REG.SetBits(fpga::ENGCTRL_RESET);
    // Hold the reset until the controller's timer moves on (any change: a wrap or a
    // skipped tick still ends the wait); a timer that never moves is a fault.
    const regio::Reg16 timer(fpga::TIMER16);
    const u16 start = timer.Read();
    u32 reads = 0;
    while (timer.Read() == start) {
        if (++reads >= SM_CLEAR_TIMER_READS) {
            ExcErrorMsg(32, __LINE__, kFile, "Clear: timer does not run");
            return;
        }
    }
    // Writing the whole register ends the reset and also drops the data input selection, so a
    // caller that needs input 1 must select it again after this.
    m_SM_CTRL_REG.Write(0);
    m_SM_START_ADDR_REG.Write(0);

    // Busy is tested first to give a stuck engine its own message; any other bit left over is a
    // failed reset.
    u32 ctrl = m_SM_CTRL_REG.Read();
    if (ctrl & fpga::ENGCTRL_BUSY) {
        ExcErrorMsg(32, __LINE__, kFile, "Clear: SM busy fail");
        return;
    }
    if (ctrl != 0) {
        ExcErrorMsg(32, __LINE__, kFile, "Clear: SM reset failed");
        return;
    }
    // The compare result must start at zero because SM_VerData_GetResult merges this register into
    // its verdict, where an old mismatch would fail the next page.
    if (SM_COMP_Q_REG.Read() != 0) {
        ExcErrorMsg(32, __LINE__, kFile, "Clear: Compare result reset failed");
        return;
    }
    if (m_SM_BITERR_REG.Read() != 0) ExcErrorMsg(32, __LINE__, kFile, "Clear: BitError result reset failed");
}

// Buffer 1 has a window of its own from revision 4 and on the TS FPGAs, which need the separate
// test because their m_fpga_revision is 0. Older ones keep it 0x1000 bytes above buffer 0.
regio::Reg32 NANDHardwareAPI::BramBuffer(bool buffer1) const {
    if (!buffer1) return m_FPGA_BRAM_p;
    if (m_fpga_revision >= 4 || IsTSSupported()) return m_FPGA_BRAM3_p;
    return m_FPGA_BRAM_p.Offset(PRE_REV4_BUFFER1_BYTES);
}

void NANDHardwareAPI::SM_SetNandAddr(const u32 words[5], bool slot1) {
    const regio::Reg32 slot = m_ADDR_SLOTS_p.At(slot1 ? SLOT1_FIRST_WORD : 0);
    for (u32 i = 0; i < SLOT_WORDS; ++i) slot.At(i).Write(words[i]);
}

void NANDHardwareAPI::CopyData2BRAM(const void* data, bool buffer1, u32 bytes) {
    // Whole 32-bit words in the controller's byte order; the bytes of a last partial word
    // beyond the data are FFh (never read past the caller's buffer).
    const u8* p = static_cast<const u8*>(data);
    const regio::Reg32 buf = BramBuffer(buffer1);
    // Rounded up to whole words: 6 bytes make 2 words, the second holding bytes 4 and 5 followed
    // by FFh FFh. Zero bytes write nothing.
    const u32 words = (bytes + 3) / 4;
    for (u32 i = 0; i < words; ++i) {
        u32 w = 0;
        for (u32 b = 0; b < 4; ++b) w = (w << 8) | (4 * i + b < bytes ? p[4 * i + b] : 0xFFu);
        buf.At(i).Write(w);
    }
}

// The operation bit starts the engine, so both addresses must be in place before it. SetBits
// leaves the data input selection as it was, and op_bits of 0 loads the addresses without starting
// anything.
void NANDHardwareAPI::StartEngine(u32 start, bool set_stream, u32 stream, u32 op_bits) {
    m_SM_START_ADDR_REG.Write(start);
    if (set_stream) m_TS_BRAM_ADDR_REG.Write(stream);
    if (op_bits != 0) m_SM_CTRL_REG.SetBits(op_bits);
}

// Returns as soon as the page is started; SM_ProgData_GetResult waits for the end. Until then the
// buffer and address slot in use should be left alone and the other pair filled. On 8-bit data
// from revision 4, 2112 words from buffer 1 give a start value of 0x60000840.
void NANDHardwareAPI::SM_DataWriteBuff8(u32 words, bool buffer1) {
    u32 start = words & START_WORDS;
    if (buffer1) start |= START_BUFFER1 | (m_buf1_offset << START_BUFFER1_OFFSET_SHIFT);
    StartEngine(start, IsTSSupported(), buffer1 ? m_buf1_ts_addr : 0, fpga::ENGCTRL_PAGE_WRITE);
}

// The return value is always 0 and says nothing about the data; the verdict comes from
// SM_VerData_GetResult. formA chooses between the engine's two compare operations.
int NANDHardwareAPI::SM_DataCompareBuff8(u32 words, bool buffer1, bool formA) {
    u32 start = words & START_WORDS;
    if (buffer1) start |= START_BUFFER1 | (m_buf1_offset << START_BUFFER1_OFFSET_SHIFT);
    StartEngine(start, IsTSSupported(), buffer1 ? m_buf1_ts_addr : 0,
                formA ? fpga::ENGCTRL_PAGE_COMPARE : fpga::ENGCTRL_PAGE_COMPARE2);
    return 0;
}

// The wait is bounded by a number of register reads, not by time. A low byte of zero means the
// engine and all DUTs are done.
u8 NANDHardwareAPI::PollEngine(u32 polls, const char* who) {
    u32 low = 0;
    for (u32 i = 0; i < polls; ++i) {
        low = m_SM_CTRL_REG.Read() & ENGINE_LOW_BYTE;
        if (low == 0) return 0;
    }
    u8 result = 0xFF;
    const u32 busy = (low & fpga::ENGCTRL_DUT_BUSY_MASK) >> fpga::ENGCTRL_DUT_BUSY_SHIFT;
    if (low & fpga::ENGCTRL_BUSY) {
        DebugPrintf("%s: SM timeout\n", who);
    } else if (busy != 0) {
        DebugPrintf("%s: DUT timeout, mask 0x%X\n", who, busy);
        // A DUT that never became ready counts both as failed and as unfinished: DUT 1 alone gives
        // 0x22.
        result = static_cast<u8>(busy | (busy << 4));
    } else {
        DebugPrintf("%s: unexpected failure \n", who);
    }
    // After a timeout the engine is reset so that it does not stay in the unfinished operation.
    // Only the reset bit is cleared again, so unlike SM_Clear this keeps the data input selection.
    m_SM_CTRL_REG.SetBits(fpga::ENGCTRL_RESET);
    m_SM_CTRL_REG.ClearBits(fpga::ENGCTRL_RESET);
    return result;
}

u8 NANDHardwareAPI::SM_ProgData_GetResult() { return PollEngine(SM_PROG_POLLS, "ProgData_GetResult"); }

u8 NANDHardwareAPI::SM_VerData_GetResult() {
    // Kept in 32 bits so that compare bits above the low byte show up in the range check instead
    // of vanishing in the cast.
    u32 result = PollEngine(SM_VER_POLLS, "VerData_GetResult");
    const u32 comp = SM_COMP_Q_REG.Read();
    // A timeout and a mismatch can both be present: 0x22 from the poll and 0x01 from the compare
    // give 0x23, meaning DUTs 0 and 1 failed and DUT 1 did not finish.
    result |= comp;
    if (result > 0xFF) {
        DebugPrintf("VerData_GetResult: SM_COMP_Q_REG return 0x%X\n", comp);
        ExcErrorMsg(32, __LINE__, kFile, "VerData_GetResult: invalid SM_COMP_Q_REG");
    }
    return static_cast<u8>(result);
}

void NANDHardwareAPI::SM_SetInterleavedVerify(bool on) {
    if (on)
        SM_COUNT_REG.SetBits(COUNT_INTERLEAVED_VERIFY);
    else
        SM_COUNT_REG.ClearBits(COUNT_INTERLEAVED_VERIFY);
}

// The raw register, one byte per DUT, is returned on every path. The records are read only when
// the FPGA has them, a budget is set and the caller passed a table; their errors are added to that
// table, so the caller clears it beforehand.
u32 NANDHardwareAPI::GetBitErrStatus(u8 (*counts)[DUTS], u16 main_bytes) {
    const u32 v = m_SM_BITERR_REG.Read();
    if (m_ERRB_RECORDS_p.IsNull() || v == 0 || m_err_bits_per_sector == 0 || counts == nullptr) return v;
    const u16 active = theLM_Phapi.ActiveDUTMaskGet();
    // The total over the active DUTs tells how many errors the records have to explain. With DUTs
    // 0 and 1 active, 0x00000302 gives 2 + 3 = 5.
    u32 total = 0;
    for (int k = 0; k < DUTS; ++k)
        if (active & (1u << k)) total += (v >> (8 * k)) & 0xFF;
    if (total == 0) return v;
    DebugPrintf("dwErrBRegValue = 0x%X\n", v);

    u32 assigned = 0;
    // Reading stops once the records account for the total; the fixed limit ends the loop if they
    // never add up to it.
    for (u32 r = 0; r < MAX_ERR_RECORDS && assigned < total; ++r) {
        const u32 rec = m_ERRB_RECORDS_p.At(r).Read();
        DebugPrintf("ErrBRecord = 0x%X\n", rec);
        // The record's upper half is a position in bus words, turned into bytes here: position 264
        // on a 16-bit part is byte 528, which is row 1 in the contiguous layout.
        const u32 bytes = (rec >> 16) * m_data_width / 8;
        u32 row;
        // In the split layout main and spare bytes of a sector share a row. With 2048 main bytes,
        // byte 1000 falls in row 1, and so does byte 2070, which is 22 bytes into the spare area.
        if (m_sector_structure == 0)
            row = bytes / SECTOR_528;
        else
            row = bytes < main_bytes ? bytes / SECTOR_MAIN : (bytes - main_bytes) / SECTOR_SPARE;
        for (int k = 0; k < DUTS; ++k) {
            const u32 e = (rec >> (4 * k)) & 0xF;
            if (!(active & (1u << k)) || e == 0) continue;
            // Counted before the row check, so that an error without a row still brings the loop
            // closer to its end.
            assigned += e;
            // A position beyond the page has no row; a count stops at 255 and still fails
            // every budget below it.
            if (row >= SECTOR_ROWS) continue;
            counts[row][k] = static_cast<u8>(std::min<u32>(0xFF, counts[row][k] + e));
        }
    }
    return v;
}
