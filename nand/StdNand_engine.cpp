// The SM engine paths of program, verify and blank check: the processor prepares a
// page's address cycles and data in one slot and buffer while the engine works on the
// previous page from the other, and fetches that page's result just before starting the
// next, so every result arrives one page late and is reported with its own page.
#include <algorithm>
#include <cstring>
#include <exception>

#include "hardware/NANDHardwareAPI.h"
#include "nand/HostMem.h"
#include "nand/StdNand.h"

using AlgorithmTypes::DEV_OP_BLANKCHECK;
using AlgorithmTypes::DEV_OP_PROGRAM;
using AlgorithmTypes::DEV_OP_VERIFY;

namespace {

const u8 kAllDuts = 0xFF;
const u16 kErased = 0xFFFF;
const int kEngineBus = 2;       // page RAM multiplexer to the engine
const int kFromBuffer = 1;      // engine data from the block-RAM buffers
const u32 kHostOpProgramVerify = 10;  // the host's verify inside a program job

}  // namespace

// ---------------------------------------------------------------- shared by the engine and streaming paths

StdNand::EngineBusGuard::EngineBusGuard(NANDHardwareAPI* api) : m_api(api), m_uncaught(std::uncaught_exceptions()) {}

StdNand::EngineBusGuard::~EngineBusGuard() {
    if (std::uncaught_exceptions() <= m_uncaught || m_api == nullptr) return;
    try {
        m_api->SM_ResetSwitchMask();
    } catch (...) {
    }
}

u8 StdNand::EngineDuts(u32 result) { return static_cast<u8>((result | (result >> 4)) & 0xF); }

u8 StdNand::EngineProgResult() { return EngineDuts(m_nandapi_p->SM_ProgData_GetResult()); }

u32 StdNand::EngineBitErrors(u8 sectors[][NUM_DUTS], u32 mainBytes) {
    return m_nandapi_p->GetBitErrStatus(sectors, static_cast<u16>(mainBytes));
}

u8 StdNand::EngineFailJudge(DEV_OP_E op, u32 block, u32 page, u8 result) {
    if (result == 0) return 0;
    if (op == DEV_OP_PROGRAM) return EngineDuts(result);
    return EngineDuts(ProcessVerifyBitFail(block, page, result, nullptr));
}

int StdNand::PassOpen(int failCode) {
    const int reset = ResetDevice();
    if (m_flashapi_p->SysEvtChk() != 0) return 1;
    return reset != 0 ? failCode : 0;
}

void StdNand::EnginePrepare() {
    // Settles the data path before the engine takes it; CE is still high after the
    // reset, so no device sees the cycle.
    GangRead();
    CELow();
    m_nandapi_p->SM_Clear();
    m_nandapi_p->SM_SetSwitchMask(kEngineBus, kFromBuffer);
    CompareMaskSet(m_CompMask);
}

void StdNand::VerifyBudgetsLoad(u32 block) {
    const int b = static_cast<int>(block);
    m_PageErrorBitsAllowed = std::min(m_bb_mgr_p->ErrorBitsAllowedPerPage(b), m_ErrorBitsAllowedInPage);
    const u32 left = m_bb_mgr_p->TotallyErrorBitsAllowedInBlock(b);
    for (u32& a : m_pdwErrorBitsAllowLeftInBlock) a = left;
}

u32 StdNand::ComparedWords(u32 words, bool mainOnly) const {
    // With on-die ECC the device writes its own check bytes into the spare area.
    return mainOnly ? std::min(words, m_MainWords) : words;
}

int StdNand::ProcessorSetPage(DEV_OP_E op, u32 block, u32* dieBlocks, u32 page, u8* data[NUM_DUTS], u32 words,
                              int inputSel) {
    const u8 have = CheckDutlife(BadBlockMgr::DATA_MODE_SET, data);
    if (have == 0) return 0;
    const bool partial = have != kAllDuts;
    m_nandapi_p->SM_ResetSwitchMask();
    if (partial) PageDutsSelect(have);
    int result = 0;
    if (op == DEV_OP_PROGRAM) {
        const int polls = static_cast<int>(m_devparms_p->prog_polls);
        if (BlkAddSet(0x80, false, block, dieBlocks, page, polls) != 0) {
            result = 2;  // the host said stop at a ready time-out
        } else {
            PageWriteSet(data, words);
            CmdWrite(0x10);
            IdleLoop(10);
            ++m_ProgPagesWritten;
            // Ready, then the page's own status: one report names the DUTs that are
            // still busy or failed.
            BusyWait(polls, DEV_OP_PROGRAM, DeviceAddrCompute(block, page), false);
            result = ProgFailReport(block, page, ProgStatusPoll());
        }
    } else {
        result = PageReadStart(block, dieBlocks, page, false, true) != 0 ? 2 : PageVerifySet(block, page, data, words);
    }
    if (partial) PageDutsRestore();
    m_nandapi_p->SM_SetSwitchMask(kEngineBus, inputSel);
    return result;
}

// ---------------------------------------------------------------- program

int StdNand::Program_SM(ImagePageInfo& info) {
    const u32 end = std::min(info.first_blk + info.num_blks, m_bb_mgr_p->NumBlocksProgGet());
    Debugf("StdNand::Program_SM() blk %d to %d (paging end block is %d)\n", info.first_blk, end - 1,
           info.first_blk + info.num_blks - 1);
    if (info.first_blk >= end) return 0;
    int result = PassOpen(6);
    if (result != 0) return result;
    EngineBusGuard guard(m_nandapi_p);
    EnginePrepare();
    m_nandapi_p->SM_SetInterleavedVerify(m_bVerifyAfterProg != 0);
    m_ProgPagesWritten = 0;
    m_bProgInFlight = 0;
    if (!m_bVerifyAfterProg) m_ProgCheck = PROG_CHECK_SOME;

    for (u32 b = info.first_blk; b < end && result == 0; ++b) {
        if (m_flashapi_p->SysEvtChk() != 0) {
            result = 1;
            break;
        }
        if (m_flashapi_p->SectorSelectGet(1, b) == 0) continue;
        u32 phys[NUM_DUTS], dieBlocks[NUM_DUTS], dieIndex[NUM_DUTS];
        m_nandapi_p->SM_ResetSwitchMask();
        BlockNumTranslate(b, phys, dieBlocks, dieIndex);
        const u8 ecc = QueryExpOnChipECCState(static_cast<int>(b));
        SetChipECC(ecc);
        if (m_bVerifyAfterProg) {
            // The check while programming compares the whole page, and with on-die ECC the
            // device writes its own parity into the spare area: off for such a block, whose
            // pages the separate verify then compares as it does.
            m_nandapi_p->SM_SetInterleavedVerify(ecc == 0);
            if (ecc != 0) m_ProgCheck = PROG_CHECK_SOME;
        }
        for (u32 d = 0; d < NumDies(); ++d) {
            if (CheckDieExist(d, dieIndex) && SwitchToDie(d, dieIndex) && ProgramBlock_SM(info, b, dieBlocks) != 0) {
                result = 6;
                break;
            }
        }
    }
    m_nandapi_p->SM_ResetSwitchMask();
    // Every page written was judged with its own address; the closing status check is
    // for a pass that wrote none.
    if (result == 0) result = ProgPassEndCheck();
    if (ResetDevice() != 0) result = 6;
    if (m_ProgCheck == PROG_CHECK_NONE) m_ProgCheck = PROG_CHECK_ALL;
    return result;
}

int StdNand::ProgramBlock_SM(ImagePageInfo& info, u32 block, u32* dieBlocks) {
    CheckBlockFreePages(info, block);
    m_nandapi_p->SM_SetSwitchMask(kEngineBus, kFromBuffer);
    bool slot1 = false;
    int result = 0;
    for (u32 p = 0; p < m_PagesPerBlk && result == 0; ++p) {
        if (PageSkippedAsFree(block, p)) continue;
        const u32 words = m_bb_mgr_p->NumWordsProgPerPageGet(block, p);
        BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
        u8* data[NUM_DUTS] = {nullptr, nullptr, nullptr, nullptr};
        m_bb_mgr_p->PageDataGet(block, p, mode, data, info);
        if (CheckDutlife(mode, data) == 0) continue;
        ImageMarkCheck(words, data, mode, block, p);

        // The next page goes into the idle slot and buffer while the engine works.
        const bool gang = mode == BadBlockMgr::DATA_MODE_GANG;
        u32 addr[MAX_ADDR_CYCLES] = {0, 0, 0, 0, 0};
        GenerateDevAddr(dieBlocks, p, addr);
        m_nandapi_p->SM_SetNandAddr(addr, slot1);
        if (gang) m_nandapi_p->CopyData2BRAM(data[0], slot1, words * (m_DataWidth / 8u));

        result = ProgInFlightJudge();
        if (result != 0) break;
        if (gang) {
            WritePastDeviceCheck();
            // The interleaved verify compares under the job's mask, not the status mask
            // of the result fetch.
            CompareMaskSet(m_CompMask);
            m_nandapi_p->SM_DataWriteBuff8(words, slot1);
            m_bProgInFlight = 1;
            m_ProgInFlightBlock = block;
            m_ProgInFlightPage = p;
            ++m_ProgPagesWritten;
        } else {
            // Written by the processor: not checked while programming.
            m_ProgCheck = PROG_CHECK_SOME;
            result = ProcessorSetPage(DEV_OP_PROGRAM, block, dieBlocks, p, data, words, kFromBuffer);
        }
        slot1 = !slot1;
    }
    if (result == 0) result = ProgInFlightJudge();
    m_nandapi_p->SM_ResetSwitchMask();
    return result;
}

// ---------------------------------------------------------------- verify

int StdNand::Verify_SM(ImagePageInfo& info) {
    const u32 pages = m_PagesPerBlk / m_VerifyLevelDiv;
    const u32 end = PassEndBlock(info);
    Debugf("StdNand::Verify_SM() blk %d to %d (paging end block is %d)\n", info.first_blk, end - 1,
           info.first_blk + info.num_blks - 1);
    if (pages < m_PagesPerBlk) Debugf("StdNand::Verify_SM() - Verifying %d device pages per device block\n", pages);
    if (info.first_blk >= end) return 0;
    // Only when every page programmed since power-up was checked as it was written: a
    // per-socket page, an on-die ECC block or another path leaves pages to compare here.
    static const char* const kVerifyAfter = "Verify After Programming";
    const u32* op = m_flashapi_p->OpInfoGet();
    if (m_bVerifyAfterProg && op != nullptr && op[0] == kHostOpProgramVerify && m_ProgCheck == PROG_CHECK_ALL) {
        Debugf("%s - Skip separate Verify\n", kVerifyAfter);
        return 0;
    }
    int result = PassOpen(11);
    if (result != 0) return result;
    EngineBusGuard guard(m_nandapi_p);
    EnginePrepare();

    for (u32 b = info.first_blk; b < end && result == 0; ++b) {
        if (m_flashapi_p->SectorSelectGet(1, b) == 0) continue;
        if (m_flashapi_p->SysEvtChk() != 0) {
            result = 1;
            break;
        }
        u32 phys[NUM_DUTS], dieBlocks[NUM_DUTS], dieIndex[NUM_DUTS];
        m_nandapi_p->SM_ResetSwitchMask();
        BlockNumTranslate(b, phys, dieBlocks, dieIndex);
        SetChipECC(QueryExpOnChipECCState(static_cast<int>(b)));
        m_nandapi_p->SM_SetSwitchMask(kEngineBus, kFromBuffer);
        for (u32 d = 0; d < NumDies(); ++d) {
            if (CheckDieExist(d, dieIndex) && SwitchToDie(d, dieIndex) && VerifyBlock_SM(info, b, dieBlocks) != 0) {
                result = 11;
                break;
            }
        }
    }
    m_nandapi_p->SM_ResetSwitchMask();
    if (ResetDevice() != 0) result = 11;
    return result;
}

int StdNand::VerifyBlock_SM(ImagePageInfo& info, u32 block, u32* dieBlocks) {
    VerifyBudgetsLoad(block);
    const bool mainOnly = QueryExpOnChipECCState(static_cast<int>(block)) != 0;
    const u32 pages = m_PagesPerBlk / m_VerifyLevelDiv;
    bool slot1 = false;
    bool inFlight = false;
    u32 inFlightPage = 0;
    // The compare in flight, judged against the budgets and reported with its own page.
    auto fetch = [&]() -> int {
        if (!inFlight) return 0;
        inFlight = false;
        const u8 fail = EngineFailJudge(DEV_OP_VERIFY, block, inFlightPage, m_nandapi_p->SM_VerData_GetResult());
        if (fail == 0) return 0;
        Debugf("Verify fail, blk %d, page %d\n", block, inFlightPage);
        return MisCompare(DEV_OP_VERIFY, fail, DeviceAddrCompute(block, inFlightPage), CompareDataGet()) == 0 ? 11 : 0;
    };

    int result = 0;
    for (u32 p = 0; p < pages && result == 0; ++p) {
        const u32 words = m_bb_mgr_p->NumWordsProgPerPageGet(block, p);
        BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
        u8* data[NUM_DUTS] = {nullptr, nullptr, nullptr, nullptr};
        m_bb_mgr_p->PageDataGet(block, p, mode, data, info);
        if (CheckDutlife(mode, data) == 0) continue;

        const bool gang = mode == BadBlockMgr::DATA_MODE_GANG;
        u32 addr[MAX_ADDR_CYCLES] = {0, 0, 0, 0, 0};
        GenerateDevAddr(dieBlocks, p, addr);
        m_nandapi_p->SM_SetNandAddr(addr, slot1);
        if (gang) m_nandapi_p->CopyData2BRAM(data[0], slot1, words * (m_DataWidth / 8u));

        result = fetch();
        if (result != 0) break;
        const u32 compared = ComparedWords(words, mainOnly);
        if (gang) {
            m_nandapi_p->SM_DataCompareBuff8(compared, slot1, true);
            inFlight = true;
            inFlightPage = p;
        } else {
            result = ProcessorSetPage(DEV_OP_VERIFY, block, dieBlocks, p, data, compared, kFromBuffer);
        }
        slot1 = !slot1;
    }
    if (result == 0) result = fetch();
    return result;
}

// ---------------------------------------------------------------- blank check

int StdNand::BlankCheck_SM() {
    Debugf("StdNand::BlankCheck_SM()\n");
    const u32 blocks = m_bb_mgr_p->NumBlocksProgGet();
    const bool perSocket = m_bb_mgr_p->BBMDisturbBlankCheck() != 0;
    HostMem subBuf(m_flashapi_p, perSocket ? 2 * m_PageBytes : 0);
    ImagePageInfo sub = BlankCheckWindow(perSocket, subBuf);
    const u32 words = m_MainWords + m_SpareWords;
    const u32 pages = m_PagesPerBlk / m_VerifyLevelDiv;
    if (pages < m_PagesPerBlk)
        Debugf("StdNand::BlankCheck_SM() - Checking %d device pages per device block\n", pages);
    int result = PassOpen(3);
    if (result != 0) return result;

    // Buffer 0 holds an erased page for every compare.
    {
        const u32 bytes = words * (m_DataWidth / 8u);
        HostMem erased(m_flashapi_p, bytes);
        if (!erased.Valid()) ErrorRaise(553, __LINE__, "No Enough Memory!");
        std::memset(erased.Get(), 0xFF, bytes);
        m_nandapi_p->CopyData2BRAM(erased.Get(), false, bytes);
    }
    // A strict raw check of the whole page, as on the standard path.
    SetChipECC(0);
    EngineBusGuard guard(m_nandapi_p);
    EnginePrepare();

    for (u32 b = 0; b < blocks && result == 0; ++b) {
        if (m_flashapi_p->SectorSelectGet(1, b) == 0) continue;
        if (m_flashapi_p->SysEvtChk() != 0) {
            result = 1;
            break;
        }
        // The processor has the bus for the selection and the translation.
        m_nandapi_p->SM_ResetSwitchMask();
        const int selected = BlankCheckBlockSelect(perSocket, sub, b);
        if (selected == 0) continue;
        u32 phys[NUM_DUTS], dieBlocks[NUM_DUTS], dieIndex[NUM_DUTS];
        BlockNumTranslate(b, phys, dieBlocks, dieIndex);
        m_nandapi_p->SM_SetSwitchMask(kEngineBus, kFromBuffer);
        for (u32 d = 0; d < NumDies() && result == 0; ++d) {
            if (!CheckDieExist(d, dieIndex) || !SwitchToDie(d, dieIndex)) continue;
            // One page at a time: each result is fetched before the next page starts.
            for (u32 p = 0; p < pages && result == 0; ++p) {
                u32 addr[MAX_ADDR_CYCLES] = {0, 0, 0, 0, 0};
                GenerateDevAddr(dieBlocks, p, addr);
                m_nandapi_p->SM_SetNandAddr(addr, false);
                m_nandapi_p->SM_DataCompareBuff8(words, false, true);
                const u8 fail = EngineDuts(m_nandapi_p->SM_VerData_GetResult());
                if (fail == 0) continue;
                Debugf("BlankCheck fail, blk %d, page %d\n", b, p);
                if (MisCompare(DEV_OP_BLANKCHECK, fail, DeviceAddrCompute(b, p), kErased) == 0) result = 3;
            }
        }
        m_nandapi_p->SM_ResetSwitchMask();
        if (selected == 2) PageDutsRestore();
    }
    m_nandapi_p->SM_ResetSwitchMask();
    if (ResetDevice() != 0) result = 3;
    return result;
}
