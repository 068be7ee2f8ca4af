// Before the first page of a job: the marks of blocks the scheme declared bad, zeros
// or a mark pattern in the bad blocks, and the scheme's blocks that are programmed and
// verified ahead of the image; at power-up, those blocks go back to the host's selection.
#include <cstdlib>
#include <cstring>

#include "LM_Phapi.h"
#include "nand/HostMem.h"
#include "nand/StdNand.h"

using AlgorithmTypes::DEV_OP_PROGRAM;

namespace {

const u32 kLargePageWords = 2048;
// Spare bytes 5, 21, 37 and 53 of a large page carry the mark pattern's zeros.
const u32 kMarkPatternZeros[] = {2053, 2069, 2085, 2101};
const u32 kFillPages = 2;
const u32 kEraseSettle = 100;
const u32 kPreProgSpare = 5;  // the table holds n + 5 entries

}  // namespace

// ---------------------------------------------------------------- new bad blocks

void StdNand::WriteNewBadBlocks() {
    Debugf("StdNand::WriteNewBadBlocks(): Marking New Bad Blocks:");
    if (ResetDevice() != 0) ErrorRaise(553, __LINE__, "Unknown error calling ResetDie");
    const u16 active = ActiveDUTMaskGet();
    const int polls = static_cast<int>(m_devparms_p->prog_polls);
    for (int k = 0; k < NUM_DUTS; ++k) {
        if (((active >> k) & 1) == 0 || m_pBlocksToMark == nullptr || m_pBlocksToMark[k] == nullptr) continue;
        for (int i = 0; i < m_pNumBlocksToMark[k]; ++i) {
            const u32 b = m_pBlocksToMark[k][i];
            if (m_pScanCopy != nullptr && b < m_DevBlocks && ((m_pScanCopy[b] >> k) & 1) != 0) continue;
            Debugf("DUT%d-%d, ", k, b);
            u32 dieBlocks[NUM_DUTS], dieIndex[NUM_DUTS];
            BlockNumTranslate(b, nullptr, dieBlocks, dieIndex);
            for (u32 d = 0; d < NumDies(); ++d) {
                if (!CheckDieExist(d, dieIndex) || !SwitchToDie(d, dieIndex)) continue;
                for (int p = 0; p < m_MarkPageLen; ++p) {
                    u8 saved[NUM_DUTS];
                    CEHigh();
                    DisableAllDutsExcept(k, saved);
                    CELow();
                    if (BlkAddSet(0x80, false, b, dieBlocks, static_cast<u32>(p), polls) == 0) {
                        PageProgramGang(m_pMarkPageBuf, m_PageWords);
                        CmdWrite(0x10);
                        IdleLoop(10);
                        BusyWait(polls, DEV_OP_PROGRAM, DeviceAddrCompute(b, static_cast<u32>(p)), true);
                    }
                    CEHigh();
                    EnableDutsExcept(k, saved);
                    CELow();
                }
            }
        }
    }
    Debugf("\n");
    if (ResetDevice() != 0) ErrorRaise(553, __LINE__, "Unknown error calling ResetDie");
}

// ---------------------------------------------------------------- filling and marking bad blocks

void StdNand::BlockEraseDut(int dut, u32 block, u32* dieBlocks) {
    u8 saved[NUM_DUTS];
    CEHigh();
    DisableAllDutsExcept(dut, saved);
    CEPulse();
    if (BlkAddSet(0x60, false, block, dieBlocks, 0, static_cast<int>(m_read_timeout), true) == 0) {
        CmdWrite(0xD0);
        IdleLoop(kEraseSettle);
    }
    EnableDutsExcept(dut, saved);
    CEPulse();
}

void StdNand::BadBlocksProgram(const u8* page, u32 pages, bool eraseFirst, bool pulseAfterPage) {
    for (u32 d = 0; d < NumDies(); ++d) {
        SwitchToDie(d, nullptr);
        const u32 first = m_pDieInfo != nullptr ? m_pDieInfo[d].first_blk : 0;
        const u32 last = m_pDieInfo != nullptr ? m_pDieInfo[d].last_blk : m_DevBlocks - 1;
        for (u32 b = first; b <= last && b < m_DevBlocks; ++b) {
            if (m_PrimaryBadBlockInfo_p[b] == 0) continue;
            u32 dieBlocks[NUM_DUTS];
            BlockNumTranslate(b, nullptr, dieBlocks, nullptr);
            for (int k = 0; k < NUM_DUTS; ++k) {
                if (!IsBlockBad(k, b)) continue;
                // Only the DUTs on which the block is bad are touched.
                if (eraseFirst) BlockEraseDut(k, b, dieBlocks);
                for (u32 p = 0; p < pages; ++p) {
                    PageProgramDut(k, b, dieBlocks, p, page, m_PageWords);
                    if (pulseAfterPage) CEPulse();
                }
                if (!pulseAfterPage) CELow();
            }
        }
    }
}

void StdNand::FillBadBlock() {
    HostMem buf(m_flashapi_p, m_PageBytes);
    if (!buf.Valid()) ErrorRaise(553, __LINE__, "No Enough Memory!");
    std::memset(buf.Get(), 0, m_PageBytes);
    BadBlocksProgram(buf.Get(), kFillPages, m_bb_mgr_p->EraseBadBlockBeforeFillWithZeros() == 1, true);
}

void StdNand::MarkBadBlock() {
    if (m_MainWords != kLargePageWords) ErrorRaise(552, __LINE__, "MarkBadBlock() can only run with large page device!");
    HostMem buf(m_flashapi_p, m_PageBytes);
    if (!buf.Valid()) ErrorRaise(553, __LINE__, "No Enough Memory!");
    std::memset(buf.Get(), 0xFF, m_PageBytes);
    for (u32 at : kMarkPatternZeros)
        if (at < m_PageBytes) buf.Get()[at] = 0;
    BadBlocksProgram(buf.Get(), m_PagesPerBlk, false, false);
    ResetDevice();
    CELow();
}

// ---------------------------------------------------------------- pre-programmed blocks

bool StdNand::PreProgTableEnsure(u32 n) {
    // The table may come from Initialize, sized by the count asked then; one whose size
    // is not known here is replaced.
    if (m_pPreProgTable != nullptr && m_pPreProgTable == m_pPreProgTableSized && n + kPreProgSpare <= m_PreProgTableLen)
        return true;
    u8* table = static_cast<u8*>(m_flashapi_p->MemAlloc(n + kPreProgSpare));
    if (table == nullptr) return false;
    std::memset(table, 0, n + kPreProgSpare);
    if (m_pPreProgTable != nullptr) {
        const u32 keep = m_pPreProgTable == m_pPreProgTableSized ? m_PreProgTableLen : 0;
        std::memcpy(table, m_pPreProgTable, keep);
        m_flashapi_p->MemFree(m_pPreProgTable);
    }
    m_pPreProgTable = table;
    m_pPreProgTableSized = table;
    m_PreProgTableLen = n + kPreProgSpare;
    return true;
}

int StdNand::PreProgVeriBlocks() {
    const s32 n = static_cast<s32>(m_bb_mgr_p->GetNumBlocksPreProg());
    if (n <= 0) return 0;
    Debugf("STDNAND::PreProgVeriBlocks()\n");
    SwitchToDie(0, nullptr);
    const u32 blockBytes = m_PageBytes * m_PagesPerBlk;
    const char* sizeText = m_flashapi_p->JobStringGet(18);
    const u64 imageSize = sizeText != nullptr ? std::strtoull(sizeText, nullptr, 10) : 0;

    HostMem buf(m_flashapi_p, blockBytes);
    if (!buf.Valid()) ErrorRaise(553, __LINE__, "No Enough Memory!");
    ImagePageInfo window{};
    window.image_pos = ~0ull;
    window.beg_data_p = buf.Get();
    window.end_data_p = buf.Get() + blockBytes - 1;
    window.num_blks = 1;
    m_ProgPagesWritten = 0;

    int result = 0;
    for (u32 i = 0; result == 0 && static_cast<s32>(i) < static_cast<s32>(m_bb_mgr_p->GetNumBlocksPreProg()); ++i) {
        u32 phys[NUM_DUTS] = {0, 0, 0, 0};
        const u32 g = static_cast<u32>(m_bb_mgr_p->GetPreProgBlock(i, phys));
        EvtLogf("PreProgVeriBlocks() LogicBlock %d, ImageSize 0x%X", g, static_cast<u32>(imageSize));
        u64 start = 0;
        u32 length = 0;
        if (!SectorLocate(g, start, length)) start = length = 0;
        if (start + length > imageSize) {
            std::memset(buf.Get(), 0xFF, blockBytes);
        } else {
            if (m_flashapi_p->SectorSelectGet(1, g) == 0) continue;
            if (m_DataWidth % 8 != 0)
                Debugf("STDNAND::PreProgVeriBlocks() (m_DataWidth %% 0x08) != 0x00, maybe cause problem\n");
            const u32 offset = static_cast<u32>(start * m_DataWidth / 8);
            void* dst = buf.Get();
            if (m_flashapi_p->ImageBufGet(offset, &dst, blockBytes) < blockBytes) ErrorRaise(552, __LINE__, "ImageBufGet Failed");
            // Recorded first: a block taken out of the selection must be given back later.
            if (PreProgTableEnsure(static_cast<u32>(n) > i ? static_cast<u32>(n) : i + 1)) {
                m_flashapi_p->SectorSelectSet(1, g, 0);
                m_flashapi_p->SectorSelectApply();
                m_pPreProgTable[i] = 1;
            }
        }
        if (m_flashapi_p->SysEvtChk() != 0) {
            result = 1;
            break;
        }
        window.first_blk = g;
        window.beg_data_offset = blockBytes * g;
        u32 dieBlocks[NUM_DUTS], dieIndex[NUM_DUTS];
        BlockNumTranslate(0xFFFFFFFFu, phys, dieBlocks, dieIndex);
        SetChipECC(QueryExpOnChipECCState(static_cast<int>(g)));
        for (u32 j = 0; j < NumDies(); ++j) {
            if (!CheckDieExist(j, dieIndex) || !SwitchToDie(j, dieIndex)) continue;
            if (ProgramBlock_Std(window, g, dieBlocks) != 0) {
                result = 6;
                break;
            }
            if (VerifyBlock_Std(window, g, dieBlocks) != 0) {
                result = 11;
                break;
            }
        }
    }
    if (result != 0) return result;
    result = ProgPassEndCheck();
    if (result != 0) return result;
    SwitchToDie(0, nullptr);
    if (ResetDevice() != 0) return 6;
    CELow();
    return 0;
}

void StdNand::PreProgVeriBlocksFlagRestore() {
    if (m_bb_mgr_p == nullptr || m_pPreProgTable == nullptr) return;
    // Only entries this table is known to hold.
    const u32 len = m_pPreProgTable == m_pPreProgTableSized ? m_PreProgTableLen : 0;
    bool restored = false;
    for (u32 i = 0; i < m_bb_mgr_p->GetNumBlocksPreProg() && i < len; ++i) {
        u32 phys[NUM_DUTS] = {0, 0, 0, 0};
        const u32 b = static_cast<u32>(m_bb_mgr_p->GetPreProgBlock(i, phys));
        if (b < m_ImgBlocks && m_pPreProgTable[i] != 0) {
            m_flashapi_p->SectorSelectSet(1, b, 1);
            m_pPreProgTable[i] = 0;
            restored = true;
        }
    }
    if (restored) m_flashapi_p->SectorSelectApply();
}
