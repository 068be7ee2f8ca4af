// Power-up and power-down of the sockets, and the identity checks.
#include <cstdio>
#include <cstring>

#include "LM_Phapi.h"
#include "hardware/NANDHardwareAPI.h"
#include "nand/StdNand.h"
#include "os.h"

namespace {

const u32 kSupplyCFirst = 0x80000000u;   // flags_c
const u32 kIdReadTwice = 0x2;            // flags_c: one identity read before the compared one
const u32 kIdCompareHighMask = 0x1000000; // flags_a: identity compared under mask FF00h
const u32 kResetAfterIdRead = 0x2;       // flags_b

const u8 CMD_READ_ID = 0x90;
const u16 ID_ADDR_EXTRA_BASE = 0xED00;  // failure address of extra identity byte i

// Programmer pins the sequence drives around the supplies.
const int kPinPower12 = 12;
const int kPin179 = 179;
// Adapters that have no pin 179.
bool HasPin179(u32 adapter) { return adapter != 531 && adapter != 294; }

const u32 kSettleTurns = 10000;
const u32 kPowerDownTurns = 1000;
const u32 kPowerOnDelayMs = 10;

const int kIdLoopRounds = 256;
const char kIdLoopText[] = "StdNand::IDCheckLoop(): failed on socket(s): ";

}  // namespace

// ---------------------------------------------------------------- power-up

void StdNand::PowerUp() {
    // Works in three stages: SetUpPrePowerUp clears the per-job state and puts the pins at their
    // idle levels while the supplies are still down, the supplies come up, and SetUpPostPowerUp
    // does all the work that needs a powered device.
    OsDebugPuts("StdNand::PowerUp()\n");
    // A job whose power-up ended in a host error, and whose power-down the host skipped,
    // left the scan copy and the scheme's mark lists: release them as a power-down does.
    if (m_pScanCopy != nullptr) {
        OsDebugPuts("StdNand::PowerUp(): releasing the bad-block scan state left by the last job\n");
        // The release also sets m_pScanCopy to null. Without that, SetUpPostPowerUp would find the
        // old copy still there and raise error 553 instead of taking a new one.
        JobScanStateRelease();
    }
    SetUpPrePowerUp();

    const DEVPARMS& d = *m_devparms_p;
    // Only the order of supplies A and C depends on the device. Supply B comes last in both cases,
    // and its call is the only one of the three that passes 1 as second argument.
    if (d.flags_c & kSupplyCFirst) {
        m_flashapi_p->SupplyCSet(d.supply_c, 0);
        m_flashapi_p->SupplyASet(d.supply_a, 0);
    } else {
        m_flashapi_p->SupplyASet(d.supply_a, 0);
        m_flashapi_p->SupplyCSet(d.supply_c, 0);
    }
    m_flashapi_p->SupplyBSet(d.supply_b, 1);

    SetUpPostPowerUp();
    m_TSLastStart = ~u64(0);
}

void StdNand::SetUpPrePowerUp() {
    OsDebugPuts("StdNand::SetUpPrePowerUp\n");
    // Sets all the first-call bits again. Program clears bit 0 at its end, so the work it does
    // once, such as writing new marks or filling bad blocks, is done again after the next
    // power-up.
    m_FirstCall = 0xFF;
    // Must run before m_DutsOff is set to zero, because that mask is its list of DUTs to give
    // back.
    DutsOffGiveBack();
    m_DutsOff = 0;
    m_DutsOffForPage = 0;
    m_ProgCheck = PROG_CHECK_NONE;
    m_ChipECCState = CHIP_ECC_UNKNOWN;

    for (int k = 0; k < NUM_DUTS; ++k) {
        m_pdwErrorBitsAllowLeftInBlock[k] = 0xFFFFFFFFu;
        m_pErrorBitsAllowLeftPerChip[k] = static_cast<s32>(m_ErrorBitsAllowedPerChip);
    }
    std::memset(m_BitErrorHistogram, 0, sizeof m_BitErrorHistogram);
    // Both maps start at zero, the value that later loops take as a block without a mark on any
    // DUT.
    BadBlockArraysClear();

    FpgaNandSetUp();

    const u32 adapter = m_devparms_p->adapter_no;
    if (m_flashapi_p->PinChk(static_cast<int>(m_pinSE)) != 0) m_flashapi_p->PinSet(static_cast<int>(m_pinSE), 0, 0, 0);
    m_flashapi_p->PinSet(kPinPower12, 0, 0, 0);
    if (HasPin179(adapter)) m_flashapi_p->PinSet(kPin179, 0, 0, 0);
    CEHigh();
}

void StdNand::SetUpPostPowerUp() {
    OsDebugPuts("StdNand::SetUpPostPowerUp\n");
    IdleLoop(kSettleTurns);

    SwitchToDie(0, nullptr);
    // Pin 12 goes high only now, after the supplies were set and the settle loop has run.
    // SetUpPrePowerUp and PowerDown both drive it low.
    m_flashapi_p->PinSet(kPinPower12, 1, 0, 0);
    if (HasPin179(m_devparms_p->adapter_no)) m_flashapi_p->PinSet(kPin179, 0, 0, 0);
    CEHigh();
    m_flashapi_p->PowerSeqSet(1, 0);
    OsDelayMs(kPowerOnDelayMs);

    if (ResetDevice() != 0) return ErrorRaise(553, __LINE__, "Unknown error calling ResetDie");
    // Failing sockets have been reported to the host; the loop's result is not needed.
    if (!m_bNoSafetyIDCheck) IDCheckLoop(kIdLoopRounds);

    // This is the member buffer itself and not a copy. What is merged into it below stays in the
    // map that BadBlocksRecheck later takes as its reference.
    u8* scanned = m_PrimaryBadBlockInfo_p;
    if (BadBlockMemUpdate(scanned) != 0) return ErrorRaise(553, __LINE__, "Unknown error calling BadBlockMemUpdate");

    // The result steers later steps too. A 2 skips the copy and the merge here, a 0 makes the
    // first Program call write the new marks, and a 1 makes BadBlocksRecheck merge the new blocks
    // even if nothing was read.
    m_BlocksToMarkResult =
        m_bb_mgr_p->GetBlocksToMarkBad(m_pNumBlocksToMark, m_pBlocksToMark, m_pMarkPageBuf, &m_MarkPageLen);
    if (m_BlocksToMarkResult != 2) {
        if (m_pScanCopy != nullptr) return ErrorRaise(553, __LINE__, "Memory Leak Detected");
        // Taken before the map goes to AddNewBadBlocksToTable, so the copy holds the marks as they
        // were scanned. JobScanStateRelease frees it.
        m_pScanCopy = new u8[m_DevBlocks];
        std::memcpy(m_pScanCopy, scanned, m_DevBlocks);
        AddNewBadBlocksToTable(scanned);
    }

    m_bb_mgr_p->NewDevicesNotify();
    // Each map byte holds one bit per DUT: 0x5 for a block means that it is marked on DUTs 0 and
    // 2. Blocks with a zero byte are not reported.
    for (u32 b = 0; b < m_DevBlocks; ++b) {
        if (scanned[b] == 0) continue;
        if (m_bb_mgr_p->ReportBadBlock(scanned[b], b) != 0)
            return ErrorRaise(553, __LINE__, "Unknown error calling ReportBadBlock");
    }
    m_bb_mgr_p->ReportBackBadBlock(scanned);
    m_bb_mgr_p->PostBadBlockInfo();

    if (m_bb_mgr_p->BadBlocksReadNotify())
        return ErrorRaise(553, __LINE__, "unexpected number or position of bad blocks see eventlog");
    if (ResetDevice() != 0) return ErrorRaise(553, __LINE__, "Unknown error calling ResetDie");
    PreProgVeriBlocksFlagRestore();
}

void StdNand::FpgaNandSetUp() {
    // The engine gets its defaults and parameters only where it is installed. The pin assignment
    // below is made in either case, since the processor path needs it as well.
    if (m_nandapi_p->SpeedUpInstalled()) {
        NAND_API_PARMS parms;
        InitAPIParams(parms);
        m_nandapi_p->SetFPGADefaults();
        m_nandapi_p->SM_InitNandParameters(&parms);
    }
    m_nandapi_p->InitPins(static_cast<PIN_NAME_E>(m_pinCE), static_cast<PIN_NAME_E>(m_pinWE),
                          static_cast<PIN_NAME_E>(m_pinRE), static_cast<PIN_NAME_E>(m_pinALE),
                          static_cast<PIN_NAME_E>(m_pinCLE));
}

// DUTs that die switching or a single-DUT write had taken out when a host error ended
// the last operation go back into the job. Only those: a socket the host failed is
// never in m_DutsOff, and one with a recorded failure stays out.
void StdNand::DutsOffGiveBack() {
    for (int k = 0; k < NUM_DUTS; ++k) {
        if ((m_DutsOff & (1u << k)) == 0) continue;
        AlgorithmTypes::DEV_OP_E op;
        u64 address;
        theLM_Phapi.SocketFailStatusGet(k, op, address);
        if (op != AlgorithmTypes::DEV_OP_NONE) continue;
        const u16 socket = static_cast<u16>(BadBlockMgr::SocketNumChange(k + 1));
        // The state is written only for a socket that is not already in state 1.
        if (m_flashapi_p->SocketStateGet(socket) != 1) m_flashapi_p->SocketStateSet(1, GetSocketEnumFromWord(socket));
    }
}

void StdNand::BadBlockArraysClear() {
    // One byte per device block. Either map may still be null here, for example when a power-down
    // follows a job that never allocated them.
    if (m_PrimaryBadBlockInfo_p != nullptr) std::memset(m_PrimaryBadBlockInfo_p, 0, m_DevBlocks);
    if (m_SecondaryBadBlockInfo_p != nullptr) std::memset(m_SecondaryBadBlockInfo_p, 0, m_DevBlocks);
}

// ---------------------------------------------------------------- power-down

void StdNand::PowerDown() {
    // Has no early return: steps that need the bus or the scan buffers are skipped when these are
    // not there, but the supplies are taken down in every case.
    OsDebugPuts("StdNand::PowerDown()\n");
    // DUT indexes run against the printed socket numbers: with four DUTs, index 0 is printed as
    // socket 4 and index 3 as socket 1.
    if (SettingGet("Debug Messages in Eventlog", 0) != 0) {
        for (int k = 0; k < NUM_DUTS; ++k)
            EvtLogf("BitErrors Skt%d-> 1:%03d 2:%03d 3:%03d 4:%03d\n", NUM_DUTS - k,
                    static_cast<int>(m_BitErrorHistogram[0][k]), static_cast<int>(m_BitErrorHistogram[1][k]),
                    static_cast<int>(m_BitErrorHistogram[2][k]), static_cast<int>(m_BitErrorHistogram[3][k]));
    }

    const bool bus = BusReady();
    if (bus && m_nandapi_p->SpeedUpInstalled()) {
        // An error may have ended an operation while the engine held the bus.
        m_nandapi_p->TS_Reset();
        m_nandapi_p->SM_Clear();
    }
    if (bus) {
        // The reset result is not used, because the power goes off whatever the device answers.
        SwitchToDie(0, nullptr);
        ResetDevice();
    }

    // The order of the tests matters. The scan is the last of them, so it runs only when its
    // buffers exist, mark checking is on and the host has no event pending, and the comparison
    // runs only on a scan that returned 0.
    if (bus && ScanStateReady() && m_bCheckBBMarkInData && m_flashapi_p->SysEvtChk() == 0 &&
        BadBlockMemUpdate(m_SecondaryBadBlockInfo_p) == 0)
        BadBlocksRecheck();

    // Has to follow the comparison above, as it sets both maps to zero.
    JobScanStateRelease();

    if (bus) CEHigh();
    m_flashapi_p->PinSet(kPinPower12, 0, 0, 0);
    IdleLoop(kPowerDownTurns);
    m_flashapi_p->PowerSeqSet(0, 0);
    // As in PowerUp, only the last of the three supply calls passes 1 as second argument.
    m_flashapi_p->SupplyASet(0, 0);
    m_flashapi_p->SupplyBSet(0, 0);
    m_flashapi_p->SupplyCSet(0, 1);
    if (bus && m_nandapi_p->SpeedUpInstalled()) m_nandapi_p->TS_Reset();
}

// A device with a single die can be driven without the die table; one with more dies needs it for
// switching.
bool StdNand::BusReady() const { return m_nandapi_p != nullptr && (m_pDieInfo != nullptr || NumDies() == 1); }

bool StdNand::ScanStateReady() const {
    return m_bb_mgr_p != nullptr && m_pDieInfo != nullptr && m_PrimaryBadBlockInfo_p != nullptr &&
           m_SecondaryBadBlockInfo_p != nullptr;
}

// Compares the power-down scan with the power-up scan: a block whose marks changed on an
// active DUT fails that DUT.
void StdNand::BadBlocksRecheck() {
    const u8* first = m_PrimaryBadBlockInfo_p;
    u8* second = m_SecondaryBadBlockInfo_p;
    // The power-up map had the new blocks merged in for any result but 2, so this map needs them
    // too, or they could show up as changes. With a result of 0 this is done only after a read.
    if (m_BlocksToMarkResult != 2 && (m_BlocksToMarkResult == 1 || m_bReadDone)) AddNewBadBlocksToTable(second);
    m_bReadDone = 0;

    const u8 active = static_cast<u8>(ActiveDUTMaskGet() & 0xF);
    u8 failed = 0;
    for (u32 b = 0; b < m_DevBlocks; ++b) {
        // With first 0x1, second 0x3 and active 0xF the XOR gives 0x2, so DUT 1 has changed. If
        // DUT 1 is not active, say active 0xD, the result is 0 and the block is passed over.
        const u8 changed = static_cast<u8>(active & (first[b] ^ second[b]));
        if (changed == 0) continue;
        EvtLogf("Inconsistent Bad Block Info: Block %d was 0x%X, now it's 0x%X\n", static_cast<int>(b), first[b],
                second[b]);
        failed |= changed;
    }
    // Reported once for all blocks, after each changed block has been logged, with the DUT masks
    // collected in failed.
    if (failed != 0) MisCompare(DEV_OP_READ, failed, 0, 0);
}

void StdNand::JobScanStateRelease() {
    BadBlockArraysClear();
    // Deleting a null pointer does nothing, so this can run at both power-down and the next
    // power-up. The null left behind tells PowerUp that there is nothing to release.
    delete[] m_pScanCopy;
    m_pScanCopy = nullptr;
    if (m_pMarkPageBuf != nullptr) std::memset(m_pMarkPageBuf, 0xFF, m_PageBytes);
    if (m_bb_mgr_p != nullptr) m_bb_mgr_p->CleanUpGetBlocksToMarkBad(m_pNumBlocksToMark, m_pBlocksToMark);
}

// ---------------------------------------------------------------- identity

bool StdNand::IDCheckNoDieSwitch(const char* failText) {
    // Works on the die that is selected at the moment and leaves CE low; IDCheckLoop raises it
    // after each round. A null failText asks for the full check with the extra identity bytes.
    // With a text, only the first two bytes are compared and the failing sockets go to the event
    // log in one line.
    const DEVPARMS& d = *m_devparms_p;
    const bool highMask = (d.flags_a & kIdCompareHighMask) != 0;

    CELow();
    if (d.flags_c & kIdReadTwice) IdReadCommand();
    IdReadCommand();
    CompareDataSet(d.mfr_id);
    // A set mask bit takes that data line out of the comparison, so FF00h compares the low byte
    // only.
    CompareMaskSet(highMask ? 0xFF00 : m_CompMask);

    bool ok = true;
    u8 mismatched = 0;
    // One identity byte: compare, report; false when the host said stop.
    auto byteCheck = [&](u16 expected, u32 address) {
        // Each GangRead takes the next identity byte from the device, so the calls must keep the
        // order manufacturer, device, extra bytes. The result has one bit per DUT that differs.
        CompareDataSet(expected);
        const u8 mask = static_cast<u8>(GangRead() & 0xF);
        if (mask == 0) return true;
        mismatched |= mask;
        return MisCompare(DEV_OP_IDCHECK, mask, address, expected) != 0;
    };

    // A mismatch alone does not end the sequence. The next byte is still compared unless
    // MisCompare returned 0.
    ok = byteCheck(d.mfr_id, 0);
    if (ok) ok = byteCheck(d.dev_id, 1);
    if (ok && failText == nullptr)
        for (int i = 0; i < m_NumExtraIDs && ok; ++i) ok = byteCheck(m_ExtraIDs[i], ID_ADDR_EXTRA_BASE + i);

    if (failText != nullptr && mismatched != 0) {
        char line[256];
        // snprintf returns the length the text would have had, so n can pass the buffer size. The
        // test on n in the loop then stops further appends before the remaining size would go
        // negative.
        int n = std::snprintf(line, sizeof line, "%s", failText);
        for (int k = NUM_DUTS - 1; k >= 0; --k)
            if (mismatched & (1u << k) && n >= 0 && n < static_cast<int>(sizeof line))
                n += std::snprintf(line + n, sizeof line - n, "%d, ", static_cast<int>(BadBlockMgr::SocketNumChange(k + 1)));
        m_flashapi_p->EvtLogPost(line);
    }
    // Puts the normal mask back, so that later comparisons do not ignore the high byte by
    // accident.
    if (highMask) CompareMaskSet(m_CompMask);
    return ok;
}

void StdNand::IdReadCommand() {
    CmdWrite(CMD_READ_ID);
    AddrWrite(0x00);
}

bool StdNand::IDCheck() {
    // Returns false only when the host stops the job on a mismatch or the final reset fails. A
    // mismatch the host lets pass still gives true.
    OsDebugPuts("StdNand::IDCheck()\n");
    SwitchToDie(0, nullptr);
    for (u32 die = 0; die < NumDies(); ++die) {
        SwitchToDie(die, nullptr);
        if (!IDCheckNoDieSwitch(nullptr)) return false;
    }
    return ResetDevice() == 0;
}

bool StdNand::IDCheckLoop(int rounds) {
    SwitchToDie(0, nullptr);
    CompareMaskSet(m_CompMask);
    bool ok = true;
    for (u32 die = 0; die < NumDies() && ok; ++die) {
        SwitchToDie(die, nullptr);
        // Every die gets the full number of rounds, with CE raised between them. The first stop by
        // the host or failed reset ends both loops.
        for (int r = 0; r < rounds && ok; ++r) {
            ok = IDCheckNoDieSwitch(kIdLoopText);
            if (ok && (m_devparms_p->flags_b & kResetAfterIdRead)) ok = ResetDie() == 0;
            CEHigh();
        }
    }
    CEHigh();
    // Evaluated before the results are combined, so the device is reset even when a round has
    // failed.
    const bool resetOk = ResetDevice() == 0;
    return ok && resetOk;
}
