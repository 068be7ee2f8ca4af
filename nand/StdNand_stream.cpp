// The TS streaming path of program and verify: the host streams the image into the
// FPGA's page RAM through the mass-storage controller, and the engine programs or
// compares every page straight from that ring. The ring is refilled just in time, before
// each page only as many 512-byte sectors as cover that page's end.
//
// The first pass from a stream position is counted: the controller gets the byte count
// of every transfer, and every byte of the window goes through the ring (also past a
// failure or past the scheme's last block), for a CRC over the whole window.
#include <algorithm>
#include <cstring>

#include "hardware/NANDHardwareAPI.h"
#include "nand/StdNand.h"

using AlgorithmTypes::DEV_OP_BLANKCHECK;
using AlgorithmTypes::DEV_OP_PROGRAM;
using AlgorithmTypes::DEV_OP_VERIFY;

namespace {

const u32 kSectorBytes = 512;
const u32 kPreloadBytes = 8192;     // 16 sectors the controller loads ahead of a pass
const int kSectorsPerLoad = 16;     // the controller's own loads between passes
const int kEngineBus = 2;
const int kFromStream = 0;
const int kStreamQuery = 1, kStreamPosition = 2, kStreamSeek = 3;
const u8 kPseudoFill = 0xDE;        // what a scheme must overwrite in a substitute page
const u32 kPseudoRun = 8;

bool RunOf(const u8* p, u32 n, u8 v) {
    return std::all_of(p, p + n, [v](u8 x) { return x == v; });
}

}  // namespace

// ---------------------------------------------------------------- stream position and ring

void StdNand::TS_Seek(u64 start, u32& fill, u32& need, u32& read) {
    m_nandapi_p->SD_MassStorageWaitDone();
    u64 state = 0, position = 0, aux = 0;
    m_flashapi_p->ImageStreamCtrl(kStreamQuery, &state, &position, &aux);
    if (state != 1) ErrorRaise(552, __LINE__, nullptr);
    if (start != position) {
        Debugf("StdNand::PV_TS: runnning Seek\n");
        state = 1;
        position = start;
        aux = 0;
        if (m_flashapi_p->ImageStreamCtrl(kStreamSeek, &state, &position, &aux) == 0) ErrorRaise(689, __LINE__, nullptr);
    }
    fill = kPreloadBytes;
    need = 0;
    read = 0;
    if (m_nandapi_p->TS_MassStorageGetCurrentBRAMBuffer() == 1) {
        // The preload went into the ring's second half.
        fill += kPreloadBytes;
        need += kPreloadBytes;
        read += kPreloadBytes;
    }
    m_nandapi_p->SD_MassStorageWaitDone();
    m_nandapi_p->TS_MassStorageSetAddrWrapMode(1);
    m_nandapi_p->TS_MassStorageSetBRAMAddr(fill);
}

void StdNand::TS_LoadToNeed(TsRing& ring, bool drain) {
    if (ring.fill >= ring.need) return;
    const int n = static_cast<int>((ring.need - ring.fill + kSectorBytes - 1) / kSectorBytes);
    if (n <= 0) ErrorRaise(32, __LINE__, drain ? "assert failed: nNumPages_MS>0" : "assert failed: nNumPages_MS > 0");
    m_nandapi_p->SD_MassStorageWaitDone();
    m_nandapi_p->SD_MassStorageLoad(n);
    ring.fill += kSectorBytes * static_cast<u32>(n);
    ring.loaded += static_cast<u32>(n);
}

void StdNand::TS_FillCheck(const TsRing& ring) {
    if (ring.fill != ring.need) ErrorRaise(32, __LINE__, "assert failed: nFillLevel_MassStorage == nRequiredFillLevel_MS");
}

void StdNand::TS_Drain(ImagePageInfo& info, TsRing& ring, bool counted, u32 block, u32 page, u32 endBlock) {
    // A page loaded but not started is taken from where it lies.
    ring.need = ring.read;
    for (u32 b = block; b < endBlock; ++b, page = 0) {
        for (u32 p = page; p < m_PagesPerBlk; ++p) {
            ring.need += m_PageBytes;
            TS_LoadToNeed(ring, true);
            if (counted) m_nandapi_p->TS_CopyBRAMBuffer(info.beg_data_p, m_PageBytes, ring.read, true);
            ring.read += m_PageBytes;
        }
        TS_FillCheck(ring);
    }
}

// ---------------------------------------------------------------- substitute page windows

void StdNand::CreatePseudoImagePageInfo(ImagePageInfo& window, u32 block, u32 page) {
    const u64 offset = (static_cast<u64>(block) * m_PagesPerBlk + page) * m_PageBytes;
    window = ImagePageInfo{};
    window.beg_data_p = static_cast<u8*>(m_flashapi_p->MemAlloc(m_PageBytes));
    if (window.beg_data_p == nullptr) ErrorRaise(32, __LINE__, "assert failed: impi.beg_data_p != NULL");
    std::memset(window.beg_data_p, kPseudoFill, m_PageBytes);
    window.end_data_p = window.beg_data_p + m_PageBytes - 1;
    window.first_blk = block;
    window.num_blks = 1;
    window.beg_data_offset = static_cast<u32>(offset);
    window.beg_data_offset_hi = static_cast<u32>(offset >> 32);
    window.image_pos = offset;
    window.host_field0 = 0;
    window.host_field1 = 1;
    window.host_field2 = 1;
    window.host_field3 = 1;
    window.host_field4 = 0;
    window.xfer_type = 1;
    Debugf("blk_idx = #%d page_idx = #%d i = 0x%X\n", block, page, static_cast<u32>(offset));
}

void StdNand::DestroyPseudoImagePageInfo(ImagePageInfo& window) {
    // A scheme that left the filler at either end did not build the page itself.
    const u32 run = std::min(kPseudoRun, m_PageBytes);
    const bool unfilled = window.beg_data_p != nullptr &&
                          (RunOf(window.beg_data_p, run, kPseudoFill) ||
                           RunOf(window.beg_data_p + m_PageBytes - run, run, kPseudoFill));
    if (window.beg_data_p != nullptr) m_flashapi_p->MemFree(window.beg_data_p);
    window.beg_data_p = nullptr;
    window.end_data_p = nullptr;
    if (unfilled) ErrorRaise(552, __LINE__, "TS not compatible with this BBM\n");
}

// ---------------------------------------------------------------- the pass

int StdNand::PV_TS(ImagePageInfo& info, DEV_OP_E op) {
    int failCode;
    const char* name;
    switch (op) {
        case DEV_OP_PROGRAM: failCode = 6; name = "Program"; break;
        case DEV_OP_VERIFY: failCode = 11; name = "Verify "; break;
        case DEV_OP_BLANKCHECK: failCode = 3; name = "BlankCheck"; break;
        default: ErrorRaise(32, __LINE__, nullptr); return 0;
    }
    // OTP sectors follow the device's blocks. Their window holds no page of the stream: it
    // is left alone (the OTP pages are written and compared from its own bytes), and no
    // page past the image is pulled for it.
    if (info.first_blk >= m_DevBlocks) return 0;
    const u32 end = PassEndBlock(info);
    const u32 windowEnd = std::min(info.first_blk + info.num_blks, m_DevBlocks);
    Debugf("StdNand::PV_TS runs blk %d to %d (paging end block is %d)\n", info.first_blk, end - 1, windowEnd - 1);

    const u64 start = info.image_pos != ~0ull
                          ? info.image_pos
                          : (static_cast<u64>(info.beg_data_offset_hi) << 32) | info.beg_data_offset;
    const bool counted = start != m_TSLastStart;
    TsRing ring;
    TS_Seek(start, ring.fill, ring.need, ring.read);

    int result = PassOpen(failCode);
    EngineBusGuard guard(m_nandapi_p);
    CELow();
    if (info.first_blk < end) Debugf("StdNand::%s_TS() blk %d to %d\n", name, info.first_blk, end - 1);
    m_nandapi_p->SM_Clear();
    if (op == DEV_OP_PROGRAM) {
        m_ProgPagesWritten = 0;
        m_bProgInFlight = 0;
        m_ProgCheck = PROG_CHECK_SOME;  // a streamed program is not checked as it is written
    }

    // Where the device work ended: a counted pass drains the window from there, also
    // from inside a block that a stop answer or a time-out ended.
    u32 b = info.first_blk;
    u32 pagesDone = 0;
    for (; b < end && result == 0; ++b) {
        if (m_flashapi_p->SysEvtChk() != 0) {
            result = 1;
            break;
        }
        if (m_flashapi_p->SectorSelectGet(1, b) == 0) {
            // Its bytes are in the stream all the same: the next block's pages follow them.
            TS_Drain(info, ring, counted, b, 0, b + 1);
            continue;
        }
        result = TS_Block(info, op, b, ring, counted, pagesDone);
        if (result != 0) break;
    }
    if (counted && b < windowEnd) {
        const u32 fromPage = result != 0 && result != 1 && b < end ? pagesDone : 0;
        Debugf("StdNand::%s_TS() blk %d to %d - Calc CRC\n", name, b, windowEnd - 1);
        TS_Drain(info, ring, counted, b, fromPage, windowEnd);
    }

    m_nandapi_p->SD_MassStorageWaitDone();
    m_nandapi_p->TS_MassStorageSetAddrWrapMode(0);
    m_nandapi_p->SD_MassStorageSetNumPages(kSectorsPerLoad);
    m_nandapi_p->SM_ResetSwitchMask();
    m_TSLastStart = start;
    if (ring.loaded > 0) {
        u64 state = 1, position = start + static_cast<u64>(kSectorBytes) * ring.loaded, aux = 0;
        m_flashapi_p->ImageStreamCtrl(kStreamPosition, &state, &position, &aux);
    }

    if (result == 0) result = op == DEV_OP_PROGRAM ? ProgPassEndCheck() : ProgStatusCheck();
    if (ResetDevice() != 0) result = failCode;
    return result;
}

int StdNand::TS_Block(ImagePageInfo& info, DEV_OP_E op, u32 block, TsRing& ring, bool counted, u32& pagesDone) {
    pagesDone = 0;
    const bool program = op == DEV_OP_PROGRAM;
    const int failCode = program ? 6 : op == DEV_OP_VERIFY ? 11 : 3;
    u32 excluded = 0;
    if (!program) {
        VerifyBudgetsLoad(block);
        // The scheme's own on-die ECC choice decides what the stream's pages carry.
        if (m_bb_mgr_p->QueryExpOnChipECCState(static_cast<int>(block)) != 0) excluded = m_SpareWords;
    }
    u32 phys[NUM_DUTS], dieBlocks[NUM_DUTS], dieIndex[NUM_DUTS];
    BlockNumTranslate(block, phys, dieBlocks, dieIndex);
    SetChipECC(QueryExpOnChipECCState(static_cast<int>(block)));
    const u64 windowOffset = (static_cast<u64>(info.beg_data_offset_hi) << 32) | info.beg_data_offset;

    bool inFlight = false;
    u32 inFlightPage = 0;
    auto fetch = [&](bool last) -> int {
        if (!inFlight) return 0;
        inFlight = false;
        const u8 fail = EngineFailJudge(op, block, inFlightPage, m_nandapi_p->SM_VerData_GetResult());
        if (fail == 0) return 0;
        if (last)
            Debugf("Final Prog/Verify fail @ blk %d, page %d\n", block, inFlightPage);
        else
            Debugf("Prog/Verify fail @ blk %d, page %d\n", block, inFlightPage);
        return MisCompare(op, fail, DeviceAddrCompute(block, inFlightPage), 0) == 0 ? failCode : 0;
    };

    int result = 0;
    for (u32 d = 0; d < NumDies() && result == 0; ++d) {
        if (!CheckDieExist(d, dieIndex) || !SwitchToDie(d, dieIndex)) continue;
        m_nandapi_p->SM_SetSwitchMask(kEngineBus, kFromStream);
        CompareMaskSet(m_CompMask);
        bool slot1 = false;
        for (u32 p = 0; p < m_PagesPerBlk && result == 0; ++p) {
            ring.need += m_PageBytes;
            TS_LoadToNeed(ring, false);
            const u32 words = m_bb_mgr_p->NumWordsProgPerPageGet(block, p);
            if (words != m_PageWords) ErrorRaise(553, __LINE__, "TS des not support  partial page yet\n");
            BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
            u8* data[NUM_DUTS] = {nullptr, nullptr, nullptr, nullptr};
            m_bb_mgr_p->PageDataGet(block, p, mode, data, info);
            const bool gang = mode == BadBlockMgr::DATA_MODE_GANG;
            if (gang) {
                // The stream holds the image in order: the scheme must want its own page.
                const u64 pageOffset = (static_cast<u64>(block) * m_PagesPerBlk + p) * m_PageBytes;
                if (data[0] != info.beg_data_p + (pageOffset - windowOffset)) {
                    Debugf("This special BBM might can't run with TS\n");
                    ErrorRaise(553, __LINE__, "buf_p != data_pp[0]");
                }
            } else if (mode == BadBlockMgr::DATA_MODE_SET && CheckDutlife(mode, data) == 0) {
                // A page for no DUT: taken from the ring and written nowhere, as the pages
                // of a deselected block are.
                if (counted) m_nandapi_p->TS_CopyBRAMBuffer(info.beg_data_p, m_PageBytes, ring.read, true);
                ring.read += m_PageBytes;
                ++pagesDone;
                continue;
            } else if (mode == BadBlockMgr::DATA_MODE_SET) {
                ImagePageInfo probe;
                CreatePseudoImagePageInfo(probe, block, p);
                BadBlockMgr::DATA_MODE_E probeMode = BadBlockMgr::DATA_MODE_SET;
                u8* probeData[NUM_DUTS] = {nullptr, nullptr, nullptr, nullptr};
                m_bb_mgr_p->PageDataGet(block, p, probeMode, probeData, probe);
                DestroyPseudoImagePageInfo(probe);
            } else {
                ErrorRaise(553, __LINE__, nullptr);
            }

            u32 addr[MAX_ADDR_CYCLES] = {0, 0, 0, 0, 0};
            GenerateDevAddr(dieBlocks, p, addr);
            m_nandapi_p->SM_SetNandAddr(addr, slot1);
            result = fetch(false);
            if (result != 0) break;
            m_nandapi_p->SD_MassStorageWaitDone();
            if (gang) {
                if (program) {
                    WritePastDeviceCheck();
                    ++m_ProgPagesWritten;
                }
                m_nandapi_p->TS_StartOp(op, words - excluded, ring.read, true, counted, slot1);
                inFlight = true;
                inFlightPage = p;
            } else {
                result = ProcessorSetPage(op, block, dieBlocks, p, data, words - excluded, kFromStream);
                if (result != 0) break;
            }
            ring.read += m_PageBytes;
            ++pagesDone;
            slot1 = !slot1;
        }
        if (result == 0) result = fetch(true);
        // A pass that ends inside the block leaves the ring there (the drain goes on from it).
        if (result == 0) TS_FillCheck(ring);
        m_nandapi_p->SM_ResetSwitchMask();
    }
    return result;
}
