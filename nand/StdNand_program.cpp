// Programming: the choice of data path, the standard path (the processor writes every
// page and polls the status), and what all data paths share: which DUTs have data for
// a page, taking DUTs out of and back into the job, the free-page rules and the check
// of bad-block marks inside the image.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "LM_Phapi.h"
#include "hardware/NANDHardwareAPI.h"
#include "nand/StdNand.h"

using AlgorithmTypes::DEV_OP_PROGRAM;

namespace {

const u8 kFirstProgram = 0x1;   // m_FirstCall
const u32 kFlagsC_StdOnly = 0x4;
const u32 kFlagsC_StatusEachPoll = 0x2;
const u32 kFlagsA_StatusEachPage = 0x1000;
// Stands for "no DUT has to be taken out" and lies outside the four-bit DUT masks, so it cannot be
// mixed up with a real selection such as 0x7.
const u8 kAllDuts = 0xFF;
const u8 kMarkOnlyScheme = 88;  // writes the mark pattern into every page of bad blocks
const u32 kEndCode = 15;        // end of a special bad-block-mark array
const u32 kSmallPageWords = 1024;

// Status bits compared after a program: fail (bit 0), ready and write protect.
const u16 kStatusFail = 0x01;
const u16 kStatusWP = 0x80;

}  // namespace

// ---------------------------------------------------------------- dispatch

bool StdNand::UseStandardPath() {
    // The processor path is taken if the device's flag demands it or if no engine is installed.
    return (m_devparms_p->flags_c & kFlagsC_StdOnly) != 0 || !m_nandapi_p->SpeedUpInstalled();
}

int StdNand::Program(ImagePageInfo& info) {
    SwitchToDie(0, nullptr);
    const bool first = (m_FirstCall & kFirstProgram) != 0;
    // Writes the marks only on the first call after a power-up, and only if GetBlocksToMarkBad
    // returned 0 there.
    if (first && m_BlocksToMarkResult == 0) WriteNewBadBlocks();
    if (ResetDevice() != 0) return 6;
    CELow();
    if (first) {
        // Either source is enough to turn the fill on: the host's setting or the bad-block
        // manager's answer.
        u32 fill = SettingGet("Fill bad block with zero", 0);
        if (m_bb_mgr_p->FillBadBlocksWithZeros() == 1) fill = 1;
        if (fill == 1) FillBadBlock();
        if (SettingGet(BadBlockMgr::m_spec_func_BB_type, 0) == kMarkOnlyScheme) MarkBadBlock();
        const int pre = PreProgVeriBlocks();
        if (pre != 0) return pre;
    }

    int result;
    // The streaming path needs both the support flag and a window of type XFER_STREAM. Everything
    // else on an installed engine goes through Program_SM.
    if (UseStandardPath())
        result = Program_Std(info);
    else if (IsSupported(ALG_SUPPORT_TS, nullptr) && info.xfer_type == ImagePageInfo::XFER_STREAM)
        result = PV_TS(info, DEV_OP_PROGRAM);
    else
        result = Program_SM(info);

    // OTP data is written only after the main array has gone through without an error.
    if (result == 0 && m_pOtpInfo != nullptr) result = ProgramOTP(info);
    if (result == 0 && ResetDevice() != 0) result = 6;
    // Cleared even if programming failed. The early returns above leave the bit set, so after one
    // of them the next call goes through the first-call work again.
    m_FirstCall &= static_cast<u8>(~kFirstProgram);
    return result;
}

// ---------------------------------------------------------------- standard path

int StdNand::Program_Std(ImagePageInfo& info) {
    Debugf("StdNand::Program() blk %d to %d (same as paging end block)\n", info.first_blk,
           info.first_blk + info.num_blks - 1);
    // Keeps the window inside the programmable range: with first_blk 90, 20 blocks and a limit of
    // 100, the loop covers blocks 90 to 99.
    const u32 end = std::min(info.first_blk + info.num_blks, m_bb_mgr_p->NumBlocksProgGet());
    if (ResetDevice() != 0) return 6;
    CELow();
    // While this is 0, ImageMarkCheck examines the image data. It becomes 1 again only if the
    // whole pass and its final reset succeed.
    m_bStdProgPassDone = 0;
    m_ProgPagesWritten = 0;
    m_ProgCheck = PROG_CHECK_SOME;  // nothing is checked while the processor programs

    int result = 0;
    for (u32 b = info.first_blk; b < end && result == 0; ++b) {
        // The host is asked between blocks only. ProgramBlock_Std has judged its last page by
        // then, so a stop here leaves no page in flight.
        if (m_flashapi_p->SysEvtChk() != 0) {
            result = 1;
            break;
        }
        // Block numbers in this loop are relative; the host's selection is indexed from
        // m_FirstSector.
        if (m_flashapi_p->SectorSelectGet(1, b + m_FirstSector) == 0) continue;
        u32 phys[NUM_DUTS], dieBlocks[NUM_DUTS], dieIndex[NUM_DUTS];
        // One logical block can lie on a different die on each DUT. That is why the loop below
        // goes through all dies and programs the block on each die that at least one DUT needs.
        BlockNumTranslate(b, phys, dieBlocks, dieIndex);
        SetChipECC(QueryExpOnChipECCState(static_cast<int>(b)));
        for (u32 d = 0; d < NumDies(); ++d) {
            // The break leaves only the die loop; the block loop then ends on its own test of
            // result. Any error code from the block is turned into 6.
            if (CheckDieExist(d, dieIndex) && SwitchToDie(d, dieIndex) && ProgramBlock_Std(info, b, dieBlocks) != 0) {
                result = 6;
                break;
            }
        }
    }
    if (result == 0) result = ProgPassEndCheck();
    // Resets after a failed pass too, and a failed reset replaces an earlier result.
    if (ResetDevice() != 0) result = 6;
    if (result == 0) m_bStdProgPassDone = 1;
    return result;
}

int StdNand::ProgramBlock_Std(ImagePageInfo& info, u32 block, u32* dieBlocks) {
    // Must come before the page loop, because PageSkippedAsFree reads the bits and the start page
    // that are worked out here.
    CheckBlockFreePages(info, block);
    int result = 0;
    for (u32 p = 0; p < m_PagesPerBlk && result == 0; ++p) {
        if (PageSkippedAsFree(block, p)) continue;
        const u32 words = m_bb_mgr_p->NumWordsProgPerPageGet(block, p);
        BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
        u8* data[NUM_DUTS] = {nullptr, nullptr, nullptr, nullptr};
        m_bb_mgr_p->PageDataGet(block, p, mode, data, info);
        // 0 means that no DUT has data for the page, kAllDuts that the selection can stay as it
        // is, and any other value is the mask of DUTs to keep.
        const u8 have = CheckDutlife(mode, data);
        if (have == 0) continue;

        ImageMarkCheck(words, data, mode, block, p);

        // The page in flight is judged on the DUTs it went to, before the selection changes.
        result = ProgInFlightJudge();
        // Leaving here needs no PageDutsRestore, since no DUT has been taken out for this page
        // yet.
        if (result != 0) break;
        const bool partial = have != kAllDuts;
        if (partial) PageDutsSelect(have);

        if (BlkAddSet(0x80, false, block, dieBlocks, p, static_cast<int>(m_devparms_p->prog_polls)) != 0) {
            result = 2;
        } else {
            // In gang mode one buffer serves all DUTs. Otherwise each DUT is given its own words.
            if (mode == BadBlockMgr::DATA_MODE_GANG)
                PageProgramGang(data[0], words);
            else
                PageWriteSet(data, words);
            // 10h starts the programming, and the loop does not wait for it to end. The page is
            // noted as in flight instead: with page 5 started, the data for page 6 is fetched and
            // checked first, and then page 5 is judged before page 6 is loaded.
            CmdWrite(0x10);
            IdleLoop(10);
            m_bProgInFlight = 1;
            m_ProgInFlightBlock = block;
            m_ProgInFlightPage = p;
            // ProgPassEndCheck uses this count to find out whether the pass has started any page
            // at all.
            ++m_ProgPagesWritten;
            // A partial page is judged at once, because the restore below changes the selection
            // and its status must be read from the DUTs that received it.
            if ((m_devparms_p->flags_a & kFlagsA_StatusEachPage) != 0 || partial) result = ProgInFlightJudge();
        }
        // Also reached after a failed address phase, so the DUTs taken out for this page come back
        // in any case.
        if (partial) PageDutsRestore();
    }
    // The block's last page, before the caller changes die, on-die ECC state or window.
    if (result == 0) result = ProgInFlightJudge();
    return result;
}

void StdNand::PageWriteSet(u8* data[NUM_DUTS], u32 words) {
    for (u32 j = 0; j < words; ++j) {
        u16 w[NUM_DUTS];
        // A DUT without data gets all ones, which leaves NAND cells unchanged when programmed.
        for (int k = 0; k < NUM_DUTS; ++k) w[k] = data[k] != nullptr ? BufWord(data[k], j) : 0xFFFF;
        DataWritePerDut(w);
    }
}

bool StdNand::PageDutsSelect(u8 have) {
    const u32 before = m_DutsOff;
    const bool any = SetDutsState(have & 0xF);
    // Records only the DUTs this call took out: with 0x1 off before and 0x5 off after, the result
    // is 0x4. DUTs that were already out for another reason are not counted.
    m_DutsOffForPage = static_cast<u8>(m_DutsOff & ~before);
    return any;
}

void StdNand::PageDutsRestore() {
    SetDutsState(kAllDuts);
    m_DutsOffForPage = 0;
}

u16 StdNand::BufWord(const u8* buf, u32 index) const {
    // On an 8-bit bus the index counts bytes, on a 16-bit bus words: index 3 then reads bytes 6
    // and 7. The copy through memcpy avoids any demand on the buffer's alignment.
    if (m_DataWidth != 16) return buf[index];
    u16 w;
    std::memcpy(&w, buf + 2 * index, sizeof w);
    return w;
}

// ---------------------------------------------------------------- program status

u16 StdNand::ProgStatusPoll() {
    const u16 expected = static_cast<u16>(m_ReadyBit | kStatusWP);
    CompareDataSet(expected);
    // The mask is inverted, so only the ready, write-protect and fail bits are compared. If
    // m_ReadyBit were 40h, the expected value would be C0h and the mask FF3Eh: a status of E0h
    // would pass, while C1h would mismatch on the fail bit.
    CompareMaskSet(static_cast<u16>(~(m_ReadyBit | kStatusWP | kStatusFail)));
    CmdWrite(0x70);
    u16 fail = 0;
    const u32 polls = m_devparms_p->prog_polls;
    for (u32 i = 0; i < polls; ++i) {
        if (i > 0 && (m_devparms_p->flags_c & kFlagsC_StatusEachPoll) != 0) CmdWrite(0x70);
        // Gives one bit per DUT whose status differs. A DUT that is still busy and one that has
        // failed look the same here, so a failed DUT is reported only after the last poll.
        fail = GangRead();
        if (fail == 0) return 0;
        IdleLoop(10);
    }
    return fail;
}

int StdNand::GetProgResult(u32 block, u32* /*dieBlocks*/, u32 page) {
    u16 fail;
    if (UseStandardPath()) {
        IdleLoop(10 * m_uSdelayBusyPoll);
        fail = ProgStatusPoll();
    } else {
        // The engine path sets up the same comparison as ProgStatusPoll, but EngineProgResult
        // fetches the outcome.
        CompareDataSet(static_cast<u16>(m_ReadyBit | kStatusWP));
        CompareMaskSet(static_cast<u16>(~(m_ReadyBit | kStatusWP | kStatusFail)));
        fail = EngineProgResult();
    }
    return ProgFailReport(block, page, fail);
}

int StdNand::ProgFailReport(u32 block, u32 page, u16 fail) {
    if (fail == 0) return 0;
    Debugf("Program fail, log_blk %d, page %d\n", block, page);
    // CompareDataGet still holds the expected status set before polling, so the host is shown the
    // value the device should have returned. If the host answers nonzero, the failure is reported
    // but the job goes on with 0.
    const u8 go = MisCompare(DEV_OP_PROGRAM, static_cast<u8>(fail), DeviceAddrCompute(block, page), CompareDataGet());
    return go == 0 ? 6 : 0;
}

int StdNand::ProgInFlightJudge() {
    if (!m_bProgInFlight) return 0;
    // Cleared before the status is read, so the same page is never judged twice, even if it fails.
    m_bProgInFlight = 0;
    return GetProgResult(m_ProgInFlightBlock, nullptr, m_ProgInFlightPage);
}

int StdNand::ProgPassEndCheck() {
    const int pending = ProgInFlightJudge();
    if (pending != 0) return pending;
    // If pages were written, each of them has been judged already. A pass that wrote none has not
    // looked at the status yet, so it is read once here.
    return m_ProgPagesWritten == 0 ? ProgStatusCheck() : 0;
}

int StdNand::ProgStatusCheck() {
    const u16 fail = ProgStatusPoll();
    if (fail == 0) return 0;
    // No page belongs to this check, so the failure is reported at address 0.
    return MisCompare(DEV_OP_PROGRAM, static_cast<u8>(fail & 0xFF), 0, CompareDataGet()) == 0 ? 6 : 0;
}

// ---------------------------------------------------------------- DUTs with data

u8 StdNand::CheckDutlife(BadBlockMgr::DATA_MODE_E mode, u8* data[NUM_DUTS]) {
    // With gang data a single buffer decides for all DUTs, so the answer is all or none.
    if (mode == BadBlockMgr::DATA_MODE_GANG) return data[0] != nullptr ? kAllDuts : 0;
    u8 have = 0;
    for (int k = 0; k < NUM_DUTS; ++k)
        if (data[k] != nullptr) have |= static_cast<u8>(1u << k);
    if (have == 0xF) return kAllDuts;
    if (have == 0) return 0;
    // A DUT out only while its block lies past the device still counts: without data it must
    // leave the wanted mask, or the write check would take it for a DUT about to be written.
    const u8 active = static_cast<u8>((ActiveDUTMaskGet() | m_DutsPastDeviceInJob) & 0xF);
    // With active 0x7 and have 0x5, DUT 1 lacks data and 0x5 is returned. With active 0x3 and have
    // 0xB, both active DUTs have data, so the result is kAllDuts and the selection need not
    // change.
    const u8 with = active & have;
    return with == active ? kAllDuts : with;
}

// ---------------------------------------------------------------- free pages

void StdNand::CheckBlockFreePages(ImagePageInfo& info, u32 block) {
    // Computed again on every pass: the result depends only on the image, and the page
    // bits are only ever set, so a later pass over any block order finds the same.
    if (!m_bSkipFreePages && !m_bSkipLastFreeSpace) return;
    // The arrays cover the blocks of the image only. PageSkippedAsFree has the same test, so a
    // block outside them is programmed in full.
    if (block >= m_ImgBlocks || m_pPageFreeStatus == nullptr || m_pBlockLastFreeSpaceBgnPage == nullptr) return;
    const u32 bytesPerWord = m_DataWidth / 8u;
    for (u32 p = 0; p < m_PagesPerBlk; ++p) {
        const u32 words = m_bb_mgr_p->NumWordsProgPerPageGet(block, p);
        BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
        u8* data[NUM_DUTS] = {nullptr, nullptr, nullptr, nullptr};
        m_bb_mgr_p->PageDataGet(block, p, mode, data, info);
        // Pages with separate data per DUT are never counted as free, nor are pages without data.
        if (mode == BadBlockMgr::DATA_MODE_SET || data[0] == nullptr) continue;
        const u8* d = data[0];
        const u32 bytes = words * bytesPerWord;
        // A page counts as free when every byte to be programmed is FFh. all_of is also true for
        // an empty range, so a page with zero words is free too.
        if (std::all_of(d, d + bytes, [](u8 v) { return v == 0xFF; })) {
            // The bits run on across blocks: with 64 pages per block, page 5 of block 2 is bit
            // 133, which is bit 5 of byte 16.
            const u32 bit = block * m_PagesPerBlk + p;
            m_pPageFreeStatus[bit / 8] |= static_cast<u8>(1u << (bit % 8));
        }
    }
    if (!m_bSkipLastFreeSpace) return;
    // Walks down from the last page and stops at the first one that is not free. With 64 pages of
    // which 60 to 63 are free, the entry ends at 60. If the last page has data, the entry is not
    // touched.
    for (u32 p = m_PagesPerBlk; p-- > 0;) {
        const u32 bit = block * m_PagesPerBlk + p;
        if ((m_pPageFreeStatus[bit / 8] & (1u << (bit % 8))) == 0) break;
        m_pBlockLastFreeSpaceBgnPage[block] = static_cast<u16>(p);
    }
}

bool StdNand::PageSkippedAsFree(u32 block, u32 page) const {
    if (block >= m_ImgBlocks || m_pPageFreeStatus == nullptr || m_pBlockLastFreeSpaceBgnPage == nullptr) return false;
    // Skipping every free page takes precedence. The rule for the free tail of a block applies
    // only when this option is off.
    if (m_bSkipFreePages) {
        const u32 bit = block * m_PagesPerBlk + page;
        return (m_pPageFreeStatus[bit / 8] & (1u << (bit % 8))) != 0;
    }
    if (m_bSkipLastFreeSpace) return page >= m_pBlockLastFreeSpaceBgnPage[block];
    return false;
}

// ---------------------------------------------------------------- bad-block marks in the image

void StdNand::ImageMarkCheck(u32 words, u8* data[NUM_DUTS], BadBlockMgr::DATA_MODE_E mode, u32 block, u32 page) {
    if (!m_bCheckBBMarkInData || m_bStdProgPassDone || !IsBBMarkPage(block, page)) return;
    const u16* marks = nullptr;
    // The scheme's own code array comes first, then the built-in one for small 16-bit pages. If
    // neither applies, marks stays null and the check uses the mark offset.
    if (m_bb_mgr_p->HasSpecialBBmark())
        marks = m_bb_mgr_p->GetSpecialBBmark();
    else if (m_DataWidth == 16 && words < kSmallPageWords)
        marks = default_BBmark_16bitsmallpage;
    CheckImageBadBlkmark(words, data, mode, block, page, marks);
}

bool StdNand::IsBBMarkPage(u32 block, u32 page) {
    const int n = GetBBMarkPages(static_cast<int>(block));
    for (int j = 0; j < n; ++j)
        if (static_cast<u32>(GetRealBBMarkPage(static_cast<int>(block), j)) == page) return true;
    return false;
}

void StdNand::CheckImageBadBlkmark(u32 words, u8* data[NUM_DUTS], BadBlockMgr::DATA_MODE_E mode, u32 block,
                                   u32 page, const u16* marks) {
    // Without words past the main area there is no mark to look at. The test also keeps the
    // unsigned subtraction for spareWords from wrapping.
    if (m_bStdProgPassDone || words <= m_MainWords) return;
    const bool wide = m_DataWidth == 16;
    // Converts words to bytes: 1024 main words on a 16-bit bus put the spare area at byte 2048.
    const u32 spareStart = m_MainWords * (m_DataWidth / 8u);
    const int buffers = mode == BadBlockMgr::DATA_MODE_GANG ? 1 : NUM_DUTS;
    const u32 spareWords = words - m_MainWords;

    for (int s = 0; s < buffers; ++s) {
        if (data[s] == nullptr) continue;
        const u8* spare = data[s] + spareStart;
        if (marks != nullptr) {
            enum { UNDECIDED, GOOD, BAD } state = UNDECIDED;
            bool evenMet = false;
            u32 i = 0;
            // Stops at the end code or at the end of the spare data in the page, whichever comes
            // first.
            for (; marks[i] != kEndCode && i < spareWords; ++i) {
                // One spare position per code: a byte on an 8-bit bus, else two bytes.
                const u8 first = wide ? spare[2 * i] : spare[i];
                const u8 second = wide ? spare[2 * i + 1] : spare[i];
                const bool wordErased = first == 0xFF && second == 0xFF;
                // Odd codes accept a position that is erased, even codes reject one that is not,
                // and the first decision ends the scan. Codes 1 and 2 look at both bytes, 3 and 4
                // at the second, 5 and 6 at the first. On an 8-bit bus both bytes are the same, so
                // the three pairs act alike.
                switch (marks[i]) {
                    case 1: if (wordErased) state = GOOD; break;
                    case 2: if (!wordErased) state = BAD; break;
                    case 3: if (second == 0xFF) state = GOOD; break;
                    case 4: if (second != 0xFF) state = BAD; break;
                    case 5: if (first == 0xFF) state = GOOD; break;
                    case 6: if (first != 0xFF) state = BAD; break;
                    default: break;
                }
                if (marks[i] == 2 || marks[i] == 4 || marks[i] == 6) evenMet = true;
                if (state != UNDECIDED) break;
            }
            // If nothing was decided, an even code met on the way means that its positions were
            // erased, so the mark is good. An array of codes 1, 1, 15 with no erased word stays
            // undecided and is reported.
            if (state == UNDECIDED && evenMet) state = GOOD;
            if (state != GOOD) {
                char text[160];
                if (mode == BadBlockMgr::DATA_MODE_GANG)
                    std::snprintf(text, sizeof text,
                                  "Datafile has invalid bad block mark: blk=%d, page=%d BBmark != NULL i =  %d\n",
                                  block, page, i);
                else
                    std::snprintf(text, sizeof text,
                                  "Datafile has invalid bad block mark: blk=%d, page=%d skt=%d BBmark != NULL i =  %d\n",
                                  block, page, s, i);
                m_flashapi_p->EvtLogPost(text);
                ErrorRaise(553, __LINE__, text);
            }
            // A code array replaces the offset check below; the two are never applied to the same
            // buffer.
            continue;
        }

        // A mark position past the page's data has nothing to check.
        bool good = true;
        u32 adjusted = 0;
        const u32 spareBytes = spareWords * (m_DataWidth / 8u);
        if (!wide) {
            if (m_BadBlkmarkOffset < spareBytes) good = spare[m_BadBlkmarkOffset] == 0xFF;
        } else if (!m_bUse8BitBadBlockMarking) {
            // Here the offset counts bytes, and both bytes of the word must lie within the data.
            // Bits set in m_BBMarkCompMask are ignored: with a mask of FF00h, the value 12FFh
            // passes.
            if (m_BadBlkmarkOffset + 2 <= spareBytes) {
                u16 v;
                std::memcpy(&v, spare + m_BadBlkmarkOffset, sizeof v);
                good = (v | m_BBMarkCompMask) == 0xFFFF;
            }
        } else {
            // With 8-bit marks on a 16-bit bus the offset counts words, and option 8 picks the
            // second byte: offset 5 gives byte 10, or 11 with the option set.
            adjusted = 2 * m_BadBlkmarkOffset + (m_flashapi_p->OptionFlagGet(8) != 0 ? 1 : 0);
            if (adjusted < spareBytes) good = spare[adjusted] == 0xFF;
        }
        if (!good) {
            EvtLogf("Datafile has invalid bad block mark: blk=%d, page=%d\n", block, page);
            char text[160];
            std::snprintf(text, sizeof text,
                          "m_DataWidth = %d, m_bUse8BitBadBlockMarking = %d, adjustedBBMarkOffset = %d, "
                          "m_BadBlkmarkOffset = %d\n",
                          m_DataWidth, m_bUse8BitBadBlockMarking, adjusted, m_BadBlkmarkOffset);
            m_flashapi_p->EvtLogPost(text);
            ErrorRaise(553, __LINE__, text);
        }
    }
}
