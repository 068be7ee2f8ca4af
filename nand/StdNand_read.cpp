// Blank check (every selected block reads erased on every active DUT) and read-back
// into the host's image window, on the processor path.
#include <algorithm>
#include <cstring>

#include "LM_Phapi.h"
#include "hardware/NANDHardwareAPI.h"
#include "nand/HostMem.h"
#include "nand/StdNand.h"
#include "os.h"

using AlgorithmTypes::DEV_OP_BLANKCHECK;
using AlgorithmTypes::DEV_OP_READ;

namespace {

const u32 kFlagsA_TwoPartRead = 0x01;
const u32 kFlagsA_ReadConfirmTwice = 0x10;
const u16 kErased = 0xFFFF;

}  // namespace

int StdNand::PageReadStart(u32 block, u32* dieBlocks, u32 page, bool maskInts, bool confirmAgain) {
    const u32 flags = m_devparms_p->flags_a;
    const int polls = static_cast<int>(m_read_timeout);
    // Without either flag one BlkAddSet call does the whole start. Otherwise the address goes out
    // without the confirm, and this method sends 30h and waits for the device itself.
    if ((flags & (kFlagsA_TwoPartRead | kFlagsA_ReadConfirmTwice)) == 0) return BlkAddSet(0x00, true, block, dieBlocks, page, polls);
    // The mask covers the address phase and the confirm, so no interrupt can come between them. It
    // is lifted before the result is tested, so an error return does not leave interrupts off.
    const u32 ints = maskInts ? OsIntMask() : 0;
    const int r = BlkAddSet(0x00, false, block, dieBlocks, page, polls);
    if (r == 0) CmdWrite(0x30);
    if (maskInts) OsIntRestore(ints);
    if (r != 0) return r;
    if (BusyWait(polls, DEV_OP_READ, DeviceAddrCompute(block, page)) != 0) return 1;
    CmdWrite(0x00);
    // The second confirm needs both the device's flag and the caller's wish. Read asks for it,
    // BlankCheck_Std does not.
    if (confirmAgain && (flags & kFlagsA_ReadConfirmTwice) != 0) CmdWrite(0x30);
    IdleLoop(10);
    return 0;
}

// Returns the data word itself, unlike GangRead, which compares and returns a mask of DUTs that
// differ.
u16 StdNand::SingleRead() { return m_nandapi_p->m_single_data_p.Read(); }

// ---------------------------------------------------------------- blank check

int StdNand::BlankCheck() {
    SwitchToDie(0, nullptr);
    int result = UseStandardPath() ? BlankCheck_Std() : BlankCheck_SM();
    if (result != 0) return result;
    // The OTP area is checked only once the main array has passed.
    if (m_pOtpInfo != nullptr) {
        result = BlankCheckOTP();
        if (result != 0) return result;
    }
    return ResetDevice() != 0 ? 3 : 0;
}

ImagePageInfo StdNand::BlankCheckWindow(bool perSocket, const HostMem& buf) {
    ImagePageInfo sub{};
    // Without the per-socket mode the empty window is enough, since BlankCheckBlockSelect then
    // returns before using it.
    if (!perSocket) return sub;
    if (!buf.Valid()) ErrorRaise(553, __LINE__, "No Enough Memory!");
    sub.image_pos = ~0ull;
    sub.beg_data_p = buf.Get();
    sub.end_data_p = buf.Get() + m_PagesPerBlk * m_PageBytes;
    sub.num_blks = 1;
    return sub;
}

int StdNand::BlankCheckBlockSelect(bool perSocket, ImagePageInfo& sub, u32 block) {
    // Returns 0 to skip the block, 1 to check it with the selection as it is, and 2 if DUTs were
    // taken out. After a 2 the caller has to call PageDutsRestore.
    if (!perSocket) return 1;
    sub.first_blk = block;
    // Moves the window so that it begins at this block: block 3 with 64 pages of 2112 bytes gives
    // offset 405504.
    sub.beg_data_offset = block * m_PagesPerBlk * m_PageBytes;
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
    u8* data[NUM_DUTS] = {nullptr, nullptr, nullptr, nullptr};
    // Page 0 stands for the whole block: a DUT without data there is left out of the check for all
    // its pages.
    m_bb_mgr_p->PageDataGet(block, 0, mode, data, sub);
    const u8 have = CheckDutlife(mode, data);
    if (have == 0) return 0;
    if (have == 0xFF) return 1;
    if (!PageDutsSelect(have)) {
        // Restored here, because the caller skips the block on 0 and does not reach its own
        // restore.
        PageDutsRestore();
        return 0;
    }
    return 2;
}

int StdNand::BlankCheck_Std() {
    Debugf("StdNand::BlankCheck_Std()\n");
    // Only which of PageDataGet's pointers are null matters; the buffer is never read.
    const bool perSocket = m_bb_mgr_p->BBMDisturbBlankCheck() != 0;
    HostMem subBuf(m_flashapi_p, perSocket ? 2 * m_PageBytes : 0);
    ImagePageInfo sub = BlankCheckWindow(perSocket, subBuf);

    const u32 blocks = m_bb_mgr_p->NumBlocksProgGet();
    const u32 words = m_MainWords + m_SpareWords;
    // A strict raw check of the whole page: the device's own ECC stays out of it.
    SetChipECC(0);
    SwitchToDie(0, nullptr);
    CELow();

    int result = 0;
    for (u32 b = 0; b < blocks && result == 0; ++b) {
        if (m_flashapi_p->SectorSelectGet(1, b + m_FirstSector) == 0) continue;
        if (m_flashapi_p->SysEvtChk() != 0) {
            result = 1;
            break;
        }
        const int selected = BlankCheckBlockSelect(perSocket, sub, b);
        if (selected == 0) continue;
        const bool partial = selected == 2;
        u32 phys[NUM_DUTS], dieBlocks[NUM_DUTS], dieIndex[NUM_DUTS];
        BlockNumTranslate(b, phys, dieBlocks, dieIndex);
        for (u32 d = 0; d < NumDies() && result == 0; ++d) {
            if (!CheckDieExist(d, dieIndex) || !SwitchToDie(d, dieIndex)) continue;
            for (u32 p = 0; p < m_PagesPerBlk && result == 0; ++p) {
                if (PageReadStart(b, dieBlocks, p, false, false) != 0) {
                    result = 3;
                    break;
                }
                CompareMaskSet(m_CompMask);
                // The whole page, main and spare area, is compared with all ones. Lines that are
                // set in m_CompMask do not count.
                CompareDataSet(kErased);
                const u32 address = DeviceAddrCompute(b, p);
                for (u32 w = 0; w < words; ++w) {
                    const u16 mismatch = GangRead();
                    // Each mismatching word is reported with its own address. A nonzero answer
                    // from MisCompare goes on with the next word; a 0 leaves the word loop, and
                    // the outer loops end on their tests of result.
                    if (mismatch != 0 &&
                        MisCompare(DEV_OP_BLANKCHECK, static_cast<u8>(mismatch & 0xFF), address + w, kErased) == 0) {
                        result = 3;
                        break;
                    }
                }
            }
        }
        // The breaks above leave only the inner loops, so the DUTs come back after a failed block
        // as well.
        if (partial) PageDutsRestore();
    }
    if (ResetDevice() != 0) result = 3;
    return result;
}

// ---------------------------------------------------------------- read

int StdNand::Read(ImagePageInfo& info) {
    // Limits the window to the readable blocks, as Program_Std does with the programmable ones.
    const u32 end = std::min(info.first_blk + info.num_blks, m_bb_mgr_p->NumBlocksReadGet());
    Debugf("StdNand::Read()  blk %d to %d (paging end block is %d)\n", info.first_blk, end - 1,
           info.first_blk + info.num_blks - 1);
    // Set before the first page, so it holds even if the read fails. BadBlocksRecheck uses it at
    // power-down to decide on the merge and then clears it.
    m_bReadDone = 1;
    SwitchToDie(0, nullptr);
    CELow();
    u16 readDut = 0;
    const bool haveReadDut = theLM_Phapi.ActiveReadDUTGet(&readDut);

    int result = 0;
    for (u32 b = info.first_blk; b < end && result == 0; ++b) {
        if (m_flashapi_p->SysEvtChk() != 0) {
            result = 1;
            break;
        }
        u32 phys[NUM_DUTS], dieBlocks[NUM_DUTS], dieIndex[NUM_DUTS];
        BlockNumTranslate(b, phys, dieBlocks, dieIndex);
        // The block is read in the on-die ECC state it was programmed in.
        SetChipECC(QueryExpOnChipECCState(static_cast<int>(b)));
        // A read socket whose block lies past its device keeps its destination as it is.
        if (haveReadDut && IsDutPastDevice(readDut)) continue;
        for (u32 d = 0; d < NumDies() && result == 0; ++d) {
            if (!CheckDieExist(d, dieIndex) || !SwitchToDie(d, dieIndex)) continue;
            for (u32 p = 0; p < m_PagesPerBlk; ++p) {
                const u32 words = m_bb_mgr_p->NumWordsReadPerPageGet(b, p);
                u8* dst = nullptr;
                m_bb_mgr_p->PageDataGetRead(b, p, dst, info);
                // Without a destination the page is skipped before any command is sent to the
                // device.
                if (dst == nullptr) continue;
                // Phase 1 covers the page load and phase 2 the transfer of its data. The reset at
                // the end is enclosed in the same pair.
                m_flashapi_p->ReadPhaseSet(1);
                if (PageReadStart(b, dieBlocks, p, false, true) != 0) {
                    result = 12;
                    break;
                }
                m_flashapi_p->ReadPhaseSet(2);
                if (m_DataWidth == 16) {
                    for (u32 j = 0; j < words; ++j) {
                        const u16 w = SingleRead();
                        // Copied as two bytes, so dst may have any alignment.
                        std::memcpy(dst + 2 * j, &w, sizeof w);
                    }
                } else {
                    for (u32 j = 0; j < words; ++j) dst[j] = static_cast<u8>(SingleRead());
                }
            }
        }
    }
    if (result == 0 && m_pOtpInfo != nullptr) result = ReadOTP(info);
    m_flashapi_p->ReadPhaseSet(1);
    if (ResetDevice() != 0) result = 12;
    m_flashapi_p->ReadPhaseSet(2);
    // Sent only when all blocks, the OTP area and the final reset went through, so a broken-off
    // read is not announced as a new image.
    if (result == 0) m_bb_mgr_p->NewImageDataNotify();
    return result;
}
