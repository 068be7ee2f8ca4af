#include "bbm/table/BBMgr_ImxTableMPF.h"

#include <cstring>

#include "LM_Phapi.h"
#include "bbm/codes/BootAreaCodes.h"
#include "bbm/codes/NfcSpareCode.h"

namespace {

// The image's own table page of kImxEcc begins with the main signature area.
constexpr bbm::TwoBitLayout kImageTemplate{bbm::TwoBitLayout::kNoGaps, 0, 6};

const u32 kSubPage = 528;
const u32 kCodeAt = 519;

}  // namespace

BBMgr_ImxTableMPF::BBMgr_ImxTableMPF(const Config& config, BBM_SCHEME_CTOR_PARAMS)
    : BBMgr_TwoBitTableMPF(config.core, BBM_SCHEME_CTOR_ARGS), m_imx(&config), m_kind(config.kind) {
    if (Imx25()) m_length_text = "Partition length exceeds part size.";
    // The Hamming layouts put the signature at main words / 4.
    m_hamming_layout = config.core.table;
    m_hamming_layout.signature_at = m_main_words / 4;
    if (!Imx25()) m_table = bbm::TwoBitTable(m_hamming_layout);
}

void BBMgr_ImxTableMPF::ReadDebug() {
    m_flashapi_p->SFValueGet("Debug Messages in Eventlog", m_imx->debug);
    m_debug_msgs = *m_imx->debug;
}

// ---- Initialize

void BBMgr_ImxTableMPF::InitializeStep(InitStep step, u32 index) {
    if (step != kStarting) {
        BBMgr_TwoBitTableMPF::InitializeStep(step, index);
        return;
    }
    m_bbt_enabled = 0;
    if (!Imx25()) {
        ReadDebug();
        PostBuildLine(m_imx->core.build_line, 0);
        // Bitmap bytes from main words / 4 on would run onto the signature.
        CheckBlocksFit(m_main_words);
    } else {
        // Bitmap bytes from 512 on need the second sub-page.
        CheckBlocksFit(m_page_sz_bytes >= 2 * kSubPage ? 4096 : 2048);
    }
    CheckLayoutFits();
}

void BBMgr_ImxTableMPF::SelectDataBlocks() {
    if (m_part_count == 0) Raise(553, __LINE__, "No partition is used.");
    const u32 n = m_dev_blocks;
    const u32 p = TablePartition();
    switch (m_kind) {
        case Config::kImx25:
            // The four table blocks count down from N-1.
            if (m_part_end[p] != n - 1) Raise(553, __LINE__, "BB table partition must end at the last block.");
            break;
        case Config::kImxEcc:
            // Only a selected last block is programmed with the table.
            if (static_cast<u64>(m_part_start[p]) + m_part_length[p] < n)
                Raise(553, __LINE__, "BB table partition data must reach the last block.");
            break;
        case Config::kImx27:
            if (m_part_end[p] > n - 5) Raise(553, __LINE__, "There are no enough blocks for BBTs.");
            break;
    }
    for (u32 b = 0; b < n; ++b) Deselect(b);
    const u32 data_parts = Imx25() ? m_part_count - 1 : m_part_count;
    for (u32 k = 0; k < data_parts; ++k)
        for (u32 l = 0; l < m_part_length[k]; ++l) m_flashapi_p->SectorSelectSet(1, m_part_start[k] + l, 1);
    if (Imx25())
        for (u32 l = 0; l < 4; ++l) m_flashapi_p->SectorSelectSet(1, m_part_end[p] - l, 1);
    if (m_kind == Config::kImx27) {
        m_flashapi_p->SectorSelectSet(1, n - 1, 1);
        m_flashapi_p->SectorSelectSet(1, n - 2, 1);
    }
    m_flashapi_p->SectorSelectApply();
}

// kImx25: one setting moves the second mark; it must stay inside the 64 entries (the last ends them).
void BBMgr_ImxTableMPF::BuildSpecialMarks() {
    if (!Imx25()) {
        BBMgr_TwoBitTableMPF::BuildSpecialMarks();
        return;
    }
    if (m_special_bbmark != nullptr) return;
    const u32 ws = m_dev_word_size;
    const u32 fixed = ws == 1 && m_main_words == 512 ? 5 : 0;
    u32 offset = fixed;
    m_flashapi_p->SFValueGet("Bad Block Marker Offset", &offset);
    if (ws != 1 && ws != 2) Raise(553, __LINE__, m_layout->width_text);
    const u32 entry = ws == 2 ? offset / 2 : offset;
    if (entry >= 63) Raise(553, __LINE__, "Bad Block Marker Offset exceeds the special mark array.");
    u16* a = static_cast<u16*>(m_flashapi_p->MemAlloc(64 * 2));
    if (a == nullptr) Raise(553, __LINE__, "Malloc is not successful.");
    for (u32 e = 0; e < 64; ++e) a[e] = 0;
    const u16 code = ws == 1 ? 3 : 1;
    a[fixed] = code;
    a[entry] = code;
    a[63] = 15;
    m_special_bbmark = a;
    m_special_entries = 64;
}

// ---- maps

void BBMgr_ImxTableMPF::MapPartition(int s, u32 i) {
    if (i != TablePartition() || m_kind == Config::kImx27) {
        BBMgr_StrictMPF::MapPartition(s, i);
        if (i == TablePartition()) MapImx27Tables(s);
    } else if (Imx25()) {
        MapImx25Tables(s, i);
    } else {
        BBMgr_TwoBitTableMPF::MapPartition(s, i);
    }
}

// Logical N-1 .. N-4 take the next good blocks down from N-1 inside the partition. One that
// finds none stays unplaced (its own number, no data) and so do those after it.
void BBMgr_ImxTableMPF::MapImx25Tables(int s, u32 i) {
    const u32 count = CountListed(s, m_part_start[i], m_part_end[i]);
    m_part_bad_count[s][i] = count;
    CheckPartition(s, i);
    const auto too_many = [&] {
        Post("Too many bad (%d) blocks in part %d on DUT%d", static_cast<int>(count), static_cast<int>(i),
             static_cast<int>(SocketNumChange(s + 1)));
        m_flashapi_p->MisCompare(AlgorithmTypes::DEV_OP_READ, static_cast<u8>(1u << s), count, 0x4444);
    };
    const s64 start = m_part_start[i];
    s64 c = static_cast<s64>(m_dev_blocks) - 1;
    u32 passed = 0;
    for (u32 j = 0; j < 4; ++j) m_unplaced[s][j] = false;
    for (u32 j = 0; j < 4; ++j) {
        const u32 logical = m_dev_blocks - 1 - j;
        bool placed = logical >= start;
        while (placed && c >= start && Listed(s, static_cast<u32>(c))) {
            --c;
            ++passed;
        }
        if (!placed || c < start) {
            for (u32 k = j; k < 4; ++k) m_unplaced[s][k] = true;
            too_many();
            return;
        }
        m_blk_map[s][logical] = static_cast<u32>(c);
        if (c != logical)
            DebugPrint("Mapped socket: %d  BB/PP-table %d blocks to: %d \n", static_cast<int>(SocketNumChange(s + 1)),
                       static_cast<int>(logical), static_cast<int>(c));
        --c;
        if (passed > 4) too_many();
    }
}

// Main and mirror on the first two good blocks of N-1 .. N-4.
void BBMgr_ImxTableMPF::MapImx27Tables(int s) {
    const u32 n = m_dev_blocks;
    u32 found = 0;
    for (u32 c = n - 1; c + 4 >= n && found < 2; --c)
        if (!Listed(s, c)) m_blk_map[s][n - 1 - found++] = c;
    const int skt = static_cast<int>(SocketNumChange(s + 1));
    if (found < 2) {
        Post("Too many bad (%d) blocks in BBTs reserved blocks on DUT%d", static_cast<int>(4 - found), skt);
        m_flashapi_p->MisCompare(AlgorithmTypes::DEV_OP_READ, static_cast<u8>(1u << s), 4 - found, 0x5555);
        return;
    }
    Post("SKT:%d BBT[0] mapped %d --> %d, BBT[1] mapped %d --> %d\n", skt, static_cast<int>(n - 1),
         static_cast<int>(m_blk_map[s][n - 1]), static_cast<int>(n - 2), static_cast<int>(m_blk_map[s][n - 2]));
}

bool BBMgr_ImxTableMPF::BadBlocksReadNotify() {
    if (BadBlockMgr::BadBlocksReadNotify()) return true;
    if (Imx25()) {
        MapBlocks();
        return false;
    }
    ReadDebug();
    MapBlocks();
    ReadDebug();
    if (m_debug_msgs == 0) return false;
    const u16 active = ActiveDUTMaskGet();
    for (int d = 3; d >= 0; --d)
        if (active & (1u << d))
            for (u32 j = 0; j < m_part_count; ++j) PrintPartitionTable(d, j);
    if (m_kind == Config::kImxEcc)
        for (int d = 3; d >= 0; --d) PrintMappedBlocks(d);
    return false;
}

int BBMgr_ImxTableMPF::GetPreProgBlock(u32 index, u32* phys) {
    const u32 blk = m_dev_blocks - 1 - (Imx25() ? 0 : index);
    BlockNumTranslate(blk, phys);
    if (Imx25())
        DebugPrint("PreProgram (BB-table) Block # %d \n", static_cast<int>(blk));
    else
        Post("GMPF_NFC_IMX_ECC- PreProgram (BB-table) Block # %d ", static_cast<int>(blk));
    return static_cast<int>(blk);
}

void BBMgr_ImxTableMPF::NewDevicesNotify() {
    BBMgr_TwoBitTableMPF::NewDevicesNotify();
    if (m_kind == Config::kImx27)
        for (auto& b : m_table.m_found_block) b = 0;
}

// ---- table pages

void BBMgr_ImxTableMPF::PageDataGet(u32 blk, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8* data[4],
                                    ImagePageInfo& window) {
    BBMgr_StrictMPF::PageDataGet(blk, page, mode, data, window);
    mode = DATA_MODE_GANG;
    const u32 n = m_dev_blocks;
    switch (m_kind) {
        case Config::kImx25:
            if (blk >= n - 2) Imx25TablePages(blk, page, mode, data);
            DropUnusableTableBlocks(blk, mode, data);
            break;
        case Config::kImxEcc:
            if (blk >= n - 1 && page == 0) HammingTablePages(blk, page, mode, data);
            DropTableClashes(blk, mode, data);
            break;
        case Config::kImx27:
            if (blk < n - 2) return;
            data[0] = nullptr;  // the table blocks carry nothing but the tables
            if (page == 0) HammingTablePages(blk, page, mode, data);
            DropUnusableTableBlocks(blk, mode, data);
            break;
    }
}

void BBMgr_ImxTableMPF::Imx25TablePages(u32 blk, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8* data[4]) {
    for (u8* p : m_page_buf) std::memset(p, 0xFF, m_page_sz_bytes);
    if (page != 0) {
        data[0] = m_page_buf[0];
        return;
    }
    DebugPrint("PageDataGet Blk:%d P:%d S:%d\n", static_cast<int>(blk), static_cast<int>(page),
               static_cast<int>(m_page_sz_bytes));
    mode = DATA_MODE_SET;
    const u16 active = ActiveDUTMaskGet();
    const bool main = blk == m_dev_blocks - 1;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        u8* p = m_page_buf[s];
        data[s] = p;
        if (!(active & (1u << s))) continue;
        CheckSubPageCode(p, blk, main, false, false);
        MarkTable(s, p, blk);
        SwapForBus(p, false);
        ImxNfcSpareCode(p, p + kCodeAt);
        // Sub-page 1 holds bitmap bytes only past 2048 blocks.
        if (m_dev_blocks / 4 > 512) ImxNfcSpareCode(p + kSubPage, p + kSubPage + kCodeAt);
    }
    DebugPrint("Added BB-TABLE in image.bin %d %d %x %x\n", static_cast<int>(blk), static_cast<int>(page), data[0][512],
               data[0][513]);
}

void BBMgr_ImxTableMPF::HammingTablePages(u32 blk, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8* data[4]) {
    const u32 o = m_hamming_layout.signature_at;
    if (m_kind == Config::kImxEcc) {
        for (u8* p : m_page_buf) std::memcpy(p, data[0], m_page_sz_bytes);
        if (!bbm::TwoBitTable(kImageTemplate).HasMainSignature(m_page_buf[0])) {
            Post("BB-TABLE not found in image.bin - %d", static_cast<int>(page));
            Raise(552, __LINE__, "Bbt0 Signature not found in image.bin");
        }
        for (u8* p : m_page_buf) std::memset(p, 0xFF, o);
    } else {
        for (u8* p : m_page_buf) std::memset(p, 0xFF, m_page_sz_bytes);
    }
    mode = DATA_MODE_SET;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        u8* p = m_page_buf[s];
        m_table.WriteSignature(p, blk == m_dev_blocks - 1);
        MarkTable(s, p, blk);
        SwapForBus(p, false);
        make_ecc_512byte(p, p + o + 6);
        make_ecc_3byte(p + o, p + o + 9);
        data[s] = p;
    }
}

void BBMgr_ImxTableMPF::MarkTable(int s, u8* page, u32 blk) {
    for (u32 k = 0; k < TableListed(s); ++k) {
        const u32 b = m_bad_list[s][k].block;
        if (b >= m_dev_blocks) continue;
        const u32 at = m_table.MarkBad(page, b);
        if (Imx25())
            DebugPrint("skt: %x Tbl:%x: Adding B.Blk# %4d loc:%4x dat:%2x %2x\n", static_cast<unsigned>(4 - s),
                       static_cast<unsigned>(m_dev_blocks - blk), static_cast<int>(b), static_cast<unsigned>(at),
                       page[at], static_cast<unsigned>(b % 4));
    }
}

void BBMgr_ImxTableMPF::DropUnusableTableBlocks(u32 blk, BadBlockMgr::DATA_MODE_E& mode, u8* data[4]) {
    const u32 n = m_dev_blocks;
    if (blk >= n || blk + 4 < n) return;
    const u32 j = n - 1 - blk;
    if (mode == DATA_MODE_GANG)
        for (int s = 1; s < MAX_SOCKET_NUM; ++s) data[s] = data[0];
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        const u32 phys = m_blk_map[s][blk];
        const bool drop = Imx25() ? m_unplaced[s][j] : Listed(s, phys) || (blk != n - 1 && phys == m_blk_map[s][n - 1]);
        if (!drop) continue;
        mode = DATA_MODE_SET;
        data[s] = nullptr;
    }
}

// ---- read-back

int BBMgr_ImxTableMPF::BB_TableAnalyzeResult(int index, u16** pages) {
    if (!Imx25()) {
        if (index == 0)
            Post("GMPF_NFC_IMX_ECC- Searching BBTABLE pageindex:#%d %x", index, static_cast<unsigned>(m_main_words));
        ReadDebug();
    }
    if (index < 0 || index >= 4) return 0;
    const u32 blk = m_dev_blocks - 4 + static_cast<u32>(index);
    const u16 active = ActiveDUTMaskGet();
    for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
        if (!(active & (1u << d))) continue;
        u8* page = DutPage(d, pages);
        if (Imx25())
            DebugPrint("GMPF_NFC_BBT_ECC- Hello=>Dut:%d Page:%x indx:%d p_size:%x A_dut:%x dut:%x,%X %x\n", d,
                       static_cast<unsigned>(blk), index, static_cast<unsigned>(m_main_words),
                       static_cast<unsigned>(active), d, page[512], page[513]);
        const bool mirror_too = m_kind == Config::kImx27 && m_table.m_found_block[d] == 0;
        const bbm::TwoBitTable::Decoded r = m_table.Decode(d, index, blk, page, m_mainarea_sz_bytes, mirror_too);
        if (r.table && Imx25())
            DebugPrint("BB-Signature found in device: %d  block: %d  index: %d\n", 4 - d, static_cast<int>(blk), index);
        else if (r.table && m_debug_msgs >= 2)
            Post("BB-Signature found in device: %d  block: %d  index: %d", 4 - d, static_cast<int>(blk), index);
        if (r.self_byte < 0) continue;
        if (!Imx25()) {
            SelfMarked(d, blk, index, static_cast<u32>(r.self_byte));
            continue;
        }
        // The block read from is erased and programmed again.
        m_flashapi_p->SectorSelectSet(0, blk, 1);
        m_flashapi_p->SectorSelectSet(1, blk, 1);
        m_flashapi_p->SectorSelectApply();
        DebugPrint("BBmark found: s:%d b:%d i:%d, Enabling Erase & Program for BBTABLE block.\n", 4 - d,
                   static_cast<int>(blk), index);
    }
    if (m_kind != Config::kImx27) return 1;
    // Reading ends once every active DUT has a table.
    for (int d = 0; d < MAX_SOCKET_NUM; ++d)
        if ((active & (1u << d)) && m_table.m_found_block[d] == 0) return 1;
    return 0;
}
