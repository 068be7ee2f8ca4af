// Erase: the whole device block by block (sparing the bad blocks of the power-up scan),
// or the device blocks behind the scheme's logical blocks.
#include "nand/StdNand.h"
#include "os.h"

namespace {

const u32 kEraseThroughScheme = 0x1;  // flags_c
const u32 kResetOnceAfterErase = 0x8; // flags_b: one device reset at the end, none per block

const u8 CMD_ERASE = 0x60, CMD_ERASE_CONFIRM = 0xD0, CMD_STATUS = 0x70;
const u16 STATUS_NOT_PROTECTED = 0x80, STATUS_FAIL = 0x01;

const u32 kConfirmTurns = 10;
const u32 kPollTurns = 100;

const int SELECT_ERASE = 0;
const int SOCKET_OUT = 4, SOCKET_IN = 1;

}  // namespace

int StdNand::Erase() {
    SwitchToDie(0, nullptr);
    if ((m_devparms_p->flags_c & kEraseThroughScheme) || m_bb_mgr_p->NeedBBMStyleErase() != 0) return EraseUsingBBM();
    return EraseFullDevice();
}

int StdNand::EraseFullDevice() {
    OsDebugPuts("StdNand::EraseFullDevice()\n");
    const u32 n = m_bb_mgr_p->NumBlocksProgGet();
    CEHigh();

    int result = 0;
    for (u32 die = 0; die < NumDies() && result == 0; ++die) {
        SwitchToDie(die, nullptr);
        const NandDieInfo& info = m_pDieInfo[die];
        for (u32 b = info.first_blk; b <= info.last_blk && result == 0; ++b) {
            // Blocks past the scheme's count carry no image: always erased.
            if (b < n && m_flashapi_p->SectorSelectGet(SELECT_ERASE, b + m_FirstSector) == 0) continue;
            if (m_flashapi_p->SysEvtChk() != 0) {
                result = 1;
                break;
            }

            // A block bad on a socket is erased with that socket out of the job.
            int takenOut[NUM_DUTS];
            int numOut = 0;
            if (m_BBHandlingType != 0) {
                for (int k = 0; k < NUM_DUTS; ++k) {
                    const int socket = NUM_DUTS - k;
                    if (IsBlockBad(k, b) && m_flashapi_p->SocketStateGet(static_cast<u16>(socket)) == 1) {
                        m_flashapi_p->SocketStateSet(SOCKET_OUT, socket);
                        takenOut[numOut++] = socket;
                    }
                }
            }

            u32 dieBlocks[NUM_DUTS];
            u32 physBlocks[NUM_DUTS] = {b, b, b, b};
            BlockNumTranslate(b, nullptr, dieBlocks, nullptr);
            if (EraseBlock(b, dieBlocks, physBlocks) != 0 && numOut == 0) result = 10;

            for (int i = 0; i < numOut; ++i) m_flashapi_p->SocketStateSet(SOCKET_IN, takenOut[i]);
        }
    }
    if ((m_devparms_p->flags_b & kResetOnceAfterErase) && ResetDevice() != 0) result = 10;
    SwitchToDie(0, nullptr);
    return result;
}

int StdNand::EraseUsingBBM() {
    OsDebugPuts("StdNand::EraseUsingBBM()\n");
    const u32 n = m_bb_mgr_p->NumBlocksProgGet();
    CELow();

    int result = 0;
    for (u32 i = 0; i < n && result == 0; ++i) {
        if (m_flashapi_p->SectorSelectGet(SELECT_ERASE, i + m_FirstSector) == 0) continue;
        if (m_flashapi_p->SysEvtChk() != 0) {
            result = 1;
            break;
        }
        u32 physBlocks[NUM_DUTS] = {i, i, i, i};
        u32 dieBlocks[NUM_DUTS], dieIndex[NUM_DUTS];
        BlockNumTranslate(i, physBlocks, dieBlocks, dieIndex);
        for (u32 die = 0; die < NumDies(); ++die) {
            if (CheckDieExist(die, dieIndex) == 0 || SwitchToDie(die, dieIndex) == 0) continue;
            if (EraseBlock(i, dieBlocks, physBlocks) != 0) {
                result = 10;
                break;
            }
        }
    }
    if ((m_devparms_p->flags_b & kResetOnceAfterErase) && ResetDevice() != 0) result = 10;
    return result;
}

int StdNand::EraseBlock(u32 block, u32* dieBlocks, u32*) {
    const u32 polls = m_devparms_p->erase_polls;
    CEPulse();
    if (BlkAddSet(CMD_ERASE, false, block, dieBlocks, 0, static_cast<int>(m_read_timeout), true) != 0) return 10;
    CmdWrite(CMD_ERASE_CONFIRM);
    IdleLoop(kConfirmTurns);
    CmdWrite(CMD_STATUS);

    // Passes when the status shows ready, not write-protected and no failure.
    const u16 expected = static_cast<u16>(m_ReadyBit | STATUS_NOT_PROTECTED);
    CompareDataSet(expected);
    CompareMaskSet(static_cast<u16>(~(m_ReadyBit | STATUS_NOT_PROTECTED | STATUS_FAIL)));
    u8 failing = 0;
    for (u32 i = 0; i < polls; ++i) {
        failing = static_cast<u8>(GangRead() & 0xF);
        if (failing == 0) break;
        IdleLoop(kPollTurns);
    }
    if (failing != 0) {
        Debugf("StdNand::EraseBlock(): Erase fail on logblock = #%d, die blocks num: DUT1=#%d, DUT2=#%d, DUT3=#%d, "
               "DUT4=#%d\n",
               static_cast<int>(block), static_cast<int>(dieBlocks[0]), static_cast<int>(dieBlocks[1]),
               static_cast<int>(dieBlocks[2]), static_cast<int>(dieBlocks[3]));
        if (MisCompare(DEV_OP_ERASE, failing, block << 12, expected) == 0) return 10;
    }
    if ((m_devparms_p->flags_b & kResetOnceAfterErase) == 0 && ResetDie() != 0) return 10;
    return 0;
}
