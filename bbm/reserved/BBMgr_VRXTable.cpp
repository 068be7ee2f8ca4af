#include "bbm/reserved/BBMgr_VRXTable.h"

#include <cstdio>
#include <cstring>

#include "bbm/codes/Bch4Gf14.h"
#include "bbm/codes/RsSector528.h"

namespace {

const char* const kErrImage = "Image blks exceed device blks";
const char* const kErrUba = "UBA area exceeds device size.";
const char* const kErrRba = "RBA area exceeds device size.";
const char* const kErrUbaInRba = "UBA start block is in RBA area.";
const char* const kErrNoTableBlock = ".";
const char* const kErrMap = "No enough space for malloc dwBlockMap.";
const char* const kErrTablePage = "No enough space for malloc m_pBBTPage.";
const char* const kErrFillPage = "No enough space for malloc m_PBankpage.";

const u32 kSectorBytes = 512;
const u32 kSectorWithSpare = 528;
const u32 kHeaderBytes = 12;
const u32 kPairBytes = 8;

void Put32(u8* p, u32 v, bool little) {
    for (u32 i = 0; i < 4; ++i) p[little ? i : 3 - i] = static_cast<u8>(v >> (8 * i));
}

}  // namespace

BBMgr_VRXTable::BBMgr_VRXTable(const Config& config, BBM_SCHEME_CTOR_PARAMS)
    : BadBlockMgr(BBM_SCHEME_CTOR_ARGS), m_config(config) {}

BBMgr_VRXTable::~BBMgr_VRXTable() {
    DebugPrint("%s: dtor\n", m_config.class_name);
    BuffersFree();
}

void BBMgr_VRXTable::BuffersFree() {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (m_pBBTPage[s] != nullptr) m_flashapi_p->MemFree(m_pBBTPage[s]);
        if (dwBlockMap[s] != nullptr) m_flashapi_p->MemFree(dwBlockMap[s]);
        m_pBBTPage[s] = nullptr;
        dwBlockMap[s] = nullptr;
    }
    if (m_PBankpage != nullptr) m_flashapi_p->MemFree(m_PBankpage);
    m_PBankpage = nullptr;
}

u32 BBMgr_VRXTable::TableCapacity() const {
    return m_config.layout == kPageRs528 ? Sectors() * kSectorBytes : m_mainarea_sz_bytes;
}

void* BBMgr_VRXTable::Alloc(u32 bytes, const char* text) {
    void* p = m_flashapi_p->MemAlloc(bytes);
    if (p == nullptr) ErrorRaise(553, __LINE__, m_config.file.text, text);
    return p;
}

void BBMgr_VRXTable::Initialize() {
    const char* file = m_config.file.text;
    const u32 n = m_dev_blocks;
    m_usUBAStart = m_config.uba_start;
    m_usUBANum = m_config.uba_num;
    m_usBBTBlock = m_config.bbt_block;
    m_usBBTDupBlock = m_config.table == kTableWindow ? m_config.bbt_dup_block : m_config.bbt_block;
    m_usRBAStart = m_config.rba_start;
    m_usRBANum = n - m_usRBAStart;
    char text[100];
    std::snprintf(text, sizeof text, "Device Total Blocks=%d, Reserved Area Blocks = %d", static_cast<int>(n),
                  static_cast<int>(m_usRBANum));
    m_flashapi_p->EvtLogPost(text);
    std::snprintf(text, sizeof text, "User Block Start=%d", static_cast<int>(m_usUBAStart));
    m_flashapi_p->EvtLogPost(text);

    if (m_img_blocks > n) ErrorRaise(553, __LINE__, file, kErrImage);
    if (m_usUBAStart >= n) ErrorRaise(553, __LINE__, file, kErrUba);
    if (n < m_usRBAStart || static_cast<u64>(m_usRBAStart) + m_usRBANum > n) ErrorRaise(553, __LINE__, file, kErrRba);
    if (m_usUBAStart >= m_usRBAStart && static_cast<u64>(m_usUBAStart) <= static_cast<u64>(m_usRBAStart) + m_usRBANum)
        ErrorRaise(553, __LINE__, file, kErrUbaInRba);

    if (m_blk_bad_max > m_usRBANum) m_blk_bad_max = m_usRBANum;
    // The table content (header and one pair per listed block) must fit its page.
    const u32 capacity = TableCapacity();
    const u32 pairsMax = capacity >= kHeaderBytes ? (capacity - kHeaderBytes) / kPairBytes : 0;
    if (m_blk_bad_max > pairsMax) m_blk_bad_max = pairsMax;
    BadBlockMgr::Initialize();

    // 528-byte sectors may need more than the page; the page handed out is the first part.
    const u32 sectorBytes = m_config.layout == kPageRs528 ? Sectors() * kSectorWithSpare : 0;
    m_page_buf_bytes = m_page_sz_bytes > sectorBytes ? m_page_sz_bytes : sectorBytes;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (dwBlockMap[s] == nullptr) dwBlockMap[s] = static_cast<u32*>(Alloc(4 * n, kErrMap));
        std::memset(dwBlockMap[s], 0xFF, 4 * static_cast<size_t>(n));
        if (m_pBBTPage[s] == nullptr) m_pBBTPage[s] = static_cast<u8*>(Alloc(m_page_buf_bytes, kErrTablePage));
        std::memset(m_pBBTPage[s], 0, m_page_buf_bytes);
    }
    if (m_PBankpage == nullptr) m_PBankpage = static_cast<u8*>(Alloc(m_page_buf_bytes, kErrFillPage));
    std::memset(m_PBankpage, 0, m_page_buf_bytes);
    PageCode(m_PBankpage);

    FlashProgAPI* api = m_flashapi_p;
    if (m_config.table == kTableWindow) {
        for (u32 b = m_usBBTBlock; b < n; ++b) api->SectorSelectSet(1, b, 0);
        api->SectorSelectApply();
        api->SectorSelectSet(1, m_usBBTBlock, 1);
        api->SectorSelectSet(1, m_usBBTDupBlock, 1);
        api->SectorSelectApply();
    } else {
        api->SectorSelectSet(1, m_usBBTBlock, 1);
        api->SectorSelectApply();
        for (u32 b = m_usRBAStart; b < n; ++b) api->SectorSelectSet(1, b, 0);
        api->SectorSelectApply();
    }
}

// Clears the page to the layout's erased form and writes its spare code.
void BBMgr_VRXTable::PageCode(u8* page) {
    if (m_config.layout == kPageBch4Gf14) {
        std::memset(page + m_mainarea_sz_bytes, 0xFF, m_page_sz_bytes - m_mainarea_sz_bytes);
        SetSpareAreaValues(page, page + m_mainarea_sz_bytes);
        return;
    }
    for (u32 i = 0; i < Sectors(); ++i) {
        u8* sector = page + i * kSectorWithSpare;
        std::memset(sector + kSectorBytes, 0xFF, kSectorWithSpare - kSectorBytes);
        Calculate_ECC(sector, sector + kSectorBytes);
    }
}

void BBMgr_VRXTable::SetSpareAreaValues(u8* main, u8* spare) {
    const u32 spareBytes = m_page_sz_bytes - m_mainarea_sz_bytes;
    for (u32 i = 0; i < Sectors(); ++i) {
        // Only the sectors whose chunk lies in the spare area.
        if ((i + 1) * kBch4Gf14ChunkBytes > spareBytes) break;
        u8 message[kBch4Gf14MessageBytes] = {};
        const u32 from = i * kSectorBytes;
        const u32 have = m_mainarea_sz_bytes - from < kSectorBytes ? m_mainarea_sz_bytes - from : kSectorBytes;
        std::memcpy(message, main + from, have);
        u8* chunk = spare + i * kBch4Gf14ChunkBytes;
        std::memcpy(message + kBch4Gf14SectorBytes, chunk, kBch4Gf14CoveredSpareBytes);
        nand_calculate_ecc_BRCM_bch(message, chunk + kBch4Gf14CoveredSpareBytes, 14, 4224, 4168, 4,
                                    kBch4Gf14MessageBytes, kBch4Gf14ParityBytes);
    }
}

void BBMgr_VRXTable::Calculate_ECC(u8* data, u8* spare) { RsSector528Ecc(data, spare); }

u32 BBMgr_VRXTable::NumBlocksProgGet() { return m_usUBANum + m_config.prog_extra; }

u32 BBMgr_VRXTable::NumBlocksReadGet() { return NumBlocksProgGet(); }

void BBMgr_VRXTable::BlockNumTranslate(u32 logical, u32 phys[4]) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = dwBlockMap[s][logical];
}

bool BBMgr_VRXTable::IsTableBlock(u32 blk) const { return blk == m_usBBTBlock || blk == m_usBBTDupBlock; }

void BBMgr_VRXTable::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
    mode = DATA_MODE_GANG;
    BadBlockMgr::PageDataGet(blk, page, mode, data, window);
    if (!IsTableBlock(blk)) return;
    if (page == 0) {
        mode = DATA_MODE_SET;
        for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = m_pBBTPage[s];
        return;
    }
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = m_PBankpage;
}

bool BBMgr_VRXTable::BadBlocksReadNotify() {
    const bool stop = m_config.block0_allowed ? BadBlockRulesCheck(m_blk_bad_max, true) : BadBlockMgr::BadBlocksReadNotify();
    if (stop) return true;
    MapBlocks();
    BMPBufferGenerate();
    return false;
}

bool BBMgr_VRXTable::Listed(int s, u32 blk) const {
    for (u32 j = 0; j < m_bad_listed[s]; ++j)
        if (m_bad_list[s][j].block == blk) return true;
    return false;
}

void BBMgr_VRXTable::MapBlocks() {
    const u32 n = m_dev_blocks;
    const u32 countBelow = m_config.count_below_rba ? m_usRBAStart : m_usBBTBlock;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        BadBlkInfo& info = m_stBadBlkInfo[s];
        BadBlkTable* list = m_bad_list[s];
        const u32 listed = m_bad_listed[s];
        info.dwSignature = m_config.signature;
        if (Listed(s, 0)) {
            char text[64];
            std::snprintf(text, sizeof text, "0 block is bad block on DUT%d \n", MAX_SOCKET_NUM - s);
            m_flashapi_p->EvtLogPost(text);
            m_flashapi_p->MisCompare(AlgorithmTypes::DEV_OP_READ, static_cast<u8>(1u << s), 0, 1);
        }
        info.dwBadBlkCnt = 0;
        for (u32 k = 0; k < listed; ++k) info.dwBadBlkCnt += list[k].block < countBelow ? 1 : 0;

        s64 j = static_cast<s64>(n) - 1;
        for (u32 k = 0; k < listed && j >= m_usRBAStart; ++k) {
            if (list[k].block >= m_usRBAStart) continue;
            while (j >= m_usRBAStart && Listed(s, static_cast<u32>(j))) {
                --j;
                ++info.dwBadBlkCnt;
            }
            if (j < m_usRBAStart) break;
            list[k].replacement = static_cast<u32>(j);
            DebugPrint("DUT%d: bad block %d replaced by %d\n", s, static_cast<int>(list[k].block), static_cast<int>(j));
            --j;
        }
        info.dwReDirectBlkIdx = static_cast<u32>(j);

        u32* map = dwBlockMap[s];
        for (u32 i = 0; i < n; ++i) map[i] = i;
        for (u32 k = 0; k < listed; ++k)
            if (list[k].block < m_usRBAStart && list[k].replacement != 0) map[list[k].block] = list[k].replacement;
        if (m_config.table == kTableWindow)
            Place(s);
        else
            map[m_usBBTBlock] = m_usBBTBlock;
    }
}

void BBMgr_VRXTable::Place(int s) {
    u32* map = dwBlockMap[s];
    u32 table = m_usRBAStart;
    for (u32 b = m_usBBTBlock; b + 1 < m_usRBAStart; ++b)
        if (!Listed(s, b)) {
            table = b;
            break;
        }
    if (table == m_usRBAStart) ErrorRaise(553, __LINE__, m_config.file.text, kErrNoTableBlock);
    u32 dup = table;
    for (u32 b = m_usRBAStart - 1; b > table; --b)
        if (!Listed(s, b)) {
            dup = b;
            break;
        }
    if (dup == table) ErrorRaise(553, __LINE__, m_config.file.text, kErrNoTableBlock);
    map[m_usBBTBlock] = table;
    map[m_usBBTDupBlock] = dup;
    DebugPrint("DUT%d: table on block %d, duplicate on block %d\n", s, static_cast<int>(table), static_cast<int>(dup));
}

void BBMgr_VRXTable::BMPBufferGenerate() {
    const bool little = m_config.layout == kPageRs528;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        const BadBlkInfo& info = m_stBadBlkInfo[s];
        const BadBlkTable* list = m_bad_list[s];
        const u32 listed = m_bad_listed[s];
        // Header, then one pair per listed block: those below the reserved area in list
        // order, zero pairs for the rest.
        u8 content[kHeaderBytes];
        Put32(content, info.dwSignature, little);
        Put32(content + 4, info.dwBadBlkCnt, little);
        Put32(content + 8, info.dwReDirectBlkIdx, little);
        u8* page = m_pBBTPage[s];
        std::memset(page, 0, m_page_buf_bytes);
        // Content byte c lies at page byte c (main area) or in the data bytes of its sector.
        auto at = [&](u32 c) { return little ? (c / kSectorBytes) * kSectorWithSpare + c % kSectorBytes : c; };
        for (u32 c = 0; c < kHeaderBytes; ++c) page[at(c)] = content[c];
        u32 pair = 0;
        for (u32 k = 0; k < listed; ++k) {
            if (list[k].block >= m_usRBAStart) continue;
            u8 bytes[kPairBytes];
            Put32(bytes, list[k].block, little);
            Put32(bytes + 4, list[k].replacement, little);
            for (u32 c = 0; c < kPairBytes; ++c) page[at(kHeaderBytes + kPairBytes * pair + c)] = bytes[c];
            ++pair;
        }
        PageCode(page);
    }
}
