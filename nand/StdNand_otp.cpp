// The OTP area: blank check, program, verify and read of the OTP pages and the
// protection of the area; this part's own command sets, and the generic form driven by
// the OTP record's command bytes.
#include "LM_Phapi.h"
#include "hardware/NANDHardwareAPI.h"
#include "nand/StdNand.h"
#include "os.h"

namespace {

const u32 kCEPulseAfterCommand = 0x10000;  // flags_a
const u32 kPerDutAddress = 0x100;          // flags_a: address cycles with interrupts masked

const u8 CMD_READ = 0x00, CMD_READ_CONFIRM = 0x30, CMD_PROGRAM = 0x80, CMD_PROGRAM_CONFIRM = 0x10,
         CMD_STATUS = 0x70;
// This part's OTP commands without the mode switch.
const u8 CMD_OTP_READ = 0xAF, CMD_OTP_PROGRAM = 0xA0, CMD_OTP_PROTECT = 0xA5;
const u8 FEATURE_OTP = 0x90;

// Status passes: ready, not protected, no failure (bits 0, 1, 5, 6, 7); for protect
// bits 0, 1, 5 and 6.
const u16 STATUS_PASS = 0xE0, STATUS_PASS_MASK = 0xFF1C;
const u16 STATUS_PROTECT_PASS = 0x60, STATUS_PROTECT_MASK = 0xFF9C;

const int SELECT_PROGRAM = 1, SELECT_PROTECT = 2;
const u32 kProgramTurns = 10;
const u32 kStatusTurns = 10;
const u32 kOtpReadDelayA = 50000;
const u32 kOtpReadDelayB = 5;

// Protect addresses block 0, page 1, column 0.
const u32 kProtectPage = 1;

}  // namespace

// ---------------------------------------------------------------- shared pieces

void StdNand::CmdAddrCycles(u8 command, const u32* dieBlocks, u32 page, u16 column, bool rowOnly,
                            bool perDutMasked) {
    u8 cycles[MAX_ADDR_CYCLES][NUM_DUTS];
    u32 rowStart = 0;
    const u32 n = AddrCyclesBuild(dieBlocks, page, column, cycles, &rowStart);
    if (n == 0) return;
    CmdWrite(command);
    if (m_devparms_p->flags_a & kCEPulseAfterCommand) CEPulse();
    const bool masked = perDutMasked && (m_devparms_p->flags_a & kPerDutAddress) != 0;
    for (u32 i = rowOnly ? rowStart : 0; i < n; ++i) {
        const u32 irq = masked ? OsIntMask() : 0;
        AddrWritePerDut(cycles[i]);
        if (masked) OsIntRestore(irq);
    }
}

u32 StdNand::OtpSectorAddress(const NAND_OTP_Sector& s) { return ((s.block << 12) | s.page) + s.column; }

u32 StdNand::OtpSectorWords(const NAND_OTP_Sector& s) {
    u64 start = 0;
    u32 size = 0;
    if (!SectorLocate(s.sector, start, size)) return 0;
    return size / (m_DataWidth / 8);
}

bool StdNand::OtpSectorInWindow(const NAND_OTP_Sector& s, const ImagePageInfo& info) const {
    return s.sector >= info.first_blk && s.sector < info.first_blk + info.num_blks;
}

u8* StdNand::OtpSectorData(const NAND_OTP_Sector& s, const ImagePageInfo& info) {
    u64 start = 0, windowStart = 0;
    u32 size = 0, windowSize = 0;
    if (!SectorLocate(s.sector, start, size) || !SectorLocate(info.first_blk, windowStart, windowSize)) return nullptr;
    if (start < windowStart) return nullptr;
    const u64 offset = (start - windowStart) * (m_DataWidth / 8);
    u8* data = info.beg_data_p + offset;
    // The host's window must hold the whole sector.
    if (data + size - 1 > info.end_data_p) {
        Debugf("StdNand: OTP sector %d lies outside the image window\n", static_cast<int>(s.sector));
        return nullptr;
    }
    return data;
}

bool StdNand::OtpSectorCompare(DEV_OP_E op, const NAND_OTP_Sector& s, const u8* expected, u32 words) {
    const u32 address = OtpSectorAddress(s);
    CompareMaskSet(m_CompMask);
    for (u32 j = 0; j < words; ++j) {
        u16 value = 0xFFFF;
        if (expected != nullptr)
            value = m_DataWidth == 16 ? static_cast<u16>(expected[2 * j] << 8 | expected[2 * j + 1]) : expected[j];
        CompareDataSet(value);
        const u8 mask = static_cast<u8>(GangRead() & 0xF);
        if (mask != 0 && MisCompare(op, mask, address + j, value) == 0) return false;
    }
    return true;
}

void StdNand::OtpSectorReadInto(u8* dst, u32 words) {
    const regio::Reg16 window(SingleSktBaseAddrGet());
    for (u32 j = 0; j < words; ++j) {
        const u16 v = window.Read();
        if (m_DataWidth == 16) {
            dst[2 * j] = static_cast<u8>(v >> 8);
            dst[2 * j + 1] = static_cast<u8>(v);
        } else {
            dst[j] = static_cast<u8>(v);
        }
    }
}

void StdNand::OtpSectorWrite(const u8* data, u32 words) {
    if (m_DataWidth == 16) {
        for (u32 j = 0; j < words; ++j) {
            u16 w = static_cast<u16>(data[2 * j] << 8 | data[2 * j + 1]);
            m_nandapi_p->DataWriteBuff16(&w, 1);
        }
    } else {
        m_nandapi_p->DataWriteBuff8(data, words);
    }
}

// ---------------------------------------------------------------- generic forms

// One sector of the generic form on every die that holds its block: reset, the OTP
// entry commands, the page address, then the byte loop (or the data for a program).
// 0, or the operation's failure code.
int StdNand::OtpGenericSector(OtpOp op, const NAND_OTP_Sector& s, u8* data, bool firstRead) {
    const NAND_OTP_Info& otp = *m_pOtpInfo;
    const int resetFail = op == OTP_PROGRAM ? 6 : 12;
    const int compareFail = op == OTP_BLANK ? 3 : 11;
    const u32 words = OtpSectorWords(s);

    u32 dieBlocks[NUM_DUTS], dieIndex[NUM_DUTS];
    BlockNumTranslate(s.block, nullptr, dieBlocks, dieIndex);
    for (u32 die = 0; die < NumDies(); ++die) {
        if (CheckDieExist(die, dieIndex) == 0 || SwitchToDie(die, dieIndex) == 0) continue;
        CELow();
        if (ResetDie() != 0) return resetFail;
        if (op == OTP_READ && firstRead) m_flashapi_p->DelayAWait(kOtpReadDelayA);
        CELow();
        for (u32 i = 0; i < otp.entry_cmd_len && i < sizeof otp.entry_cmds; ++i) CmdWrite(otp.entry_cmds[i]);
        CmdAddrCycles(op == OTP_PROGRAM ? CMD_PROGRAM : CMD_READ, dieBlocks, s.page, static_cast<u16>(s.column), false,
                      true);
        if (op == OTP_PROGRAM) {
            OtpSectorWrite(data, words);
            if (otp.otp_flags & 0x2) CmdWrite(otp.prog_confirm);
        } else if (otp.otp_flags & 0x1) {
            CmdWrite(otp.read_confirm);
        }
        CELow();
        m_flashapi_p->DelayBWait(kOtpReadDelayB);

        switch (op) {
        case OTP_BLANK:
        case OTP_VERIFY:
            if (!OtpSectorCompare(op == OTP_BLANK ? DEV_OP_BLANKCHECK : DEV_OP_VERIFY, s, data, words))
                return compareFail;
            break;
        case OTP_READ:
            OtpSectorReadInto(data, words);
            break;
        case OTP_PROGRAM:
            break;
        }
    }
    return 0;
}

// The walk of the generic form over the OTP table. The blank check covers the selected
// sectors (all with "Force OTP Blank Check"); the others the selected ones inside the window.
int StdNand::OtpGenericWalk(OtpOp op, ImagePageInfo* info) {
    if (m_pOtpInfo == nullptr) return 0;
    bool firstRead = true;
    for (u32 i = 0; i < m_pOtpInfo->num_otp_sectors; ++i) {
        const NAND_OTP_Sector& s = m_pOtpInfo->sectors_p[i];
        const bool selected = m_flashapi_p->SectorSelectGet(SELECT_PROGRAM, s.sector) != 0;
        u8* data = nullptr;
        if (op == OTP_BLANK) {
            if (!selected && !m_bForceOTPBlankCheck) continue;
        } else {
            if (!OtpSectorInWindow(s, *info) || !selected) continue;
            data = OtpSectorData(s, *info);
            if (data == nullptr) continue;
        }
        if (op == OTP_PROGRAM) Debugf("StdNand::ProgramOTP() sector #%d\n", static_cast<int>(i));
        if (op == OTP_READ) Debugf("StdNand::ReadOTP() sector #%d\n", static_cast<int>(i));
        const int r = OtpGenericSector(op, s, data, firstRead);
        firstRead = false;
        if (r != 0) return r;
    }
    if (op == OTP_BLANK) OsDebugPuts("StdNand::BlankCheck()  BlankCheck OTP pages finished\n");
    return 0;
}

int StdNand::BlankCheckOTP() {
    OsDebugPuts("StdNand::BlankCheckOTP()\n");
    return OtpGenericWalk(OTP_BLANK, nullptr);
}

int StdNand::ProgramOTP(ImagePageInfo& info) { return OtpGenericWalk(OTP_PROGRAM, &info); }
int StdNand::VerifyOTP(ImagePageInfo& info) { return OtpGenericWalk(OTP_VERIFY, &info); }
int StdNand::ReadOTP(ImagePageInfo& info) { return OtpGenericWalk(OTP_READ, &info); }

int StdNand::Protect() {
    OsDebugPuts("StdNand::Protect()\n");
    SwitchToDie(0, nullptr);
    return 0;
}

int StdNand::VerifySecProt() {
    SwitchToDie(0, nullptr);
    return 0;
}

int StdNand::ReadSecProt() {
    SwitchToDie(0, nullptr);
    return 0;
}

// ---------------------------------------------------------------- this part's OTP area

void StdNand_MT29FOTP::CmdAddrLatch(u8 command, const u32 blocks[NUM_DUTS], u16 page, u16 column, bool rowOnly) {
    CmdAddrCycles(command, blocks, page, column, rowOnly, false);
}

void StdNand_MT29FOTP::EnterOTPMode() { OtpModeSet(1); }
void StdNand_MT29FOTP::ExitOTPMode() { OtpModeSet(0); }

void StdNand_MT29FOTP::OtpModeSet(u8 p1) {
    const u8 params[4][NUM_DUTS] = {{p1, p1, p1, p1}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    SetFeatures(FEATURE_OTP, params);
}

bool StdNand_MT29FOTP::OtpFrameBegin() {
    const bool newCmds = SettingGet("MT29FCMD", 0) != 0;
    SwitchToDie(0, nullptr);
    CELow();
    if (newCmds) EnterOTPMode();
    return newCmds;
}

void StdNand_MT29FOTP::OtpFrameEnd(bool newCmds) {
    if (newCmds) ExitOTPMode();
}

void StdNand_MT29FOTP::OtpSectorCommand(u8 command, const NAND_OTP_Sector& s) {
    const u32 blocks[NUM_DUTS] = {s.block, s.block, s.block, s.block};
    CmdAddrLatch(command, blocks, static_cast<u16>(s.page), static_cast<u16>(s.column), false);
}

void StdNand_MT29FOTP::OtpReadCommand(bool newCmds, const NAND_OTP_Sector& s) {
    OtpSectorCommand(newCmds ? CMD_READ : CMD_OTP_READ, s);
    CmdWrite(CMD_READ_CONFIRM);
    // An OTP read is not polled: the page is in the register after a fixed time.
    IdleLoop(m_read_timeout * 10 + 200);
}

u8 StdNand_MT29FOTP::StatusCheck(bool protect) {
    CmdWrite(CMD_STATUS);
    CompareDataSet(protect ? STATUS_PROTECT_PASS : STATUS_PASS);
    CompareMaskSet(protect ? STATUS_PROTECT_MASK : STATUS_PASS_MASK);
    u8 failing = 0;
    for (u32 i = 0; i < m_devparms_p->prog_polls; ++i) {
        failing = static_cast<u8>(GangRead() & 0xF);
        if (failing == 0) break;
        IdleLoop(kStatusTurns);
    }
    // A program status that never passes: the area was locked already.
    if (failing != 0 && !protect) m_flashapi_p->EvtLogPost("MT29OTP pages are protected.");
    return failing;
}

int StdNand_MT29FOTP::ProgStatusCheck() {
    const u8 failing = StatusCheck(false);
    if (failing != 0 && MisCompare(DEV_OP_PROGRAM, failing, 0, STATUS_PASS) == 0) return 6;
    return 0;
}

int StdNand_MT29FOTP::BlankCheckOTP() {
    OsDebugPuts("StdNand_MT29FOTP::BlankCheckOTP()\n");
    if (m_pOtpInfo == nullptr) return 0;
    const bool newCmds = OtpFrameBegin();
    int result = 0;
    for (u32 i = 0; i < m_pOtpInfo->num_otp_sectors && result == 0; ++i) {
        const NAND_OTP_Sector& s = m_pOtpInfo->sectors_p[i];
        if (m_flashapi_p->SectorSelectGet(SELECT_PROGRAM, s.sector) == 0 && !m_bForceOTPBlankCheck) continue;
        OtpReadCommand(newCmds, s);
        if (!OtpSectorCompare(DEV_OP_BLANKCHECK, s, nullptr, OtpSectorWords(s))) result = 3;
    }
    if (result == 0) OsDebugPuts("StdNand_MT29FOTP::BlankCheck()  BlankCheck OTP pages finished\n");
    OtpFrameEnd(newCmds);
    return result;
}

int StdNand_MT29FOTP::ProgramOTP(ImagePageInfo& info) {
    if (m_pOtpInfo == nullptr) return 0;
    const bool newCmds = OtpFrameBegin();
    int result = 0;
    for (u32 i = 0; i < m_pOtpInfo->num_otp_sectors && result == 0; ++i) {
        const NAND_OTP_Sector& s = m_pOtpInfo->sectors_p[i];
        if (!OtpSectorInWindow(s, info) || m_flashapi_p->SectorSelectGet(SELECT_PROGRAM, s.sector) == 0) continue;
        const u8* data = OtpSectorData(s, info);
        if (data == nullptr) continue;
        Debugf("StdNand_MT29FOTP::ProgramOTP() sector #%d\n", static_cast<int>(i));
        OtpSectorCommand(newCmds ? CMD_PROGRAM : CMD_OTP_PROGRAM, s);
        OtpSectorWrite(data, OtpSectorWords(s));
        CmdWrite(CMD_PROGRAM_CONFIRM);
        IdleLoop(kProgramTurns);
        const u8 failing = StatusCheck(false);
        if (failing != 0 && MisCompare(DEV_OP_PROGRAM, failing, 0, STATUS_PASS) == 0) result = 6;
    }
    OtpFrameEnd(newCmds);
    return result;
}

int StdNand_MT29FOTP::VerifyOTP(ImagePageInfo& info) {
    if (m_pOtpInfo == nullptr) return 0;
    const bool newCmds = OtpFrameBegin();
    int result = 0;
    for (u32 i = 0; i < m_pOtpInfo->num_otp_sectors && result == 0; ++i) {
        const NAND_OTP_Sector& s = m_pOtpInfo->sectors_p[i];
        if (!OtpSectorInWindow(s, info) || m_flashapi_p->SectorSelectGet(SELECT_PROGRAM, s.sector) == 0) continue;
        const u8* data = OtpSectorData(s, info);
        if (data == nullptr) continue;
        Debugf("StdNand_MT29FOTP::VerifyOTP() sector #%d\n", static_cast<int>(i));
        OtpReadCommand(newCmds, s);
        if (!OtpSectorCompare(DEV_OP_VERIFY, s, data, OtpSectorWords(s))) result = 11;
    }
    OtpFrameEnd(newCmds);
    return result;
}

int StdNand_MT29FOTP::ReadOTP(ImagePageInfo& info) { return ReadOTP(info, false); }

int StdNand_MT29FOTP::ReadOTP(ImagePageInfo& info, bool all) {
    if (m_pOtpInfo == nullptr) return 0;
    const bool newCmds = OtpFrameBegin();
    for (u32 i = 0; i < m_pOtpInfo->num_otp_sectors; ++i) {
        const NAND_OTP_Sector& s = m_pOtpInfo->sectors_p[i];
        if (!OtpSectorInWindow(s, info)) continue;
        if (!all && m_flashapi_p->SectorSelectGet(SELECT_PROGRAM, s.sector) == 0) continue;
        u8* data = OtpSectorData(s, info);
        if (data == nullptr) continue;
        Debugf("StdNand_MT29FOTP::ReadOTP() sector #%d\n", static_cast<int>(i));
        OtpReadCommand(newCmds, s);
        OtpSectorReadInto(data, OtpSectorWords(s));
    }
    OtpFrameEnd(newCmds);
    return 0;
}

int StdNand_MT29FOTP::Protect() {
    OsDebugPuts("StdNand_MT29FOTP::Protect()\n");
    if (m_pOtpInfo == nullptr) return 0;
    bool anySelected = false;
    for (u32 i = 0; i < m_pOtpInfo->num_otp_sectors && !anySelected; ++i)
        anySelected = m_flashapi_p->SectorSelectGet(SELECT_PROTECT, m_pOtpInfo->sectors_p[i].sector) != 0;
    if (!anySelected) return 0;

    const bool newCmds = OtpFrameBegin();
    const u32 blocks[NUM_DUTS] = {0, 0, 0, 0};
    // One protect sequence locks the whole area.
    if (newCmds) {
        CmdAddrLatch(CMD_PROGRAM, blocks, kProtectPage, 0, false);
        GangWrite(0x00);
    } else {
        CmdAddrLatch(CMD_OTP_PROTECT, blocks, kProtectPage, 0, false);
    }
    CmdWrite(CMD_PROGRAM_CONFIRM);
    int result = 0;
    const u8 failing = StatusCheck(true);
    if (failing != 0 && MisCompare(DEV_OP_PROTECT, failing, 0, STATUS_PROTECT_PASS) == 0) result = 7;
    OtpFrameEnd(newCmds);
    OsDebugPuts("StdNand_MT29FOTP::Protect() Done\n");
    return result;
}
