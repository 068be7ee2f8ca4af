#include "bbm/table/BBMgr_TwoBitTableMPF.h"

#include <cstring>

#include "LM_Phapi.h"
#include "bbm/codes/Hamming.h"
#include "bbm/codes/NfcSpareCode.h"

namespace {

// The NFC spare code of an erased sub-page 0 behind each signature area.
const u8 kMainSubPageCode[9] = {0xC8, 0x7C, 0xA1, 0xAC, 0xF5, 0xD9, 0x62, 0xB7, 0xEB};
const u8 kMirrorSubPageCode[9] = {0xC8, 0x2B, 0x8B, 0xC6, 0x30, 0x9A, 0xEB, 0x9B, 0x35};

const u32 kSubPage = 528;
const u32 kNfcCodeAt = 519;

}  // namespace

BBMgr_TwoBitTableMPF::BBMgr_TwoBitTableMPF(const Config& config, BBM_SCHEME_CTOR_PARAMS)
    : BBMgr_StrictMPF(config.partition, BBM_SCHEME_CTOR_ARGS), m_table(config.table), m_config(&config) {}

// ---- Initialize

void BBMgr_TwoBitTableMPF::InitializeStep(InitStep step, u32 index) {
    if (step == kStarting) {
        // Required: a guessed value would either drop the last partition's data or its tables.
        u32 enabled = 0;
        SFValueGetPrivate("BBT Enabled", &enabled, __LINE__, m_layout->file);
        m_bbt_enabled = enabled == 0 ? 0 : 1;
        m_debug_msgs = 1;
        m_flashapi_p->SFValueGet("Debug Messages in Eventlog", &m_debug_msgs);
        if (m_config->debug_level_at_least_1 && m_debug_msgs == 0) m_debug_msgs = 1;
        PostBuildLine(m_config->build_line, m_bbt_enabled);
        if (TableOn()) CheckLayoutFits();
    }
    if (step == kPartitionRead && m_part_end[index] != kNotMapped && m_part_end[index] >= m_dev_blocks)
        Raise(553, __LINE__, "Partition End Address exceeds device size.");
    BBMgr_StrictMPF::InitializeStep(step, index);
}

// Bitmap bytes past what the layout holds would land on its signature or codes.
void BBMgr_TwoBitTableMPF::CheckLayoutFits() {
    const Config& c = *m_config;
    if (c.main_bytes != 0 && m_mainarea_sz_bytes != c.main_bytes)
        RaiseFormat(__LINE__, "BB table needs a main area of %u bytes.", static_cast<unsigned>(c.main_bytes));
    if (m_page_sz_bytes < c.min_page_bytes)
        RaiseFormat(__LINE__, "BB table needs pages of at least %u bytes.", static_cast<unsigned>(c.min_page_bytes));
    CheckBlocksFit(c.max_blocks);
}

void BBMgr_TwoBitTableMPF::CheckBlocksFit(u32 maxBlocks) {
    if (maxBlocks != 0 && m_dev_blocks > maxBlocks)
        RaiseFormat(__LINE__, "BB table holds at most %u blocks.", static_cast<unsigned>(maxBlocks));
}

// The tables go on logical blocks N-1 and N-2, so the table partition must end at the
// device's last block and hold two of them.
void BBMgr_TwoBitTableMPF::CheckTablePartition() {
    if (m_part_count == 0) Raise(553, __LINE__, "No partition is used.");
    const u32 p = TablePartition();
    if (m_part_end[p] != m_dev_blocks - 1) Raise(553, __LINE__, "BB table partition must end at the last block.");
    if (m_part_length[p] < 2) Raise(553, __LINE__, "BB table partition Length must be 2 or more.");
}

void BBMgr_TwoBitTableMPF::SelectDataBlocks() {
    if (TableOn()) CheckTablePartition();
    for (u32 b = 0; b < m_dev_blocks; ++b) Deselect(b);
    const u32 data_parts = m_part_count + m_bbt_enabled - 1;
    for (u32 k = 0; k < data_parts; ++k)
        for (u32 l = 0; l < m_part_length[k]; ++l) m_flashapi_p->SectorSelectSet(1, m_part_start[k] + l, 1);
    if (TableOn()) {
        const u32 p = TablePartition();
        for (u32 l = 0; l < m_part_length[p]; ++l) m_flashapi_p->SectorSelectSet(1, m_part_end[p] - l, 1);
    }
    m_flashapi_p->SectorSelectApply();
}

// ---- maps

void BBMgr_TwoBitTableMPF::MapPartition(int s, u32 i) {
    if (TableOn() && i == TablePartition())
        MapTablePartition(s, i);
    else
        BBMgr_StrictMPF::MapPartition(s, i);
}

// The main table on the partition's highest good block, the mirror on the next one below.
void BBMgr_TwoBitTableMPF::MapTablePartition(int s, u32 i) {
    const u32 count = CountListed(s, m_part_start[i], m_part_end[i]);
    m_part_bad_count[s][i] = count;
    CheckPartition(s, i);
    const u32 copies = m_config->table_copies;
    u32 found[2] = {kNotMapped, kNotMapped};
    u32 n = 0;
    for (u32 b = m_part_end[i] + 1; b-- > m_part_start[i] && n < copies;)
        if (!Listed(s, b)) found[n++] = b;
    if (n < copies) {
        Post("Too many bad (%d) blocks in partition %d on DUT%d", static_cast<int>(count), static_cast<int>(i),
             static_cast<int>(SocketNumChange(s + 1)));
        m_flashapi_p->MisCompare(AlgorithmTypes::DEV_OP_READ, static_cast<u8>(1u << s), count, 0x4444);
    }
    if (found[0] != kNotMapped) {
        m_blk_map[s][m_dev_blocks - 1] = found[0];
        if (found[0] != m_dev_blocks - 1)
            Post("Mapped socket: %d  BB/PP-table blocks to: %d ", static_cast<int>(SocketNumChange(s + 1)),
                 static_cast<int>(found[0]));
    }
    if (found[1] != kNotMapped) m_blk_map[s][m_dev_blocks - 2] = found[1];
}

void BBMgr_TwoBitTableMPF::PrintMappedBlocks(int dut) {
    if (!m_config->not_used_line) {
        BBMgr_StrictMPF::PrintMappedBlocks(dut);
        return;
    }
    for (u32 k = 0; k < m_bad_listed[dut]; ++k) {
        const u32 b = m_bad_list[dut][k].block;
        if (m_blk_map[dut][b] != b)
            Post("SKT:%d, Blocks mapped %d --> %d", 4 - dut, static_cast<int>(b), static_cast<int>(m_blk_map[dut][b]));
        else
            Post("SKT:%d, Blocks mapped %d --> Not used", 4 - dut, static_cast<int>(b));
    }
}

int BBMgr_TwoBitTableMPF::GetPreProgBlock(u32, u32* phys) {
    const u32 blk = m_dev_blocks - 1;
    BlockNumTranslate(blk, phys);
    Post(m_config->preprog_line, static_cast<int>(blk));
    return static_cast<int>(blk);
}

// ---- table pages

void BBMgr_TwoBitTableMPF::PageDataGet(u32 blk, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8* data[4],
                                       ImagePageInfo& window) {
    BBMgr_StrictMPF::PageDataGet(blk, page, mode, data, window);
    mode = DATA_MODE_GANG;
    const bool table_page = blk >= m_dev_blocks - 2 && page == 0;
    const auto line = [&] {
        Post("PageDataGet Blk:%d P:%d S:%d BBT-enabled? %X", static_cast<int>(blk), static_cast<int>(page),
             static_cast<int>(m_page_sz_bytes), static_cast<unsigned>(m_bbt_enabled));
    };
    if (table_page && m_config->page_line == Config::kPageLineAlways) line();
    if (table_page && TableOn()) {
        if (m_config->page_line == Config::kPageLineWithTable) line();
        for (u8* p : m_page_buf) std::memset(p, 0xFF, m_page_sz_bytes);
        mode = DATA_MODE_SET;
        const u16 active = ActiveDUTMaskGet();
        for (int s = 0; s < MAX_SOCKET_NUM; ++s)
            if (active & (1u << s)) {
                BuildTablePage(s, blk);
                data[s] = m_page_buf[s];
            }
        if (m_debug_msgs >= 1)
            Post("Added BB-TABLE in image.bin %d %d %x %x", static_cast<int>(blk), static_cast<int>(page), data[0][512],
                 data[0][513]);
    }
    if (TableOn()) DropTableClashes(blk, mode, data);
}

void BBMgr_TwoBitTableMPF::BuildTablePage(int s, u32 blk) {
    u8* page = m_page_buf[s];
    const bool main = blk == m_dev_blocks - 1;
    if (m_config->code == Config::kNfcSpare)
        CheckSubPageCode(page, blk, main, true, true);
    else
        m_table.WriteSignature(page, main);
    for (u32 k = 0; k < TableListed(s); ++k) {
        const u32 b = m_bad_list[s][k].block;
        if (b >= m_dev_blocks) continue;
        const u32 at = m_table.MarkBad(page, b);
        if (m_debug_msgs >= 2)
            Post("Dut: %x Tbl:%x: Adding B.Blk# %4d loc:%4x dat:%2x %2x", static_cast<unsigned>(4 - s),
                 static_cast<unsigned>(m_dev_blocks - blk), static_cast<int>(b), static_cast<unsigned>(at), page[at],
                 static_cast<unsigned>(b % 4));
    }
    switch (m_config->swap) {
        case Config::kSwapAfterCodesByOption:
            WriteCodes(page, blk);
            SwapForBus(page, true);
            break;
        case Config::kSwapBeforeCodes:
            SwapForBus(page, false);
            WriteCodes(page, blk);
            break;
        case Config::kSwapByOption:
            SwapForBus(page, true);
            WriteCodes(page, blk);
            break;
    }
}

// The stored code of an erased sub-page 0 must be what the coder computes.
void BBMgr_TwoBitTableMPF::CheckSubPageCode(u8* page, u32 blk, bool main, bool sanityLine, bool resetCode) {
    m_table.WriteSignature(page, main);
    std::memcpy(page + kNfcCodeAt, main ? kMainSubPageCode : kMirrorSubPageCode, 9);
    u8 code[9];
    ImxNfcSpareCode(page, code);
    if (sanityLine)
        Post("ecc-SanityChk blk:%d  %X %X %X %X %X %X %X %X %X", static_cast<int>(blk), code[0], code[1], code[2],
             code[3], code[4], code[5], code[6], code[7], code[8]);
    for (u32 j = 0; j < 9; ++j) {
        if (code[j] != page[kNfcCodeAt + j]) {
            Post("BB-TABLE ECC Calculation Error! %X %X %X ", static_cast<unsigned>(j), page[kNfcCodeAt + j], code[j]);
            Raise(552, __LINE__, "Bbt0 Signature has wrong ECC value.");
        }
        if (resetCode) page[kNfcCodeAt + j] = 0xFF;
    }
}

void BBMgr_TwoBitTableMPF::SwapForBus(u8* page, bool byOption) {
    if (m_dev_word_size != 2) return;
    if (byOption && m_flashapi_p->OptionFlagGet(8) != 0) return;
    BBMgr_SwapEndian(page, m_page_sz_bytes, nullptr, 16);
}

void BBMgr_TwoBitTableMPF::WriteCodes(u8* page, u32 blk) {
    const u32 level = m_debug_msgs;
    switch (m_config->code) {
        case Config::kNfcSpare:
            for (u32 k = 0; k < 4; ++k) {
                u8* code = page + kSubPage * k + kNfcCodeAt;
                ImxNfcSpareCode(page + kSubPage * k, code);
                if (level >= (k == 0 ? 1u : k == 1 ? 2u : 3u))
                    Post("ecc-tbl%uCheck blk:%d  %X %X %X %X %X %X %X %X %X", static_cast<unsigned>(k),
                         static_cast<int>(blk), code[0], code[1], code[2], code[3], code[4], code[5], code[6], code[7],
                         code[8]);
            }
            break;
        case Config::kEccV1:
            for (u32 k = 0; k < 2; ++k) {
                u8* code = page + kSubPage * k + kNfcCodeAt;
                codes::ComputeECC_V1(page + kSubPage * k, code);
                if (level >= (k == 0 ? 2u : 1u))
                    Post("ecc-tbl%uCheck %X %X %X %X %X %X %X %X %X", static_cast<unsigned>(k), code[0], code[1],
                         code[2], code[3], code[4], code[5], code[6], code[7], code[8]);
            }
            break;
        case Config::kXil:
        case Config::kMpc8313:
            for (u32 k = 0; k < m_page_sz_bytes / 512; ++k) {
                u8* code = page + m_config->code_at + 3 * k;
                if (m_config->code == Config::kXil)
                    codes::Compute512_Xil(page + 512 * k, code);
                else
                    codes::Compute512_MPC8313(page + 512 * k, code);
                if (level >= 1)
                    Post("ecc-tbl0Check %X %X %X %X   %X %X %X", page[0], page[1], page[2], page[3], code[0], code[1],
                         code[2]);
            }
            break;
        case Config::kNoCode: break;
    }
}

void BBMgr_TwoBitTableMPF::DropTableClashes(u32 blk, BadBlockMgr::DATA_MODE_E& mode, u8* data[4]) {
    const u32 p = TablePartition();
    if (blk < m_part_start[p] || blk > m_part_end[p]) return;
    const u32 main = m_dev_blocks - 1, mirror = m_dev_blocks - 2;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        const u32 phys = m_blk_map[s][blk];
        const bool clash = (blk != main && phys == m_blk_map[s][main]) ||
                           (blk != main && blk != mirror && phys == m_blk_map[s][mirror]);
        if (!clash && !Listed(s, phys)) continue;
        mode = DATA_MODE_SET;
        data[s] = nullptr;
    }
}

// ---- read-back

int BBMgr_TwoBitTableMPF::BB_InitialHandleBBMark() {
    m_table.Begin(m_blk_buf, m_dev_blocks);
    return 1;
}

int BBMgr_TwoBitTableMPF::BB_TableQueryPage(int index, int& blk, int& page) {
    return LastFourBlocksQuery(index, blk, page);
}

int BBMgr_TwoBitTableMPF::BB_TableAnalyzeResult(int index, u16** pages) {
    if (!m_config->read_back || index < 0 || index >= 4) return 0;
    const u32 blk = m_dev_blocks - 4 + static_cast<u32>(index);
    const u32 level = m_debug_msgs;
    const auto search = [&] {
        Post(m_config->search_line, index, static_cast<unsigned>(blk), static_cast<unsigned>(m_main_words));
    };
    if (index == 0 && level >= 1) search();
    if (index < 10 && level >= 3) search();
    const u16 active = ActiveDUTMaskGet();
    for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
        if (!(active & (1u << d))) continue;
        u8* page = DutPage(d, pages);
        if (level >= 2)
            Post(m_config->hello_line, d, static_cast<unsigned>(blk), index, static_cast<unsigned>(m_main_words),
                 static_cast<unsigned>(active), d, page[512], page[513]);
        const bbm::TwoBitTable::Decoded r = m_table.Decode(d, index, blk, page, m_mainarea_sz_bytes);
        if (r.table && level >= 1)
            Post("BB-Signature found in device: %d  block: %d  index: %d", 4 - d, static_cast<int>(blk), index);
        if (r.self_byte >= 0) SelfMarked(d, blk, index, static_cast<u32>(r.self_byte));
    }
    return 1;
}

u8* BBMgr_TwoBitTableMPF::DutPage(int d, u16** pages) {
    if (m_dev_word_size != 1 && m_dev_word_size != 2) Raise(553, __LINE__, "Flexmemcpy Error\n");
    u8* page = m_page_buf[d];
    BBTable_Flexmemcpy(page, reinterpret_cast<u8*>(pages[d]), 0, 0);
    BBMgr_SwapEndian(page, m_page_sz_bytes, nullptr, 0);
    return page;
}

// Whichever of the four blocks was read, the selection of the device's last block changes.
void BBMgr_TwoBitTableMPF::SelfMarked(int dut, u32 blk, int index, u32 byte) {
    const u32 level = m_debug_msgs;
    if (level == 0) return;
    const bool disable = level == 1 && m_config->self_mark_disable_line != nullptr;
    const unsigned gap = m_table.ByteOffset(byte) - byte;
    Post(disable ? m_config->self_mark_disable_line : m_config->self_mark_enable_line, 4 - dut, static_cast<int>(blk),
         index, gap);
    const int on = disable ? 0 : 1;
    m_flashapi_p->SectorSelectSet(0, m_dev_blocks - 1, on);
    m_flashapi_p->SectorSelectSet(1, m_dev_blocks - 1, on);
    m_flashapi_p->SectorSelectApply();
}

bool BBMgr_TwoBitTableMPF::BB_GetBadBlockInfo(u8* perBlockArray) {
    return m_table.End(perBlockArray, ActiveDUTMaskGet(), m_flashapi_p);
}
