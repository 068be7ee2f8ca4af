#include "bbm/reserved/BBMgr_MP_BBT_with_12BitECC.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "LM_Phapi.h"
#include "bbm/codes/BootRomBch.h"

namespace {

const char* const kFile = "..\\BBMgr_MP_BBT_with_12BitECC";
const char* const kPartCount = "MP BBT Totoal Partition:";
const u32 kSectorData = 512;
const u32 kSectorBytes = 538;  // 518 covered bytes and 20 parity bytes
const u32 kSectors = 4;
const u32 kTableBytes = kSectors * kSectorData;
const u32 kMarkWord = 512;
const u32 kMaxBlocks = 4096;
const u32 kAllOnes = 0xFFFFFFFFu;

bool IsTableBlock(u32 blk) { return blk == 1 || blk == 2; }

void PutBigEndian16(u8* p, u32 v) {
    p[0] = static_cast<u8>(v >> 8);
    p[1] = static_cast<u8>(v);
}

}  // namespace

BBMgr_MP_BBT_with_12BitECC::BBMgr_MP_BBT_with_12BitECC(BBM_SCHEME_CTOR_PARAMS) : BBMgr_Skip(BBM_SCHEME_CTOR_ARGS) {
    DebugPrint("BBMgr_MP_BBT_with_12BitECC: Ctor\n");
}

BBMgr_MP_BBT_with_12BitECC::~BBMgr_MP_BBT_with_12BitECC() {
    DebugPrint("BBMgr_MP_BBT_with_12BitECC: dtor\n");
    delete[] m_bb_info;
    delete[] m_part_p;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (m_dwBlockMap[s] != nullptr) m_flashapi_p->MemFree(m_dwBlockMap[s]);
        if (m_bBBTPageBuff[s] != nullptr) m_flashapi_p->MemFree(m_bBBTPageBuff[s]);
        if (m_BB_RP_Table[s] != nullptr) m_flashapi_p->MemFree(m_BB_RP_Table[s]);
    }
}

u32 BBMgr_MP_BBT_with_12BitECC::NumBlocksProgGet() { return m_dev_blocks - m_dev_blocks * 5 / 100; }

void BBMgr_MP_BBT_with_12BitECC::Initialize() {
    BBMgr_Skip::Initialize();
    m_pool = m_dev_blocks * 5 / 100;
    m_blocks = m_dev_blocks;
    if (m_bb_info == nullptr) {
        m_bb_info = new (std::nothrow) u8[m_blocks];
        if (m_bb_info == nullptr) ErrorRaise(553, __LINE__, kFile, "Not Enough Available Memory.");
        std::memset(m_bb_info, 0, m_blocks);
    }
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (m_dwBlockMap[s] == nullptr) m_dwBlockMap[s] = static_cast<u32*>(m_flashapi_p->MemAlloc(4 * m_blocks));
        if (m_dwBlockMap[s] == nullptr) ErrorRaise(545, __LINE__, kFile, "No engoht memory for m_dwBlockMap\n");
        if (m_bBBTPageBuff[s] == nullptr) m_bBBTPageBuff[s] = static_cast<u8*>(m_flashapi_p->MemAlloc(m_page_sz_bytes));
        if (m_bBBTPageBuff[s] == nullptr) ErrorRaise(545, __LINE__, kFile, "No engoht memory for m_bBBTPageBuff\n");
        if (m_BB_RP_Table[s] == nullptr) m_BB_RP_Table[s] = static_cast<u32*>(m_flashapi_p->MemAlloc(4 * m_pool + 4));
        if (m_BB_RP_Table[s] == nullptr) ErrorRaise(545, __LINE__, kFile, "No engoht memory for m_BB_RP_Table\n");
        // A block outside both regions keeps its own number.
        for (u32 b = 0; b < m_blocks; ++b) m_dwBlockMap[s][b] = b;
        std::memset(m_bBBTPageBuff[s], 0xFF, m_page_sz_bytes);
        m_pool_filled[s] = m_pool_used[s] = 0;
    }
    if (m_dev_word_size != 1) ErrorRaise(553, __LINE__, kFile, "Current only support 8 bit device.");
    if (m_main_words != 2048 || m_spare_words != 128) ErrorRaise(553, __LINE__, kFile, "Current only support 2048+128 8bit.");
    if (m_blocks > kMaxBlocks)
        ErrorRaise(553, __LINE__, kFile, "Unsupport dev_block.currently only support <= 4096: page buff should change in SW");
    PartitionsRead();
    for (u32 j = m_part_count - 2; j >= 1; --j) {
        const Partition& p = m_part_p[j];
        if (p.start == kAllOnes) continue;
        const u64 end = p.end < m_blocks ? p.end : m_blocks;
        for (u64 b = static_cast<u64>(p.start) + p.length; b < end; ++b)
            if (m_flashapi_p->SectorSelectGet(1, static_cast<u32>(b))) m_flashapi_p->SectorSelectSet(1, static_cast<u32>(b), 0);
        m_flashapi_p->SectorSelectApply();
    }
    for (u32 b = 1; b <= 2; ++b)
        if (!m_flashapi_p->SectorSelectGet(1, b)) m_flashapi_p->SectorSelectSet(1, b, 1);
    m_flashapi_p->SectorSelectApply();
}

void BBMgr_MP_BBT_with_12BitECC::PartitionsRead() {
    u32 count = 0;
    SFValueGetPrivate(kPartCount, &count, __LINE__, kFile);
    if (m_part_p == nullptr) {
        m_part_count = count;
        m_part_p = new (std::nothrow) Partition[count > 0 ? count : 1];
        if (m_part_p == nullptr) ErrorRaise(553, __LINE__, kFile, "Not Enough Available Memory. for m_part_p");
        std::memset(static_cast<void*>(m_part_p), 0xFF, sizeof(Partition) * (count > 0 ? count : 1));
    }
    const char* fields[4] = {"Start", "End", "Length", "Attribute"};
    for (u32 j = 1; j + 1 < m_part_count; ++j) {
        u32* rec[4] = {&m_part_p[j].start, &m_part_p[j].end, &m_part_p[j].length, &m_part_p[j].attribute};
        for (int f = 0; f < 4; ++f) {
            char name[64];
            std::snprintf(name, sizeof name, "MP BBT Partition %u %s", j + 1, fields[f]);
            SFValueGetPrivate(name, rec[f], __LINE__, kFile);
        }
    }
    // The two regions come from records 2 and 3 and must lie on the device.
    if (m_part_count < 5) ErrorRaise(553, __LINE__, kFile, "'MP BBT Totoal Partition:' must be at least 5");
    if (P3().end > m_blocks || P3().end < P3().start) ErrorRaise(553, __LINE__, kFile, "MP BBT Partition 3 End is out of range");
    if (P4().end > m_blocks || P4().end < P4().start) ErrorRaise(553, __LINE__, kFile, "MP BBT Partition 4 End is out of range");
}

bool BBMgr_MP_BBT_with_12BitECC::Listed(int s, u32 blk) const {
    for (u32 j = 0; j < m_bad_listed[s]; ++j)
        if (m_bad_list[s][j].block == blk) return true;
    return false;
}

u32 BBMgr_MP_BBT_with_12BitECC::ListedIn(int s, u32 first, u32 last) const {
    u32 n = 0;
    for (u32 j = 0; j < m_bad_listed[s]; ++j) n += m_bad_list[s][j].block >= first && m_bad_list[s][j].block <= last ? 1 : 0;
    return n;
}

void BBMgr_MP_BBT_with_12BitECC::BlockNumTranslate(u32 logical, u32 phys[4]) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = logical < m_blocks ? m_dwBlockMap[s][logical] : logical;
}

bool BBMgr_MP_BBT_with_12BitECC::BadBlocksReadNotify() {
    bool stop = BadBlockMgr::BadBlocksReadNotify();
    const u16 active = ActiveDUTMaskGet();
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (!(active & (1u << s)) || m_bad_listed[s] == 0 || m_bad_list[s][0].block > 2) continue;
        if (m_flashapi_p->MisCompare(AlgorithmTypes::DEV_OP_READ, static_cast<u8>(1u << s), 0, 1) == 0) stop = true;
    }
    if (stop) return true;
    MakeBRTable();
    if (MapBlock() != 0) return true;
    GenBBTPage();
    return false;
}

void BBMgr_MP_BBT_with_12BitECC::MakeBRTable() {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        m_pool_filled[s] = 0;
        if (m_bad_listed[s] > m_pool) {
            char text[100];
            std::snprintf(text, sizeof text, "Found too many bad blocks: %d, on DUT%d, max allowed is %d \n",
                          static_cast<int>(m_bad_listed[s]), MAX_SOCKET_NUM - s, static_cast<int>(m_pool));
            m_flashapi_p->EvtLogPost(text);
            m_flashapi_p->MisCompare(AlgorithmTypes::DEV_OP_READ, static_cast<u8>(1u << s), 0, 1);
            continue;
        }
        for (u32 b = m_blocks; b-- > 0 && m_pool_filled[s] < m_pool;)
            if (!Listed(s, b)) m_BB_RP_Table[s][m_pool_filled[s]++] = b;
    }
}

u32 BBMgr_MP_BBT_with_12BitECC::MapBlock() {
    u32 result = 0;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        const s64 room3 = static_cast<s64>(P3().end) - P3().start - P3().length + 1;
        const u64 last3 = static_cast<u64>(P3().start) + P3().length;
        const u64 last4 = static_cast<u64>(P4().start) + P4().length;
        const u32 in3 = last3 > P3().start ? ListedIn(s, P3().start, static_cast<u32>(last3 - 1)) : 0;
        const u32 in4 = last4 > P4().start ? ListedIn(s, P4().start, static_cast<u32>(last4 - 1)) : 0;
        if (static_cast<s64>(in3) > room3 || in4 > m_pool) result |= 1u << s;
        for (u32 b = 0; b < m_blocks; ++b) m_dwBlockMap[s][b] = b;
        SkipRegionMap(s);
        PoolRegionMap(s);
    }
    return result;
}

void BBMgr_MP_BBT_with_12BitECC::SkipRegionMap(int s) {
    const u32 end = P3().end;
    u32 c = 0;
    for (u32 k = 0; k < end; ++k) {
        while (c < m_blocks && Listed(s, c)) ++c;
        if (c >= m_blocks) return;  // the rest keeps its own numbers
        m_dwBlockMap[s][k] = c;
        const bool pairStart = k == 7 || k == 9 || k == 11 || k == 13;
        if (pairStart && Listed(s, c + 1)) {
            // Both blocks of the pair on good neighbours above.
            u32 t = c + 2;
            for (u32 step = 0; step < end && (Listed(s, t) || Listed(s, t + 1)); ++step) ++t;
            m_dwBlockMap[s][k] = t;
            c = t + 1;
            continue;
        }
        ++c;
    }
}

void BBMgr_MP_BBT_with_12BitECC::PoolRegionMap(int s) {
    m_pool_used[s] = 0;
    for (u32 b = P4().start; b < P4().end; ++b) {
        if (!Listed(s, b)) continue;
        // Only filled entries are handed out; a block without one keeps its number.
        if (m_pool_used[s] < m_pool_filled[s]) m_dwBlockMap[s][b] = m_BB_RP_Table[s][m_pool_used[s]++];
    }
}

void BBMgr_MP_BBT_with_12BitECC::GenBBTPage() {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        u8 entries[kTableBytes];
        u8 table[kTableBytes];
        std::memset(entries, 0xFF, sizeof entries);
        u32 n = 0;
        auto put = [&entries, &n](u32 a, u32 b, u32 c, u32 d) {
            u8* e = entries + 8 * n++;
            PutBigEndian16(e, a);
            PutBigEndian16(e + 2, b);
            PutBigEndian16(e + 4, c);
            PutBigEndian16(e + 6, d);
        };
        u32 handed = 0;
        for (u32 b = P4().start; b < P4().end && handed < m_pool_used[s]; ++b)
            if (Listed(s, b)) put(0x0000, b, 0x0000, m_BB_RP_Table[s][handed++]);
        for (u32 i = m_pool_used[s]; i < m_pool_filled[s]; ++i) put(0xEEEE, 0xFFFE, 0x0000, m_BB_RP_Table[s][i]);
        std::memcpy(table, entries, sizeof table);
        BBMgr_SwapEndian(entries, 8 * m_pool, table, 16);
        u8* page = m_bBBTPageBuff[s];
        std::memset(page, 0xFF, m_page_sz_bytes);
        for (u32 k = 0; k < kSectors; ++k) std::memcpy(page + kSectorBytes * k, table + kSectorData * k, kSectorData);
        page[kMarkWord] = 0xBB;
        page[kMarkWord + 1] = 0xBB;
        for (u32 k = 0; k < kSectors; ++k) BCH12::Encode(page + kSectorBytes * k, page + kSectorBytes * k + BCH12::kMessageBytes);
    }
}

void BBMgr_MP_BBT_with_12BitECC::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
    BadBlockMgr::PageDataGet(blk, page, mode, data, window);
    mode = DATA_MODE_GANG;
    if (!IsTableBlock(blk)) return;
    if (page != 0) {
        data[0] = nullptr;
        return;
    }
    mode = DATA_MODE_SET;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = m_bBBTPageBuff[s];
}

int BBMgr_MP_BBT_with_12BitECC::BB_InitialHandleBBMark() {
    if (m_bb_info != nullptr) std::memset(m_bb_info, 0, m_blocks);
    m_table_found = 1;
    return 1;
}

int BBMgr_MP_BBT_with_12BitECC::BB_MarkQueryPage(int index, int blk, int& page, u16* expected, u16* mask) {
    page = index;
    for (u32 w = 0; w < m_page_words; ++w) mask[w] = 0xFFFF;
    if (index == 0 && IsTableBlock(static_cast<u32>(blk))) {
        expected[kMarkWord] = expected[kMarkWord + 1] = 0xBB;
        mask[kMarkWord] = mask[kMarkWord + 1] = 0xFF00;
    } else {
        expected[kMarkWord] = 0x00;
        mask[kMarkWord] = 0xFF00;
    }
    return 1;
}

u16 BBMgr_MP_BBT_with_12BitECC::BB_MarkAnalyzePageResult(int index, int blk, u16* mismatch) {
    const u16 active = ActiveDUTMaskGet() & 0xF;
    const bool tablePage = index == 0 && IsTableBlock(static_cast<u32>(blk));
    const u16 bad = tablePage ? static_cast<u16>(active & (mismatch[kMarkWord] | mismatch[kMarkWord + 1]))
                              : static_cast<u16>(active & ~mismatch[kMarkWord]);
    if (bad != 0 && blk >= 0 && static_cast<u32>(blk) < m_blocks) {
        m_bb_info[blk] = static_cast<u8>(m_bb_info[blk] | bad);
        if (tablePage) m_table_found = 0;
    }
    return 0;
}

bool BBMgr_MP_BBT_with_12BitECC::BB_GetBadBlockInfo(u8* perBlock) {
    if (m_table_found != 1 || m_bb_info == nullptr) return false;
    std::memcpy(perBlock, m_bb_info, m_blocks);
    return true;
}

BBM_REGISTER_SCHEME(0x12e, "MP BBT with 12BitECC", BBMgr_MP_BBT_with_12BitECC);
