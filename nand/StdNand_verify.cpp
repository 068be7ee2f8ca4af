// Verification: the choice of data path, the standard path (the processor reads every
// page back), the two page compares, and the one place where the bit-error budgets
// per page, block, chip and sector are applied.
#include <algorithm>
#include <bit>

#include "LM_Phapi.h"
#include "hardware/NANDHardwareAPI.h"
#include "nand/StdNand.h"

using AlgorithmTypes::DEV_OP_VERIFY;

namespace {

const u8 kFirstVerify = 0x2;  // m_FirstCall
const u32 kReadOperation = 13;  // host operation: the verify covers the read's blocks
const u32 kNoBudget = 0x0FFFFFFF;
const u32 kFlagsB_ResetDieAfterBlock = 0x10;
const u32 kFlagsC_MaskIntsOnRead = 0x40000000;
const u16 kModePerDutCompare = 0x8;
const u32 kSectorBytes = 512;
const u32 kMaxSectors = 16;
const u32 kNoIndex = 0xFFFFFFFF;

}  // namespace

int StdNand::Verify(ImagePageInfo& info) {
    SwitchToDie(0, nullptr);
    int result;
    if (UseStandardPath())
        result = Verify_Std(info);
    else if (IsSupported(ALG_SUPPORT_TS, nullptr) && info.xfer_type == ImagePageInfo::XFER_STREAM)
        result = PV_TS(info, DEV_OP_VERIFY);
    else
        result = Verify_SM(info);

    if (result == 0 && m_pOtpInfo != nullptr) result = VerifyOTP(info);
    if (result == 0 && ResetDevice() != 0) result = 11;
    m_FirstCall &= static_cast<u8>(~kFirstVerify);
    return result;
}

u32 StdNand::PassEndBlock(const ImagePageInfo& info) {
    const u32* op = m_flashapi_p->OpInfoGet();
    const u32 count = op != nullptr && op[0] == kReadOperation ? m_bb_mgr_p->NumBlocksReadGet()
                                                               : m_bb_mgr_p->NumBlocksProgGet();
    return std::min(info.first_blk + info.num_blks, count);
}

int StdNand::Verify_Std(ImagePageInfo& info) {
    Debugf("StdNand::Verify() blk %d to %d (same as paging end block)\n", info.first_blk,
           info.first_blk + info.num_blks - 1);
    const u32 end = PassEndBlock(info);
    CELow();
    if (m_ErrorBitsAllowedPerChip > 0 && m_ErrorBitsAllowedPerChip < kNoBudget) {
        Debugf("Error bits allowed per chip needs to run with FPGA.\n");
        ErrorRaise(552, __LINE__, "Error bits allowed per chip not supported on PQI");
    }

    int result = 0;
    for (u32 b = info.first_blk; b < end && result == 0; ++b) {
        if (m_flashapi_p->SectorSelectGet(1, b + m_FirstSector) == 0) continue;
        if (m_flashapi_p->SysEvtChk() != 0) {
            result = 1;
            break;
        }
        u32 phys[NUM_DUTS], dieBlocks[NUM_DUTS], dieIndex[NUM_DUTS];
        BlockNumTranslate(b, phys, dieBlocks, dieIndex);
        SetChipECC(QueryExpOnChipECCState(static_cast<int>(b)));
        for (u32 d = 0; d < NumDies(); ++d) {
            if (CheckDieExist(d, dieIndex) && SwitchToDie(d, dieIndex) && VerifyBlock_Std(info, b, dieBlocks) != 0) {
                result = 11;
                break;
            }
        }
    }
    if (ResetDevice() != 0) result = 11;
    return result;
}

int StdNand::VerifyBlock_Std(ImagePageInfo& info, u32 block, u32* dieBlocks) {
    const int blk = static_cast<int>(block);
    m_PageErrorBitsAllowed = std::min(m_bb_mgr_p->ErrorBitsAllowedPerPage(blk), m_ErrorBitsAllowedInPage);
    if (m_bb_mgr_p->TotallyErrorBitsAllowedInBlock(blk) < kNoBudget) {
        Debugf("TotallyErrorBitsAllowedInBlock needs to run with FPGA.\n");
        ErrorRaise(552, __LINE__, "TotallyErrorBitsAllowedInBlock not supported on PQI");
    }
    // With on-die ECC the device writes its own check bytes into the spare area.
    const bool mainOnly = QueryExpOnChipECCState(blk) != 0;
    const bool maskInts = (m_devparms_p->flags_c & kFlagsC_MaskIntsOnRead) != 0;

    int result = 0;
    for (u32 p = 0; p < m_PagesPerBlk && result == 0; ++p) {
        const u32 words = m_bb_mgr_p->NumWordsProgPerPageGet(block, p);
        BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
        u8* data[NUM_DUTS] = {nullptr, nullptr, nullptr, nullptr};
        m_bb_mgr_p->PageDataGet(block, p, mode, data, info);
        const u8 have = CheckDutlife(mode, data);
        if (have == 0) continue;
        const bool partial = have != 0xFF;
        if (partial) PageDutsSelect(have);

        if (PageReadStart(block, dieBlocks, p, maskInts, true) != 0) {
            result = 2;
        } else {
            const u32 compared = mainOnly ? std::min(words, m_MainWords) : words;
            result = mode == BadBlockMgr::DATA_MODE_GANG ? PageVerifyGang(block, p, data[0], compared)
                                                         : PageVerifySet(block, p, data, compared);
        }
        if (partial) PageDutsRestore();
    }
    if (result == 0 && (m_devparms_p->flags_b & kFlagsB_ResetDieAfterBlock) != 0 && ResetDie() != 0) result = 11;
    return result;
}

// ---------------------------------------------------------------- page compares

int StdNand::PageVerifyGang(u32 block, u32 page, const u8* expected, u32 words) {
    CompareMaskSet(m_CompMask);
    u32 record[NUM_DUTS] = {0, 0, 0, 0};
    const u16* wide = reinterpret_cast<const u16*>(expected);
    u16 fail;
    if (m_PageErrorBitsAllowed == 0) {
        fail = m_DataWidth == 16 ? m_nandapi_p->DataCompareBuff16(wide, words)
                                 : m_nandapi_p->DataCompareBuff8(expected, words);
    } else {
        const int limit = static_cast<int>(m_PageErrorBitsAllowed);
        fail = m_DataWidth == 16 ? m_nandapi_p->DataCompareBuff16(wide, words, limit, record)
                                 : m_nandapi_p->DataCompareBuff8(expected, words, limit, record);
        // Only the DUTs that went over the page limit have a count.
        int counts[NUM_DUTS];
        for (int k = 0; k < NUM_DUTS; ++k) counts[k] = static_cast<int>(record[k] >> 24);
        ProcessVerifyBitFail(block, page, 0, counts);
    }
    if (fail == 0) return 0;
    const u8 go = MisCompare(DEV_OP_VERIFY, static_cast<u8>(fail & 0xFF), DeviceAddrCompute(block, page),
                             CompareDataGet());
    if (m_PageErrorBitsAllowed != 0) {
        for (int k = 0; k < NUM_DUTS; ++k)
            if ((fail >> k) & 1)
                EvtLogf("Dut#%d found ErrorBits#%d till byte#%d (in one page), block=#%d, page=#%d\n", k,
                        static_cast<int>(record[k] >> 24), static_cast<int>(record[k] & 0xFFFFFF), block, page);
    }
    return go == 0 ? 11 : 0;
}

u16 StdNand::GangComparePerDut(const u16 words[NUM_DUTS]) {
    for (int k = 0; k < NUM_DUTS; ++k) m_nandapi_p->m_DUT_WDATA_p[k].Write(words[k]);
    const u16 mode = m_nandapi_p->m_FPGA_MODE_p.Read();
    m_nandapi_p->m_FPGA_MODE_p.Write(static_cast<u16>(mode | kModePerDutCompare));
    const u16 mismatch = GangRead();
    m_nandapi_p->m_FPGA_MODE_p.Write(mode);
    for (int k = 0; k < NUM_DUTS; ++k) m_nandapi_p->m_DUT_WDATA_p[k].Write(0);
    return mismatch;
}

int StdNand::PageVerifySet(u32 block, u32 page, u8* expected[NUM_DUTS], u32 words) {
    CompareMaskSet(m_CompMask);
    int counts[NUM_DUTS] = {0, 0, 0, 0};
    u32 overAt[NUM_DUTS] = {kNoIndex, kNoIndex, kNoIndex, kNoIndex};
    // Per DUT the smallest of the page limit and what its block and chip still allow.
    s64 allowed[NUM_DUTS];
    for (int k = 0; k < NUM_DUTS; ++k)
        allowed[k] = std::min({static_cast<s64>(m_PageErrorBitsAllowed), static_cast<s64>(m_pdwErrorBitsAllowLeftInBlock[k]),
                               static_cast<s64>(m_pErrorBitsAllowLeftPerChip[k])});
    const u16 wordMask = m_DataWidth == 16 ? 0xFFFF : 0x00FF;

    for (u32 j = 0; j < words; ++j) {
        u16 w[NUM_DUTS];
        for (int k = 0; k < NUM_DUTS; ++k) w[k] = expected[k] != nullptr ? BufWord(expected[k], j) : 0xFFFF;
        const u16 mismatch = GangComparePerDut(w);
        for (int k = 0; k < NUM_DUTS; ++k) {
            if (((mismatch >> k) & 1) == 0 || expected[k] == nullptr) continue;
            if (static_cast<u32>(counts[k]) > m_PageErrorBitsAllowed) continue;
            const u16 got = m_pDutReadData[k].Read();
            counts[k] += std::popcount(static_cast<u16>((got ^ w[k]) & wordMask));
            if (overAt[k] == kNoIndex && counts[k] > allowed[k]) overAt[k] = j;
        }
    }

    const u16 failing = ProcessVerifyBitFail(block, page, 0, counts);
    if (failing == 0) return 0;
    u32 first = kNoIndex;
    for (int k = 0; k < NUM_DUTS; ++k) {
        if (((failing >> k) & 1) == 0) continue;
        if (m_PageErrorBitsAllowed != 0)
            EvtLogf("Dut#%d found ErrorBits#%d till byte#%d (in one page), block=#%d, page =#%d\n", k, counts[k],
                    static_cast<int>(overAt[k]), block, page);
        first = std::min(first, overAt[k]);
    }
    if (first == kNoIndex) first = 0;
    const u8 go = MisCompare(DEV_OP_VERIFY, static_cast<u8>(failing & 0xFF), DeviceAddrCompute(block, page) + first, 0);
    return go == 0 ? 11 : 0;
}

// ---------------------------------------------------------------- bit-error budgets

u16 StdNand::ProcessVerifyBitFail(u32 block, u32 page, u16 mask, int* counts) {
    int e[NUM_DUTS] = {0, 0, 0, 0};
    u8 judged = 0;
    u16 result;
    u8 sectors[kMaxSectors][NUM_DUTS] = {};
    const u32 mainBytes = m_MainWords * (m_DataWidth / 8u);
    // The processor paths give their own counts and need nothing of the FPGA.
    const bool records = counts == nullptr && m_nandapi_p->m_ERRB_RECORDS_p.Addr() != 0;

    if (counts != nullptr) {
        result = 0;
        for (int k = 0; k < NUM_DUTS; ++k) {
            e[k] = counts[k];
            if (counts[k] > 0) judged |= static_cast<u8>(1u << k);
        }
    } else {
        const u32 v = EngineBitErrors(sectors, mainBytes);
        if (v == 0) return mask;
        for (int k = 0; k < NUM_DUTS; ++k) {
            e[k] = static_cast<int>(records ? (v >> (8 * k)) & 0xFF : (v >> (4 * k)) & 0xF);
            if (((mask >> k) & 1) != 0 && ((mask >> (k + 4)) & 1) == 0) judged |= static_cast<u8>(1u << k);
        }
        result = mask;
    }

    for (int k = 0; k < NUM_DUTS; ++k) {
        if (((judged >> k) & 1) == 0) continue;
        const int s = NUM_DUTS - k;
        const int errs = e[k];
        const bool pageOk = static_cast<u32>(errs) <= m_PageErrorBitsAllowed;
        const bool blockOk = static_cast<u32>(errs) <= m_pdwErrorBitsAllowLeftInBlock[k];
        const bool chipOk = errs <= m_pErrorBitsAllowLeftPerChip[k];
        if (pageOk && blockOk && chipOk) {
            Debugf("Verify blk %d page %d - pass Skt%d (%d bit-errors)\n", block, page, s, errs);
            result &= static_cast<u16>(~(1u << k));
        } else {
            result |= static_cast<u16>(1u << k);
            if (!pageOk)
                EvtLogf("Verify blk %d page %d - fail Skt%d (%d bit-errors) - PageErrorBitsAllowed %d\n", block, page, s,
                        errs, m_ErrorBitsAllowedInPage);
            if (!blockOk)
                EvtLogf("Verify blk %d page %d - fail Skt%d (%d bit-errors) - m_pdwErrorBitsAllowLeftInBlock left #%d\n",
                        block, page, s, errs, m_pdwErrorBitsAllowLeftInBlock[k]);
            if (!chipOk)
                EvtLogf("Verify blk %d page %d - fail Skt%d (%d bit-errors) - m_pErrorBitsAllowLeftPerChip left #%d\n",
                        block, page, s, errs, m_pErrorBitsAllowLeftPerChip[k]);
        }
        if (m_pdwErrorBitsAllowLeftInBlock[k] < static_cast<u32>(errs)) {
            EvtLogf("Verify blk %d page %d - fail Skt%d (%d bit-errors, only %d bit-errors left allowed in this block)\n",
                    block, page, s, errs, m_pdwErrorBitsAllowLeftInBlock[k]);
            m_pdwErrorBitsAllowLeftInBlock[k] = 0;
        } else {
            m_pdwErrorBitsAllowLeftInBlock[k] -= static_cast<u32>(errs);
        }
        m_pErrorBitsAllowLeftPerChip[k] -= errs;
        if (errs >= 1 && errs <= 4) ++m_BitErrorHistogram[errs - 1][k];
    }

    // Per-sector counts exist only where the FPGA keeps bit-error records.
    const u32 budget = records ? m_nandapi_p->m_err_bits_per_sector : 0;
    if (budget != 0) {
        const u32 nSectors = std::min(mainBytes / kSectorBytes, kMaxSectors);
        for (int k = 0; k < NUM_DUTS; ++k) {
            for (u32 j = 0; j < nSectors; ++j) {
                if (sectors[j][k] > budget) {
                    EvtLogf("Verify blk %d page %d sector %d - fail Skt%d (%d bit-errors)- ErrBitsAllowedPerSector %d\n",
                            block, page, j, NUM_DUTS - k, sectors[j][k], budget);
                    result |= static_cast<u16>(1u << k);
                    break;
                }
            }
        }
    }
    return result;
}
