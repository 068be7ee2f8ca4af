// The bad-block scan: the byte array of the devices' bad blocks (bit k = bad on DUT k),
// from the factory marks or from the scheme's own table or page checks.
#include <cstdio>
#include <cstring>

#include "LM_Phapi.h"
#include "hardware/NANDHardwareAPI.h"
#include "nand/StdNand.h"
#include "os.h"

namespace {

// flags_a
const u32 kLargePageRead = 0x1;        // 00h, address, 30h
const u32 kLargePageRead2 = 0x10;      // as above, 30h again for data output
const u32 kCEPulseBeforePageCheckId = 0x20000;
// flags_b
const u32 kResetBeforeMarkRead = 0x40;
// flags_c
const u32 kSkipIdAfterBadBlock = 0x2;
// The flag turns the test round: the expected word becomes 0x0000 and MarkScan inverts the compare
// result, so a DUT whose compared mark bits read as zero counts as bad.
const u32 kMarkZeroMeansBad = 0x80;
const u32 kMarkPage0 = 0x40, kMarkPage1 = 0x2000, kMarkPageLast2 = 0x20, kMarkPageLast = 0x10;

const u8 CMD_READ = 0x00, CMD_READ_CONFIRM = 0x30, CMD_READ_SPARE = 0x50, CMD_RESET = 0xFF;
// Code lists carry no length. SpecialBBmarkCompare walks until it meets this value, so a list must
// end with it.
const u16 CODE_END = 15;

const u32 kScanStartTurns = 5000;
const u32 kShortTurns = 10;

// Debug lines of a failed whole-page read, by scan style.
struct PageReadTexts {
    const char* addrLarge;
    const char* addrSmall;
};
const PageReadTexts kTableTexts = {
    "BBMARK_TABLE BlkAddSet(READ_MAIN_ARRAY, false, usBlkCnt, dieblocks, checkpageindex, m_read_timeout) != 0\n",
    "BlkAddSet(READ_MAIN_ARRAY, true, usBlkCnt, dieblocks, checkpage, m_read_timeout) != 0\n"};
const PageReadTexts kPageCheckTexts = {
    "BlkAddSet(READ_MAIN_ARRAY, false, usBlkCnt, dieblocks, checkpageindex, m_read_timeout) != 0\n",
    "BlkAddSet(READ_MAIN_ARRAY, true, usBlkCnt, dieblocks, checkpageindex, m_read_timeout) != 0\n"};

// Codes 1 and 2 compare the whole word, 3 and 4 the low byte, 5 and 6 the high byte. Within each
// pair the odd code is ANDed into the running result and the even one ORed.
bool IsCompareCode(u16 code) { return code >= 1 && code <= 6; }
// Compare mask of a code: the whole word, the low byte or the high byte.
u16 CodeMask(u16 code) { return code <= 2 ? 0x0000 : code <= 4 ? 0xFF00 : 0x00FF; }

}  // namespace

// ---------------------------------------------------------------- mark pages

// The part's mark pages, in order; their number. None named: pages 0 and 1.
static int MarkPagesOf(u32 flagsC, u32 pagesPerBlk, int pages[4]) {
    // Each flag adds at most one page, so four entries are enough. With 64 pages per block,
    // kMarkPage0 and kMarkPageLast together give pages {0, 63} and n = 2.
    int n = 0;
    if (flagsC & kMarkPage0) pages[n++] = 0;
    if (flagsC & kMarkPage1) pages[n++] = 1;
    if (flagsC & kMarkPageLast2) pages[n++] = static_cast<int>(pagesPerBlk) - 2;
    if (flagsC & kMarkPageLast) pages[n++] = static_cast<int>(pagesPerBlk) - 1;
    return n;
}

int StdNand::GetBBMarkPages(int) {
    int pages[4];
    const int n = MarkPagesOf(m_devparms_p->flags_c, m_PagesPerBlk, pages);
    // With no flag set the answer is 2, and GetRealBBMarkPage then hands back indexes 0 and 1
    // unchanged, which makes them pages 0 and 1. The two methods have to keep this default in
    // step.
    return n == 0 ? 2 : n;
}

int StdNand::GetRealBBMarkPage(int, int index) {
    if (index < 0 || index > 3) {
        OsDebugPuts("GetRealBBMarkPage non right condition met!\n");
        return index;
    }
    int pages[4];
    const int n = MarkPagesOf(m_devparms_p->flags_c, m_PagesPerBlk, pages);
    // An index past the named pages comes back as the page number itself. Callers stay below
    // GetBBMarkPages, so they reach this only when no page is named.
    return index < n ? pages[index] : index;
}

// ---------------------------------------------------------------- the scan

int StdNand::BadBlockMemUpdate(u8* array) {
    const u8 highByteFirst = m_flashapi_p->OptionFlagGet(8);
    m_flashapi_p->BBScanModeSet(0);
    IdleLoop(kScanStartTurns);
    if (ResetDevice() != 0) return 1;
    SetChipECC(0);
    m_bb_mgr_p->BB_InitialHandleBBMark();

    // Stays true when detection is off, when the style is the default one, or when the scheme gave
    // no array and the fallback is allowed. It is cleared only once the scheme has filled the
    // array.
    bool markScan = true;
    if (m_BBDetection != 0) {
        CELow();
        bool stopped = false;
        if (m_BBMarkStyle == BadBlockMgr::BBMARK_TABLE) stopped = TableScan();
        else if (m_BBMarkStyle == BadBlockMgr::BBMARK_PAGECHECK) stopped = PageCheckScan();
        // A stop answer ends the power-up as in the mark scan: the scheme's array would hold
        // only the blocks read so far and pass the rest as good.
        if (stopped) return BadBlockScanEnd(1);

        // TableScan and PageCheckScan only feed pages to the scheme; the array itself is fetched
        // from it here. The default style skips this and goes on to MarkScan.
        if (m_BBMarkStyle != BadBlockMgr::BBMARK_DEFAULT) {
            const u8 active = static_cast<u8>(ActiveDUTMaskGet() & 0xF);
            if (active == 0) {
                OsDebugPuts("No active sockets left!\n");
                return BadBlockScanEnd(1);
            }
            if (m_bb_mgr_p->BB_GetBadBlockInfo(array)) {
                OsDebugPuts("m_bb_mgr_p->BB_GetBadBlockInfo(BadBlockInfo_p) return TRUE\n");
                markScan = false;
            } else if (m_BBDetection < 2) {
                // With detection at 1 the scheme's answer is required: its failure is reported for
                // the active DUTs and ends the scan with 1. From 2 upwards the factory marks are
                // read instead.
                m_flashapi_p->EvtLogPost("BB mark style As error met\n");
                MisCompare(DEV_OP_BBINFO, active, 0, 0);
                return BadBlockScanEnd(1);
            } else {
                m_flashapi_p->EvtLogPost("Use BBMARK_DEFAULT BB mark style As error met\n");
                // The scheme's scan may have left the devices in a page read, so they are reset
                // before MarkScan starts its own commands.
                if (ResetDevice() != 0) return BadBlockScanEnd(1);
            }
        }
    }

    bool failed = false;
    if (markScan && !MarkScan(array, highByteFirst, failed)) return 1;
    // The reset is also done after a scan that set 'failed'; either failure makes the result 1.
    const bool resetFailed = ResetDevice() != 0;
    return BadBlockScanEnd(resetFailed || failed ? 1 : 0);
}

// Passes the result through, so an exit can restore the device's compare mask and scan mode 1 in
// the same statement that returns.
int StdNand::BadBlockScanEnd(int result) {
    CompareMaskSet(m_CompMask);
    m_flashapi_p->BBScanModeSet(1);
    return result;
}

// The factory-mark scan of every block of every die. False when a reset failed (the
// scan ends at once); 'failed' when an identity check failed or a mark read timed out
// and the host said stop.
bool StdNand::MarkScan(u8* array, u8 highByteFirst, bool& failed) {
    const DEVPARMS& d = *m_devparms_p;
    CELow();

    const u16* special = nullptr;
    // The scheme's own code list comes first, then the built-in one for 16-bit parts with fewer
    // than 1024 main words. If neither applies, 'special' stays null and one word per mark page is
    // compared.
    if (m_bb_mgr_p->HasSpecialBBmark() != 0) special = m_bb_mgr_p->GetSpecialBBmark();
    else if (m_DataWidth == 16 && m_MainWords < 1024) special = default_BBmark_16bitsmallpage;

    const bool largePage = (d.flags_a & (kLargePageRead | kLargePageRead2)) != 0;
    // A code list walks the spare area from its first word, so it starts at offset 0; a single
    // mark is read at its own offset.
    u16 column = static_cast<u16>(special != nullptr ? 0 : m_BadBlkmarkOffset);
    // The large-page read counts columns from the start of the page, so the main words are added:
    // 1024 main words and offset 0 give column 1024. The 50h read already addresses the spare
    // area.
    if (largePage) column = static_cast<u16>(column + m_MainWords);
    const u16 expected = (d.flags_c & kMarkZeroMeansBad) ? 0x0000 : 0xFFFF;
    u16 markMask = m_BBMarkCompMask;
    if (m_DataWidth == 16 && m_bUse8BitBadBlockMarking) markMask = highByteFirst ? 0xFF00 : 0x00FF;

    // Set anew after each block, so a run of bad blocks keeps skipping. With the flag set, blocks
    // 10 and 11 bad and 12 good, the check is left out at 11 and 12 and done again at 13. It also
    // carries over from one die to the next.
    bool skipIdOnce = false;
    for (u32 die = 0; die < NumDies(); ++die) {
        SwitchToDie(die, nullptr);
        const NandDieInfo& info = m_pDieInfo[die];
        for (u32 b = info.first_blk; b <= info.last_blk; ++b) {
            if ((d.flags_c & kSkipIdAfterBadBlock) && skipIdOnce) {
                skipIdOnce = false;
            } else if (!m_bNoSafetyIDCheck) {
                char text[128];
                std::snprintf(text, sizeof text, "StdNand::BadBlockMemUpdate(): ID read failed at blk=%d on socket(s): ",
                              static_cast<int>(b));
                if (!IDCheckNoDieSwitch(text)) {
                    // The scan ends here through the normal exit, and array entries from this
                    // block on are not written.
                    failed = true;
                    return true;
                }
            }

            u32 dieBlocks[NUM_DUTS];
            BlockNumTranslate(b, nullptr, dieBlocks, nullptr);
            // Collects over all mark pages of the block: a bad mark on one page is enough to set
            // the DUT's bit.
            u8 bits = 0;
            for (int j = 0; j < GetBBMarkPages(static_cast<int>(b)); ++j) {
                const u32 page = static_cast<u32>(GetRealBBMarkPage(static_cast<int>(b), j));
                if (d.flags_b & kResetBeforeMarkRead) {
                    CEPulse();
                    CmdWrite(CMD_RESET);
                    if (BusyWait(static_cast<int>(m_reset_timeout), DEV_OP_READ, 0, true) != 0) return false;
                }
                CmdAddrCycles(largePage ? CMD_READ : CMD_READ_SPARE, dieBlocks, page, column, false, true);
                if (largePage) CmdWrite(CMD_READ_CONFIRM);
                // Used only for the busy wait's report, and built from DUT 0's block. Block 5,
                // page 1, column 1024 gives 0x5001 + 0x400 = 0x5401.
                const u32 address = ((dieBlocks[0] << 12) | page) + column;
                if (BusyWait(static_cast<int>(m_read_timeout), DEV_OP_READ, address, true) != 0) {
                    failed = true;
                    // Leaves only this block's remaining mark pages. The bits found so far are
                    // still stored and the scan goes on with the next block, but 'failed' makes
                    // the final result 1.
                    break;
                }
                IdleLoop(kShortTurns);
                if (largePage) {
                    CmdWrite(CMD_READ);
                    if (d.flags_a & kLargePageRead2) CmdWrite(CMD_READ_CONFIRM);
                } else {
                    CmdWrite(CMD_READ_SPARE);
                }

                m_nandapi_p->SetDataPins(0xFFFF, true);
                CompareMaskSet(markMask);
                // The code-list compare also relies on this expected word unless the special flag
                // setting replaces it; the mask it sets for itself.
                CompareDataSet(expected);
                u8 bad = special != nullptr ? static_cast<u8>(SpecialBBmarkCompare(special))
                                            : static_cast<u8>(GangRead() & 0xF);
                // The compare gives the DUTs that differ from zero, and the bad ones are those
                // that do not. With active 1111 and mismatch 1101 the result is 0010, so only DUT
                // 1 is bad. The active mask keeps empty sockets from showing up as bad.
                if (d.flags_c & kMarkZeroMeansBad) bad = static_cast<u8>(ActiveDUTMaskGet() & 0xF & ~bad);
                CompareMaskSet(m_CompMask);
                bits |= bad;
                MarkValuesLog(bad, b, page);
            }
            // The fill comes after the last mark read of the block, so the zeros it writes cannot
            // influence 'bits'.
            if (m_bFill00InitialBB && bits != 0) InitialBadBlockFill(b, bits);
            array[b] = bits;
            skipIdOnce = bits != 0;
        }
        SetDutsState(0xFF);
    }
    return true;
}

void StdNand::MarkValuesLog(u8 bad, u32 block, u32 page) {
    for (int k = 0; k < NUM_DUTS; ++k) {
        if ((bad & (1u << k)) == 0) continue;
        // Takes what the last gang read left in the data registers, so it has to run before the
        // next read. After a code list that is the last word walked, not necessarily the one that
        // differed.
        u16 value = m_pDutReadData[k].Read();
        if (m_DataWidth == 8) value &= 0xFF;
        if (value != 0)
            Debugf("StdNand::BadBlockMemUpdate(): read 0x%X on blk %d, page %d on DUT%d\n", value,
                   static_cast<int>(block), static_cast<int>(page), k + 1);
    }
}

// Writes zeros over the mark pages of a block that is bad on the DUTs of 'bits', each
// socket alone.
void StdNand::InitialBadBlockFill(u32 block, u8 bits) {
    u8* zeros = static_cast<u8*>(m_flashapi_p->MemAlloc(m_PageBytes));
    // Without a buffer the block is left unfilled, but the caller still records it as bad.
    if (zeros == nullptr) {
        OsDebugPuts("StdNand::BadBlockMemUpdate(): no page buffer for Fill00 to Initial BB\n");
        return;
    }
    std::memset(zeros, 0, m_PageBytes);
    // The block number is repeated for each DUT, because the array's entry for this block holds
    // the bits of all four.
    u32 sameBlock[NUM_DUTS] = {block, block, block, block};
    for (int k = 0; k < NUM_DUTS; ++k) {
        if ((bits & (1u << k)) == 0) continue;
        for (int j = 0; j < GetBBMarkPages(static_cast<int>(block)); ++j)
            PageProgramDut(k, block, sameBlock, static_cast<u32>(GetRealBBMarkPage(static_cast<int>(block), j)), zeros,
                           m_PageWords);
    }
    m_flashapi_p->MemFree(zeros);
}

// Reads a whole page into the devices' data registers for the table and page-check
// styles; false (with its debug line) when an address phase or busy wait failed.
bool StdNand::ScanPageRead(u32 block, u32* dieBlocks, u32 page, bool table) {
    const PageReadTexts& texts = table ? kTableTexts : kPageCheckTexts;
    const int polls = static_cast<int>(m_read_timeout);
    if (m_devparms_p->flags_a & (kLargePageRead | kLargePageRead2)) {
        if (BlkAddSet(CMD_READ, false, block, dieBlocks, page, polls) != 0) {
            OsDebugPuts(texts.addrLarge);
            return false;
        }
        // A large page needs the confirm command, a busy wait and 00h again before data can be
        // clocked out.
        CmdWrite(CMD_READ_CONFIRM);
        if (BusyWait(polls, DEV_OP_READ, DeviceAddrCompute(block, page), true) != 0) {
            OsDebugPuts("BusyWait(m_read_timeout, READ, addr) != 0\n");
            return false;
        }
        CmdWrite(CMD_READ);
        IdleLoop(kShortTurns);
        return true;
    }
    // The small-page form sends no confirm and does no wait of its own; success of BlkAddSet is
    // taken to mean that the page can be read.
    if (BlkAddSet(CMD_READ, true, block, dieBlocks, page, polls) != 0) {
        OsDebugPuts(texts.addrSmall);
        return false;
    }
    return true;
}

// Feeds the scheme's table pages to it one after another. True means the scan has to end: no
// memory, a failed identity check or a failed page read. A scheme that wants no more pages ends
// the loop with false, and its array is then asked for.
bool StdNand::TableScan() {
    // Starts as nulls and every allocation is tried, so the cleanup can free exactly those that
    // succeeded.
    u16* pages[NUM_DUTS] = {};
    bool ok = true;
    bool stopped = false;
    for (auto& p : pages) {
        p = static_cast<u16*>(m_flashapi_p->MemAlloc(m_PageWords * sizeof(u16)));
        ok = ok && p != nullptr;
    }
    if (!ok) {
        // Freed before the error is raised, so nothing stays allocated even if ErrorRaise does not
        // return.
        for (u16* p : pages)
            if (p != nullptr) m_flashapi_p->MemFree(p);
        ErrorRaise(553, __LINE__, "No enough memory allocated\n");
        return true;
    }

    const u32 limit = m_PagesPerBlk * m_DevBlocks;
    // The page count is asked for again on each turn, so the scheme may change it as it analyses
    // pages. The limit, the number of pages in the device, bounds the loop whatever the scheme
    // answers.
    for (u32 i = 0; i < limit && static_cast<int>(i) < m_bb_mgr_p->BB_TableGetNumPages(); ++i) {
        int block = 0, page = 0;
        m_bb_mgr_p->BB_TableQueryPage(static_cast<int>(i), block, page);
        u32 dieBlocks[NUM_DUTS], dieIndex[NUM_DUTS];
        BlockNumTranslate(static_cast<u32>(block), nullptr, dieBlocks, dieIndex);
        // The die index of DUT 0 is used for all DUTs.
        SwitchToDie(dieIndex[0], nullptr);
        if (!m_bNoSafetyIDCheck) {
            char text[128];
            std::snprintf(text, sizeof text,
                          "StdNand::BadBlockMemUpdate() BBMARK_TABLE : ID read failed at pageindex=%d on socket(s): ",
                          static_cast<int>(i));
            if (!IDCheckNoDieSwitch(text)) {
                stopped = true;
                break;
            }
        }
        SwitchToDie(dieIndex[0], nullptr);
        if (!ScanPageRead(static_cast<u32>(block), dieBlocks, static_cast<u32>(page), true)) {
            stopped = true;
            break;
        }
        for (u32 w = 0; w < m_PageWords; ++w) {
            m_nandapi_p->SetDataPins(0xFFFF, true);
            // One gang read clocks the word out of all devices, then each DUT's value goes into
            // its own page buffer. The scheme gets the data per DUT, since no compare is made
            // here.
            GangRead();
            for (int k = 0; k < NUM_DUTS; ++k) {
                const u16 v = m_pDutReadData[k].Read();
                pages[k][w] = m_DataWidth == 8 ? static_cast<u16>(v & 0xFF) : v;
            }
        }
        if (m_bb_mgr_p->BB_TableAnalyzeResult(static_cast<int>(i), pages) == 0) break;
    }
    for (u16* p : pages) m_flashapi_p->MemFree(p);
    return stopped;
}

// Compares the pages the scheme names against its own expected words and masks, and hands it the
// mismatches. True means no memory, a failed identity check or a failed page read; a stop asked
// for by the scheme gives false, so that its array is still used.
bool StdNand::PageCheckScan() {
    const char* const missing[3] = {"NO enough memory for pcompdata\n", "NO enough memory for pcompmask\n",
                                    "NO enough memory for pcompresult\n"};
    u16* bufs[3] = {};
    for (int i = 0; i < 3; ++i) {
        bufs[i] = static_cast<u16*>(m_flashapi_p->MemAlloc(m_PageWords * sizeof(u16)));
        if (bufs[i] == nullptr) {
            // Only the buffers before the failed one exist and need freeing.
            for (int j = 0; j < i; ++j) m_flashapi_p->MemFree(bufs[j]);
            ErrorRaise(553, __LINE__, missing[i]);
            return true;
        }
    }
    u16* expected = bufs[0];
    u16* masks = bufs[1];
    u16* result = bufs[2];

    const DEVPARMS& d = *m_devparms_p;
    bool stop = false;
    bool stopped = false;  // by the host, not by the scheme
    bool skipIdOnce = false;
    for (u32 die = 0; die < NumDies() && !stop; ++die) {
        SwitchToDie(die, nullptr);
        const NandDieInfo& info = m_pDieInfo[die];
        for (u32 b = info.first_blk; b <= info.last_blk && !stop; ++b) {
            if ((d.flags_c & kSkipIdAfterBadBlock) && skipIdOnce) {
                skipIdOnce = false;
            } else if (!m_bNoSafetyIDCheck) {
                if (d.flags_a & kCEPulseBeforePageCheckId) CEPulse();
                char text[128];
                std::snprintf(text, sizeof text,
                              "StdNand::BadBlockMemUpdate() BBMARK_PAGECHECK: ID read failed at blk=%d on socket(s): ",
                              static_cast<int>(b));
                if (!IDCheckNoDieSwitch(text)) {
                    stop = stopped = true;
                    break;
                }
            }
            u32 dieBlocks[NUM_DUTS];
            BlockNumTranslate(b, nullptr, dieBlocks, nullptr);
            u8 badHere = 0;
            const int numPages = m_bb_mgr_p->BB_MarkGetNumPages(static_cast<int>(b));
            // The scheme's page count is capped at the pages of a block.
            for (int j = 0; j < static_cast<int>(m_PagesPerBlk) && j < numPages && !stop; ++j) {
                int page = 0;
                m_bb_mgr_p->BB_MarkQueryPage(j, static_cast<int>(b), page, expected, masks);
                if (!ScanPageRead(b, dieBlocks, static_cast<u32>(page), false)) {
                    stop = stopped = true;
                    break;
                }
                for (u32 w = 0; w < m_PageWords; ++w) {
                    m_nandapi_p->SetDataPins(0xFFFF, true);
                    CompareMaskSet(masks[w]);
                    CompareDataSet(expected[w]);
                    // Holds DUT bits, not data: bit k is set when DUT k differs at word w under
                    // that word's mask.
                    result[w] = static_cast<u16>(GangRead() & 0xF);
                }
                const u16 a = m_bb_mgr_p->BB_MarkAnalyzePageResult(j, static_cast<int>(b), result);
                // The low byte of the answer has the DUTs bad on this page, the high byte those
                // for which the scheme asks to stop. 0x0201 means DUT 0 is bad and DUT 1 asks to
                // stop.
                badHere |= static_cast<u8>(a & 0xFF);
                // A stop request counts only from an active DUT, but then it ends the scan for all
                // of them.
                if ((a >> 8) & ActiveDUTMaskGet() & 0xF) stop = true;
            }
            // The bad bits serve only the identity check skip here; the scheme keeps the results
            // and gives them out through BB_GetBadBlockInfo.
            skipIdOnce = badHere != 0;
        }
    }
    for (u16* p : bufs) m_flashapi_p->MemFree(p);
    return stopped;
}

// ---------------------------------------------------------------- special marks

u16 StdNand::SpecialBBmarkCompare(const u16* codes) {
    // Saved because each code sets its own mask; it is written back before the return.
    const u16 keptMask = regio::Reg16(m_bus_windows[7]).Read();

    const bool specialFlag = SettingGet("Bad Block Flag Type", 0) != 0;
    if (specialFlag) {
        bool present = false;
        const u32 flag = SettingGet("Special BB flag", 0, &present);
        if (!present) ErrorRaise(552, __LINE__, "Cannot find Special BB mark");
        CompareDataSet(static_cast<u16>(flag));
    }
    // One read under the code's mask: the mismatching DUTs (with the special flag, the
    // DUTs that match it).
    auto readMismatch = [&](u16 code) {
        // A set mask bit leaves that bit out of the compare: 0x0000 compares the whole word,
        // 0xFF00 only the low byte.
        CompareMaskSet(CodeMask(code));
        u8 m = static_cast<u8>(GangRead() & 0xF);
        return specialFlag ? static_cast<u8>(~m & 0xF) : m;
    };
    // Sockets are numbered the other way round from DUT bits: bit 0 is socket 4 and bit 3 is
    // socket 1.
    auto activeDuts = [&]() {
        u8 mask = 0;
        for (int k = 0; k < NUM_DUTS; ++k)
            if (m_flashapi_p->SocketStateGet(static_cast<u16>(NUM_DUTS - k)) == 1) mask |= static_cast<u8>(1u << k);
        return mask;
    };

    u8 result = 0;
    bool started = false;
    bool fullWalk = true;
    for (const u16* c = codes; *c != CODE_END; ++c) {
        const u16 code = *c;
        if (!IsCompareCode(code)) {
            // A code that is no compare still costs one read, which moves the device on to the
            // next word.
            GangRead();
        } else {
            const u8 m = readMismatch(code);
            // The first compare sets the result, since an AND with the initial 0 could never find
            // a DUT. After that, 0011 followed by an even code with 0100 gives 0111, while an odd
            // code with 0110 would give 0010.
            if (!started) result = m;
            else if (code & 1) result &= m;
            else result |= m;
            started = true;
        }
        // The inverted compare also sets the bits of empty sockets, and these are removed here.
        if (specialFlag) result &= activeDuts();
        // An odd code that leaves no DUT ends the walk at once; codes after it, even the ORed
        // ones, are not applied.
        if (IsCompareCode(code) && (code & 1) && result == 0) {
            fullWalk = false;
            break;
        }
    }
    CompareMaskSet(keptMask);
    if (fullWalk) CompareDataSet(0xFFFF);
    return result;
}

// ---------------------------------------------------------------- the array

void StdNand::AddNewBadBlocksToTable(u8* array) {
    const u16 active = ActiveDUTMaskGet();
    for (int k = 0; k < NUM_DUTS; ++k) {
        // Inactive DUTs and those without a list are passed over.
        if ((active & (1u << k)) == 0 || m_pBlocksToMark[k] == nullptr) continue;
        for (int i = 0; i < m_pNumBlocksToMark[k]; ++i) {
            const u32 block = m_pBlocksToMark[k][i];
            // Block numbers beyond the device are dropped. The OR keeps the bits of other DUTs and
            // makes duplicates harmless: 0001 with DUT 2 added becomes 0101.
            if (block < m_DevBlocks) array[block] |= static_cast<u8>(1u << k);
        }
    }
}

// Looks up the DUT's bit in the primary array. A block beyond the device raises an error message
// and is answered as not bad, so false alone does not prove that the block exists.
bool StdNand::IsBlockBad(int dut, u32 block) {
    if (block >= m_DevBlocks) {
        ExcErrorMsg(32, __LINE__, FILE_NAME, "assert failed: nBlockNum<m_DevBlocks");
        return false;
    }
    return (m_PrimaryBadBlockInfo_p[block] >> dut) & 1;
}
