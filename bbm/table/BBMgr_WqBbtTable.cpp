#include "bbm/table/BBMgr_WqBbtTable.h"

#include <cstdio>
#include <cstring>

#include "LM_Phapi.h"
#include "bbm/codes/BbtPageCode.h"
#include "bbm/codes/Bch18Gf14.h"

namespace {

const char* const kErrGeometry = "Not supported NAND GEOMETRY ";
const char* const kErrWorkSpace = "Work Space not large enough, check Database !!!";
const char* const kErrReadBackMemory = "No engoht memory for m_pBadBlockInfo\n";
const char* const kErrOnePage = "Current only support BBT 1 page,Device block is %d, page main area size is %d\n";
const u8 kSignature[4] = {0x42, 0x42, 0x54, 0x00};
const u32 kMarkOffset = 48;
const u32 kImagePages = 16;
const u32 kBchBytes = 2112;   // two sectors of 1024 data and 32 parity bytes
const u32 kMaxBchBlocks = 4096;  // the bitmap stays inside the first sector's data

void Put32(u8* p, u32 v) {
    for (int k = 0; k < 4; ++k) p[k] = static_cast<u8>(v >> (8 * k));
}

}  // namespace

BBMgr_WqBbtTable::BBMgr_WqBbtTable(const Config& config, BBM_SCHEME_CTOR_PARAMS)
    : BBMgr_PartitionEngine(*config.layout, BBM_SCHEME_CTOR_ARGS), m_config(config) {
    if (m_main_words != 2048 || (config.code == kBchAlways && m_page_sz_bytes < kBchBytes))
        ErrorRaise(553, __LINE__, config.layout->file, kErrGeometry);
    // The target reads its marks there; it replaces "BB: mark position".
    m_mark_offset = kMarkOffset;
}

BBMgr_WqBbtTable::~BBMgr_WqBbtTable() {
    if (m_read_back != nullptr) m_flashapi_p->MemFree(m_read_back);
    m_read_back = nullptr;
    DebugPrint("%s: dtor\n", m_config.class_name);
}

void BBMgr_WqBbtTable::InitializeStep(InitStep step, u32 index) {
    const char* file = m_layout->file;
    switch (step) {
    case kBaseInitialized:
        if (m_config.read_back) {
            if (m_read_back == nullptr) m_read_back = static_cast<u8*>(m_flashapi_p->MemAlloc(m_dev_blocks));
            if (m_read_back == nullptr) ErrorRaise(545, __LINE__, file, kErrReadBackMemory);
            // Past 4096 blocks the BCH step would move the bitmap's tail away from the reader.
            if (m_dev_blocks / 4 > m_mainarea_sz_bytes || m_dev_blocks > kMaxBchBlocks) {
                std::snprintf(m_msg, sizeof m_msg, kErrOnePage, static_cast<int>(m_dev_blocks),
                              static_cast<int>(m_mainarea_sz_bytes));
                m_flashapi_p->EvtLogPost(m_msg);
                ErrorRaise(553, __LINE__, file, m_msg);
            }
        }
        if (m_config.code == kCheckUnlessHwEcc) {
            SFValueGetPrivate("Hardware ECC", &m_hardware_ecc, __LINE__, file);
            std::snprintf(m_msg, sizeof m_msg, "ECC config for BBT %d \n", static_cast<int>(m_hardware_ecc));
            m_flashapi_p->EvtLogPost(m_msg);
        }
        {
            char line[64];
            std::snprintf(line, sizeof line, "Bad block mark read at column %d\n",
                          static_cast<int>(m_main_words + m_mark_offset));
            m_flashapi_p->EvtLogPost(line);
        }
        break;
    case kPartitionRead:
        m_attribute[index] = RequiredSetting("QMP Partition %d Attribute", PartitionNumber(index), __LINE__);
        break;
    case kBlocksSelected:
        if (m_layout->selection == PartitionLayout::kGapRule && m_num_partitions != 0) {
            m_flashapi_p->SectorSelectSet(1, m_dev_blocks - 1, 1);
            m_flashapi_p->SectorSelectSet(1, m_dev_blocks - 2, 1);
            m_flashapi_p->SectorSelectApply();
        }
        break;
    case kMapsAllocated:
        WorkSpaceCheck();
        for (int s = 0; s < MAX_SOCKET_NUM; ++s) m_bbt0_found[s] = m_bbt1_found[s] = 0;
        break;
    default: break;
    }
}

void BBMgr_WqBbtTable::SelectDataBlocks() {
    if (m_num_partitions == 0) {
        SelectPlainSkip();
        return;
    }
    if (m_layout->selection == PartitionLayout::kDataRanges) CheckDataRanges();
    BBMgr_PartitionEngine::SelectDataBlocks();
}

// Logical N - max .. N - 3 have no device block: they leave the job. The two table blocks
// are programmed whether the image holds data for them or not.
void BBMgr_WqBbtTable::SelectPlainSkip() {
    const s64 n = m_dev_blocks;
    for (s64 b = n > m_blk_bad_max ? n - m_blk_bad_max : 0; b < n - 2; ++b) Deselect(static_cast<u32>(b));
    m_flashapi_p->SectorSelectSet(1, m_dev_blocks - 1, 1);
    m_flashapi_p->SectorSelectSet(1, m_dev_blocks - 2, 1);
    m_flashapi_p->SectorSelectApply();
}

// Two logical blocks on one device block would take the same data ranges twice.
void BBMgr_WqBbtTable::CheckDataRanges() const {
    for (u32 i = 0; i < m_num_partitions; ++i) {
        if (!IsPartitionUsed(i)) continue;
        CheckPartitionLength(i);
        for (u32 j = 0; j < i; ++j)
            if (IsPartitionUsed(j) && m_part_start[i] <= m_part_end[j] && m_part_start[j] <= m_part_end[i])
                RaiseFormat(__LINE__, "Partition %u overlaps partition %u.", PartitionNumber(i), PartitionNumber(j));
    }
}

void BBMgr_WqBbtTable::WorkSpaceCheck() {
    void* base = nullptr;
    const u32 size = m_flashapi_p->WorkSpaceGet(&base);
    m_work = static_cast<u8*>(base);
    if (base != nullptr && static_cast<u64>(size) >= static_cast<u64>(kImagePages) * m_page_sz_bytes) return;
    m_work = nullptr;
    if (m_config.code != kCheckUnlessHwEcc) ErrorRaise(545, __LINE__, m_layout->file, kErrWorkSpace);
    char text[sizeof m_msg + 64];
    std::snprintf(text, sizeof text, "%s%s", m_msg, kErrWorkSpace);
    ErrorRaise(545, __LINE__, m_layout->file, text);
}

void BBMgr_WqBbtTable::NewDevicesNotify() {
    BadBlockMgr::NewDevicesNotify();
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) m_taken_from[s] = 0;
    if (m_work == nullptr) return;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s)
        for (u32 q = 0; q < 4; ++q) {
            u8* page = TablePage(s, q);
            std::memset(page, 0xFF, m_page_sz_bytes);
            if (q % 2 == 0) std::memset(page, 0, m_config.zero_bytes);
        }
}

bool BBMgr_WqBbtTable::BadBlocksReadNotify() {
    if (BBMgr_PartitionEngine::BadBlocksReadNotify()) return true;
    if (m_num_partitions == 0) SkipAreaMap();
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        m_blk_map[s][m_dev_blocks - 1] = TopGoodBlock(s, m_dev_blocks - 1);
        m_blk_map[s][m_dev_blocks - 2] = TopGoodBlock(s, m_dev_blocks - 2);
    }
    bool stop = false;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (!TableBlocksFree(s)) stop = true;
        SocketTablesBuild(s);
    }
    return stop;
}

void BBMgr_WqBbtTable::SkipAreaMap() {
    u32 scratch[4];
    for (u32 j = 0; m_dev_blocks > m_blk_bad_max && j < m_dev_blocks - m_blk_bad_max; ++j) {
        BBMgr_Skip::BlockNumTranslate(j, scratch);
        for (int s = 0; s < MAX_SOCKET_NUM; ++s) m_blk_map[s][j] = scratch[s];
    }
}

// Downward skipping from the logical block: N - 1 gets the highest good block, N - 2 the
// highest one below it.
u32 BBMgr_WqBbtTable::TopGoodBlock(int s, u32 logical) const {
    s64 c = logical, u = m_dev_blocks - 1;
    for (;;) {
        const u32 k = CountListed(s, static_cast<u32>(c), static_cast<u32>(u));
        if (k == 0) return static_cast<u32>(c);
        u = c - 1;
        c -= k;
        if (c < 0) return kNotMapped;
    }
}

// A programmed data block on a table block would overwrite a copy or be overwritten by it.
bool BBMgr_WqBbtTable::TableBlocksFree(int s) {
    const u32* map = m_blk_map[s];
    const u32 t0 = map[m_dev_blocks - 1], t1 = map[m_dev_blocks - 2];
    for (u32 b = 0; b + 2 < m_dev_blocks; ++b) {
        if (map[b] == kNotMapped || (map[b] != t0 && map[b] != t1)) continue;
        if (m_flashapi_p->SectorSelectGet(1, b) == 0) continue;
        char line[100];
        std::snprintf(line, sizeof line, "Logical block %d lands on BBT block %d on DUT%d \n", static_cast<int>(b),
                      static_cast<int>(map[b]), static_cast<int>(SocketNumChange(static_cast<u32>(s) + 1)));
        m_flashapi_p->EvtLogPost(line);
        return m_flashapi_p->MisCompare(AlgorithmTypes::DEV_OP_READ, static_cast<u8>(1u << s), 0, 1) != 0;
    }
    return true;
}

void BBMgr_WqBbtTable::SocketTablesBuild(int s) {
    const u32 listed = m_bad_listed[s];
    const u32 bitmap = m_config.bitmap_size == kBitmap512 ? 512 : m_dev_blocks / 4;
    for (u32 copy = 0; copy < 2; ++copy) {
        u8* h = TablePage(s, 2 * copy);
        std::memcpy(h, kSignature, 4);
        Put32(h + 4, 0);
        Put32(h + 8, copy);
        Put32(h + 12, bitmap);
        Put32(h + 16, listed);
    }
    for (u32 k = 0; k < listed; ++k) {
        const u32 b = m_bad_list[s][k].block;
        if (b / 4 >= m_page_sz_bytes) continue;  // beyond the one bitmap page
        const u8 keep = static_cast<u8>(~(3u << (2 * (b % 4))));
        TablePage(s, 1)[b / 4] &= keep;
        TablePage(s, 3)[b / 4] &= keep;
    }
    for (u32 q = 0; q < 4; ++q) {
        if (m_config.code == kBchAlways)
            BchWrite(TablePage(s, q));
        else if (m_hardware_ecc == 0)
            CheckValuesWrite(TablePage(s, q));
    }
}

// Eight values, one per eighth of the main area (its first 256 bytes), low byte first at
// the spare area's start.
void BBMgr_WqBbtTable::CheckValuesWrite(u8* page) const {
    const u32 step = m_mainarea_sz_bytes / 8;
    for (u32 j = 0; j < 8; ++j) {
        u16 v = 0;
        NAND_m_Ecc1Calculate(page + j * step, &v, 256);
        page[m_mainarea_sz_bytes + 2 * j] = static_cast<u8>(v);
        page[m_mainarea_sz_bytes + 2 * j + 1] = static_cast<u8>(v >> 8);
    }
}

// Bytes 0-1023, their parity, bytes 1024-2047, their parity.
void BBMgr_WqBbtTable::BchWrite(u8* page) const {
    u8 first[kBch18Gf14ParityBytes], second[kBch18Gf14ParityBytes];
    Ecc_bch_1kIn_Out32Byte(page, first);
    Ecc_bch_1kIn_Out32Byte(page + 1024, second);
    std::memmove(page + 1056, page + 1024, 1024);
    std::memcpy(page + 1024, first, sizeof first);
    std::memcpy(page + 2080, second, sizeof second);
}

void BBMgr_WqBbtTable::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
    const u32 n = m_dev_blocks;
    if (TableBlock(blk) && page < m_config.table_pages) {
        mode = DATA_MODE_SET;
        const u32 copy = blk == n - 1 ? 0 : 1;
        for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = TablePage(s, 2 * copy + page % 2);
        return;
    }
    if (m_num_partitions == 0 && blk + 2 < n && static_cast<u64>(blk) + m_blk_bad_max >= n) {
        // Deselected: no device block, no data.
        mode = DATA_MODE_GANG;
        for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = nullptr;
        return;
    }
    BBMgr_PartitionEngine::PageDataGet(blk, page, mode, data, window);
}

// ---- read-back of the last two blocks

int BBMgr_WqBbtTable::BB_QueryStyle() { return m_config.read_back ? BBMARK_TABLE : BadBlockMgr::BB_QueryStyle(); }

int BBMgr_WqBbtTable::BB_InitialHandleBBMark() {
    if (!m_config.read_back) return BadBlockMgr::BB_InitialHandleBBMark();
    m_source = -1;
    std::memset(m_read_back, 0, m_dev_blocks);
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) m_bbt0_found[s] = m_bbt1_found[s] = 0;
    return 1;
}

int BBMgr_WqBbtTable::BB_TableGetNumPages() { return m_config.read_back ? 4 : BadBlockMgr::BB_TableGetNumPages(); }

// BBT0 header and bitmap from the last block, BBT1's from the one below, wherever the
// tables were written.
int BBMgr_WqBbtTable::BB_TableQueryPage(int index, int& blk, int& page) {
    if (!m_config.read_back || index < 0 || index >= 4) return 0;
    blk = static_cast<int>(m_dev_blocks - 1 - static_cast<u32>(index) / 2);
    page = index % 2;
    return 1;
}

int BBMgr_WqBbtTable::BB_TableAnalyzeResult(int index, u16** pages) {
    if (!m_config.read_back || index < 0 || index >= 4) return 0;
    const u16 active = ActiveDUTMaskGet();
    int looked = 0;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (!(active & (1u << s)) || m_taken_from[s] != 0 || pages[s] == nullptr) continue;
        looked = 1;
        const u16* u = pages[s];
        if (index % 2 == 0) {
            bool header = true;
            for (u32 j = 0; j < 4; ++j) header = header && PageUnit(u, j) == kSignature[j];
            if (header) (index == 0 ? m_bbt0_found : m_bbt1_found)[s] = 1;
        } else if ((index == 1 && m_bbt0_found[s]) || (index == 3 && m_bbt1_found[s])) {
            DecodeBitmap(s, index, u);
        }
    }
    return looked;
}

// Page byte j of a page read back: the unit itself on an 8-bit bus; on a 16-bit bus one half
// of its bus word, in the device's byte order, as the tables were written.
u16 BBMgr_WqBbtTable::PageUnit(const u16* units, u32 j) {
    if (m_dev_word_size != 2) return units[j];
    u8 pair[2];
    BBTable_Flexmemcpy(pair, reinterpret_cast<u8*>(const_cast<u16*>(units + j / 2)), 1, 16);
    return pair[j % 2];
}

// The block the table was just read from is good; every other mark counts, the other
// table block's too.
void BBMgr_WqBbtTable::DecodeBitmap(int s, int index, const u16* units) {
    const u32 taken = m_dev_blocks - 1 - static_cast<u32>(index) / 2;
    for (u32 j = 0; j < m_mainarea_sz_bytes && j < m_dev_blocks / 4; ++j) {
        const u16 v = PageUnit(units, j);
        if (v == 0xFF) continue;
        for (u32 k = 0; k < 4; ++k) {
            const u32 b = 4 * j + k;
            if (((v >> (2 * k)) & 3) != 0 || b >= m_dev_blocks || b == taken) continue;
            m_read_back[b] = static_cast<u8>(m_read_back[b] | (1u << s));
        }
    }
    m_taken_from[s] = taken;
    m_source = index;
}

bool BBMgr_WqBbtTable::BB_GetBadBlockInfo(u8* perBlock) {
    if (!m_config.read_back) return BadBlockMgr::BB_GetBadBlockInfo(perBlock);
    if (perBlock == nullptr || m_source == -1) return false;
    const u16 active = ActiveDUTMaskGet();
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (!(active & (1u << s)) || m_taken_from[s] != 0) continue;
        std::snprintf(m_msg, sizeof m_msg, "Fresh and Reprogram devices are mixed %x", static_cast<unsigned>(m_source));
        m_flashapi_p->EvtLogPost(m_msg);
        m_flashapi_p->MisCompare(AlgorithmTypes::DEV_OP_READ, static_cast<u8>(1u << s), 0x4242, 1);
    }
    std::memcpy(perBlock, m_read_back, m_dev_blocks);
    return true;
}
