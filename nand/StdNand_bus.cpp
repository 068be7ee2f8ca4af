// NAND bus primitives: command and address cycles to all DUTs at once, busy waits,
// resets, block translation, die switching, DUT selection and failure reporting.
#include <cstring>

#include "LM_Phapi.h"
#include "hardware/NANDHardwareAPI.h"
#include "nand/StdNand.h"
#include "os.h"

namespace {

const u8 CMD_READ = 0x00;
const u8 CMD_READ_CONFIRM = 0x30;
const u8 CMD_PROGRAM = 0x80;
const u8 CMD_PROGRAM_CONFIRM = 0x10;
const u8 CMD_ERASE = 0x60;
const u8 CMD_STATUS = 0x70;
const u8 CMD_RESET = 0xFF;

const u32 FLAGA_PER_DUT_ADDR = 0x100;
const u32 FLAGA_CE_AFTER_CMD = 0x10000;
const u32 FLAGA_GANG_WRITE_MASKED = 0x10;
const u32 FLAGB_FF_BEFORE_DUT_CHANGE = 0x20;
const u32 FLAGC_STATUS_PER_POLL = 0x2;
const u32 FLAGC_SUBTRACT_STARTBLK = 0x1000;

const u32 SHORT_DELAY = 10;

u16 SocketOf(int dut) { return static_cast<u16>(4 - dut); }

}  // namespace

// ---------------------------------------------------------------- addresses

u32 StdNand::DeviceAddrCompute(u32 block, u32 page) { return (block << 12) | page; }

bool StdNand::AddrLayoutGet(u32* cycles, u32* columnBytes) const {
    switch (m_AleStyle) {
        case 0: *cycles = 3; *columnBytes = 1; return true;
        case 1: *cycles = 4; *columnBytes = 1; return true;
        case 2:
        case 4: *cycles = 4; *columnBytes = 2; return true;
        case 3:
        case 5:
        case 6:
        case 7: *cycles = 5; *columnBytes = 2; return true;
        default: return false;
    }
}

u32 StdNand::AddrCyclesBuild(const u32* dieBlocks, u32 page, u16 column, u8 cycles[MAX_ADDR_CYCLES][NUM_DUTS],
                             u32* rowStart) const {
    std::memset(cycles, 0, MAX_ADDR_CYCLES * NUM_DUTS);
    u32 count, columnBytes;
    if (!AddrLayoutGet(&count, &columnBytes)) return 0;
    for (int k = 0; k < NUM_DUTS; ++k) {
        u32 row = dieBlocks[k] * m_PagesPerBlk + (page % 65536);
        cycles[0][k] = static_cast<u8>(column);
        if (columnBytes == 2) cycles[1][k] = static_cast<u8>(column >> 8);
        for (u32 i = 0; i < 3; ++i) cycles[columnBytes + i][k] = static_cast<u8>(row >> (8 * i));
    }
    if (rowStart != nullptr) *rowStart = columnBytes;
    return count;
}

void StdNand::GenerateDevAddr(const u32* dieBlocks, u32 page, u32 words[MAX_ADDR_CYCLES]) {
    u8 cycles[MAX_ADDR_CYCLES][NUM_DUTS];
    if (AddrCyclesBuild(dieBlocks, page, 0, cycles, nullptr) == 0) return;
    for (int i = 0; i < MAX_ADDR_CYCLES; ++i) {
        words[i] = 0;
        for (int k = 0; k < NUM_DUTS; ++k) words[i] |= static_cast<u32>(cycles[i][k]) << (8 * k);
    }
}

u32 StdNand::NumDies() const { return ((m_devparms_p->flags_c >> 8) & 0xF) + 1; }

// ---------------------------------------------------------------- single bus cycles

void StdNand::CmdWrite(u8 command) {
    m_nandapi_p->SetCLE(true);
    GangWrite(command);
    m_nandapi_p->SetCLE(false);
}

void StdNand::AddrWrite(u8 value) {
    m_nandapi_p->SetALE(true);
    GangWrite(value);
    m_nandapi_p->SetALE(false);
}

void StdNand::CEHigh() { m_nandapi_p->PinSet(static_cast<PIN_NAME_E>(m_pinCE), PIN_LEVEL_HIGH); }
void StdNand::CELow() { m_nandapi_p->PinSet(static_cast<PIN_NAME_E>(m_pinCE), PIN_LEVEL_LOW); }

void StdNand::CEPulse() {
    CEHigh();
    CELow();
}

void StdNand::GangWrite(u16 value) { m_nandapi_p->m_gang_data_p.Write(value); }
u16 StdNand::GangRead() { return m_nandapi_p->m_gang_data_p.Read(); }
void StdNand::CompareDataSet(u16 value) { m_nandapi_p->m_compare_data_p.Write(value); }
u16 StdNand::CompareDataGet() { return m_nandapi_p->m_compare_data_p.Read(); }
void StdNand::CompareMaskSet(u16 value) { regio::Reg16(theLM_Phapi.CompareMaskAddrGet()).Write(value); }

void StdNand::AddrWritePerDut(const u8 bytes[NUM_DUTS]) {
    m_nandapi_p->AddrWriteSet(bytes[0], bytes[1], bytes[2], bytes[3]);
}

void StdNand::DataWritePerDut(const u16 words[NUM_DUTS]) {
    for (int k = 0; k < NUM_DUTS; ++k) m_nandapi_p->m_DUT_WDATA_p[k].Write(words[k]);
    u16 select = m_nandapi_p->m_DUT_DATA_SEL_p.Read();
    m_nandapi_p->m_DUT_DATA_SEL_p.Write(0xFFFF);
    GangWrite(0);
    m_nandapi_p->m_DUT_DATA_SEL_p.Write(select);
    for (int k = 0; k < NUM_DUTS; ++k) m_nandapi_p->m_DUT_WDATA_p[k].Write(0);
}

void StdNand::GetDutsValue(u16 out[NUM_DUTS]) {
    for (int k = 0; k < NUM_DUTS; ++k) out[k] = m_pDutReadData[k].Read();
}

void StdNand::PageProgramGang(const u8* data, u32 words) {
    if (m_DataWidth == 16) {
        m_nandapi_p->DataWriteBuff16(reinterpret_cast<const u16*>(data), words);
        return;
    }
    bool masked = (m_devparms_p->flags_a & FLAGA_GANG_WRITE_MASKED) != 0;
    u32 irq = masked ? OsIntMask() : 0;
    m_nandapi_p->DataWriteBuff8(data, words);
    if (masked) OsIntRestore(irq);
}

// ---------------------------------------------------------------- busy wait, command and address

int StdNand::BusyWait(int polls, DEV_OP_E op, u32 address, bool report) {
    CompareDataSet(m_ReadyBit);
    CompareMaskSet(static_cast<u16>(~m_ReadyBit));
    CmdWrite(CMD_STATUS);
    if (polls <= 0) return 0;
    u8 busy = 0;
    for (int i = 0; i < polls; ++i) {
        busy = static_cast<u8>(GangRead());
        if (busy == 0) return 0;
        if (m_devparms_p->flags_c & FLAGC_STATUS_PER_POLL) CmdWrite(CMD_STATUS);
        IdleLoop(SHORT_DELAY);
    }
    if (!report) return 0;
    return MisCompare(op, busy, address, 0) == 0 ? 1 : 0;
}

void StdNand::WritePastDeviceCheck() {
    // A DUT in the job whose block lies past the device would have another block written.
    if (m_DutsPastDeviceInJob & m_DutsWanted) ErrorRaise(40, __LINE__, nullptr);
}

int StdNand::BlkAddSet(u8 command, bool wait, u32 block, u32* dieBlocks, u32 page, int polls, bool rowOnly) {
    if (command == CMD_PROGRAM || command == CMD_ERASE) WritePastDeviceCheck();
    u32 address = DeviceAddrCompute(block, page);
    if (BusyWait(polls, DEV_OP_READ, address)) return 1;
    bool resetFirst = (m_bResetBeforeProg && command == CMD_PROGRAM) ||
                      (m_bResetBeforeRead && (command == CMD_READ || command == CMD_READ_CONFIRM));
    if (resetFirst) {
        CEPulse();
        CmdWrite(CMD_RESET);
        if (BusyWait(static_cast<int>(m_reset_timeout), DEV_OP_READ, 0)) return 1;
    }
    u8 cycles[MAX_ADDR_CYCLES][NUM_DUTS];
    u32 rowStart = 0;
    u32 count = AddrCyclesBuild(dieBlocks, page, 0, cycles, &rowStart);
    if (count == 0) return 0;  // no valid address style: nothing goes out
    CmdWrite(command);
    if (m_devparms_p->flags_a & FLAGA_CE_AFTER_CMD) CEPulse();
    bool masked = (m_devparms_p->flags_a & FLAGA_PER_DUT_ADDR) != 0;
    for (u32 i = rowOnly ? rowStart : 0; i < count; ++i) {
        u32 irq = masked ? OsIntMask() : 0;
        AddrWritePerDut(cycles[i]);
        if (masked) OsIntRestore(irq);
    }
    if (wait) {
        if (BusyWait(polls, DEV_OP_READ, address)) return 1;
        CmdWrite(command);  // a reading device returns to data output
    }
    return 0;
}

// ---------------------------------------------------------------- resets

int StdNand::ResetDie() {
    CEPulse();
    CmdWrite(CMD_RESET);
    if (BusyWait(static_cast<int>(m_reset_timeout), DEV_OP_READ, 0)) return 1;
    u32 zeros[NUM_DUTS] = {0, 0, 0, 0};
    int r = BlkAddSet(CMD_READ, true, 0, zeros, 0, static_cast<int>(m_read_timeout), false);
    CEHigh();
    return r != 0 ? 1 : 0;
}

int StdNand::ResetDevice() {
    // Every operation starts and ends here: DUTs left out for a block past the device
    // come back.
    DutsPastDeviceApply(0);
    int r = 0;
    for (u32 d = 0; d < NumDies() && r == 0; ++d) {
        SwitchToDie(d, nullptr);
        r |= ResetDie();
    }
    SwitchToDie(0, nullptr);
    CEHigh();
    return r;
}

// ---------------------------------------------------------------- blocks and dies

int StdNand::BlockNumTranslate(u32 block, u32* physBlocks, u32* dieBlocks, u32* dieIndex) {
    bool inRange = m_bb_mgr_p != nullptr &&
                   (block < m_bb_mgr_p->NumBlocksProgGet() || block < m_bb_mgr_p->NumBlocksReadGet());
    u32 work[NUM_DUTS];
    for (int k = 0; k < NUM_DUTS; ++k) {
        work[k] = (physBlocks == nullptr || inRange) ? block : physBlocks[k];
        dieBlocks[k] = work[k];
        if (physBlocks != nullptr) physBlocks[k] = work[k];
        if (dieIndex != nullptr) dieIndex[k] = 0;
    }
    if (physBlocks != nullptr && inRange) {
        m_bb_mgr_p->BlockNumTranslate(block, work);
        for (int k = 0; k < NUM_DUTS; ++k) physBlocks[k] = dieBlocks[k] = work[k];
    }
    bool subtract = (m_devparms_p->flags_c & FLAGC_SUBTRACT_STARTBLK) != 0;
    u8 pastDevice = 0;
    for (int k = 0; k < NUM_DUTS; ++k) {
        for (u32 j = 0; m_pDieInfo != nullptr && j < NumDies(); ++j) {
            const NandDieInfo& die = m_pDieInfo[j];
            if (die.first_blk <= work[k] && work[k] <= die.last_blk) {
                if (dieIndex != nullptr) dieIndex[k] = j;
                dieBlocks[k] = work[k] - (subtract ? die.first_blk : 0);
                break;
            }
        }
        if (work[k] >= m_DevBlocks) pastDevice |= static_cast<u8>(1 << k);
    }
    DutsPastDeviceApply(pastDevice);
    return 1;
}

void StdNand::DutsPastDeviceApply(u8 pastDevice) {
    u8 returning = static_cast<u8>(m_DutsPastDevice & ~pastDevice);
    if ((pastDevice | returning) == 0) return;
    u8 inJob = static_cast<u8>((theLM_Phapi.ActiveDUTMaskGet() | m_DutsOff) & 0xF);
    // A DUT left out already stays counted as in the job.
    m_DutsPastDeviceInJob = static_cast<u8>((pastDevice & inJob) | (pastDevice & m_DutsPastDeviceInJob));
    m_DutsPastDevice = pastDevice;
    SetDutsState(m_DutsWanted);
    // A DUT that missed on-die ECC switches while it was out must get the next one.
    if (returning) m_ChipECCState = CHIP_ECC_UNKNOWN;
}

int StdNand::SwitchToDie(u32 die, u32* dieIndex) {
    if (NumDies() == 1) return 1;
    CEHigh();
    u32 wanted = 0xFF;
    if (dieIndex != nullptr) {
        wanted = 0;
        for (int k = 0; k < NUM_DUTS; ++k)
            if (dieIndex[k] == die) wanted |= 1u << k;
    }
    if (!SetDutsState(wanted)) return 0;
    m_pinCE = m_pDieInfo[die].pinCE;
    CELow();
    m_devparms_p->dev_id = static_cast<u16>(m_pDieInfo[die].dev_id);
    return 1;
}

int StdNand::CheckDieExist(u32 die, u32* dieIndex) {
    if (NumDies() == 1 || dieIndex == nullptr) return 1;
    for (int k = 0; k < NUM_DUTS; ++k)
        if (dieIndex[k] == die) return 1;
    return 0;
}

// ---------------------------------------------------------------- DUT selection

int StdNand::GetSocketEnumFromWord(u16 socket) { return socket <= 4 ? socket : 0; }

bool StdNand::SetDutsState(u32 wanted) {
    m_DutsWanted = static_cast<u8>(wanted);
    wanted &= ~static_cast<u32>(m_DutsPastDevice);
    if (m_devparms_p->flags_b & FLAGB_FF_BEFORE_DUT_CHANGE) GangWrite(0xFF);
    u16 active = theLM_Phapi.ActiveDUTMaskGet();
    for (int k = 0; k < NUM_DUTS; ++k) {
        u32 bit = 1u << k;
        int socket = GetSocketEnumFromWord(static_cast<u16>(BadBlockMgr::SocketNumChange(k + 1)));
        if (!(wanted & bit) && (active & bit)) {
            m_flashapi_p->SocketStateSet(4, socket);
            m_DutsOff |= bit;
            if (m_bLegacyPins) {
                CEHigh();
                CELow();
            }
        } else if ((wanted & bit) && !(active & bit) && (m_DutsOff & bit)) {
            m_flashapi_p->SocketStateSet(1, socket);
            m_DutsOff &= ~bit;
            if (m_bLegacyPins) CELow();
        }
    }
    return (theLM_Phapi.ActiveDUTMaskGet() & 0xF) != 0;
}

void StdNand::DisableAllDutsExcept(int keep, u8 saved[NUM_DUTS]) {
    for (int k = 0; k < NUM_DUTS; ++k) {
        int state = m_flashapi_p->SocketStateGet(SocketOf(k));
        saved[k] = 0;
        if (k != keep && state == 1) {
            m_flashapi_p->SocketStateSet(4, SocketOf(k));
            saved[k] = 1;
        }
    }
}

void StdNand::EnableDutsExcept(int keep, const u8 saved[NUM_DUTS]) {
    for (int k = 0; k < NUM_DUTS; ++k)
        if (k != keep && saved[k]) m_flashapi_p->SocketStateSet(1, SocketOf(k));
}

int StdNand::PageProgramDut(int keep, u32 block, u32* dieBlocks, u32 page, const u8* data, u32 words) {
    u8 saved[NUM_DUTS];
    CEHigh();
    DisableAllDutsExcept(keep, saved);
    CEPulse();
    int r = 2;
    int polls = static_cast<int>(m_devparms_p->prog_polls);
    if (BlkAddSet(CMD_PROGRAM, false, block, dieBlocks, page, polls) == 0) {
        r = 1;
        if (m_flashapi_p->SysEvtChk() == 0) {
            PageProgramGang(data, words);
            CmdWrite(CMD_PROGRAM_CONFIRM);
            IdleLoop(SHORT_DELAY);
            BusyWait(polls, DEV_OP_PROGRAM, DeviceAddrCompute(block, page), false);
            r = 0;
        }
    }
    EnableDutsExcept(keep, saved);
    CEPulse();
    return r;
}

// ---------------------------------------------------------------- failure reporting

u8 StdNand::MisCompare(DEV_OP_E op, u8 dutMask, u32 address, u16 value) {
    // While DUTs are out for a die switch every caller goes on, so each restore is reached.
    // DUTs out only for a per-socket page are put back by its caller whatever the answer:
    // the host's stop counts there.
    if (dutMask == 0) return m_DutsOff != 0 ? 1 : 0;
    theLM_Phapi.SocketFailStatusSet(op, dutMask, address);
    u8 answer = m_flashapi_p->MisCompare(op, dutMask, address, value);
    return (m_DutsOff & ~static_cast<u32>(m_DutsOffForPage)) != 0 ? 1 : answer;
}

void StdNand::IdleLoop(u32 turns) { OsIdleLoop(turns); }
