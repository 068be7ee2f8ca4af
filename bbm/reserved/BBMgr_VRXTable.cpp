#include "bbm/reserved/BBMgr_VRXTable.h"

#include <cstdio>
#include <cstring>

#include "bbm/codes/Bch4Gf14.h"
#include "bbm/codes/BchGf13Remainder.h"
#include "bbm/codes/EccGen.h"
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
const char* const kTableArea = "Not enough blocks for bad block table area %d on DUT%d \n";
const char* const kTooMany = "Found too many bad blocks: %d, on DUT%d, max allowed is %d \n";

const u32 kSectorBytes = 512;
const u32 kSectorWithSpare = 528;
const u32 kHeaderBytes = 12;
const u32 kPairBytes = 8;
// kPage16Bit: signature and count, then 16-bit pairs; the code goes into a 64-byte spare image.
const u32 kHeader16Bytes = 4;
const u32 kPair16Bytes = 4;
const u32 kSpare16Bytes = 64;
const u32 kSpare16CodeAt = 6;
// kPageBch4Gf13: the message is the sector and nine constant FFh; the parity follows the
// chunk's first nine bytes.
const u32 kGf13Constants = 9;
const u32 kGf13ParityBytes = 7;
// Bytes of a table page shown on the debug console.
const u32 kDumpBytes = 160;

void Put32(u8* p, u32 v, bool little) {
    for (u32 i = 0; i < 4; ++i) p[little ? i : 3 - i] = static_cast<u8>(v >> (8 * i));
}

void Put16Le(u8* p, u32 v) {
    p[0] = static_cast<u8>(v);
    p[1] = static_cast<u8>(v >> 8);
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

void BBMgr_VRXTable::GeometrySet() {
    const u32 n = m_dev_blocks;
    const u32 kilo = n / 1024;
    m_usUBAStart = m_config.uba_start;
    m_geometry_fits = true;
    switch (m_config.geometry) {
        case kGeometryFixed:
            m_usUBANum = m_config.uba_num;
            m_usBBTBlock = m_config.bbt_block;
            m_usBBTDupBlock = m_config.table == kTableWindow ? m_config.bbt_dup_block : m_config.bbt_block;
            m_usRBAStart = m_config.rba_start;
            m_usRBANum = n - m_usRBAStart;
            m_prog_blocks = m_usUBANum + m_config.prog_extra;
            break;
        case kGeometryTopPer1024: {
            m_usRBANum = 32 * kilo;
            const u32 below = m_mainarea_sz_bytes <= 2048 ? 32 : 16;
            // Both table blocks must lie on the device.
            m_geometry_fits = n >= m_usRBANum + below;
            m_usRBAStart = n - m_usRBANum;
            m_usUBANum = m_usRBAStart;
            m_usBBTBlock = m_geometry_fits ? m_usRBAStart - below : 0;
            m_usBBTDupBlock = m_geometry_fits ? m_usRBAStart - 1 : 0;
            // Without a reserved area (below 1024 blocks) the two blocks above the user area
            // are not on the device.
            m_prog_blocks = m_usUBANum + 2 < n ? m_usUBANum + 2 : n;
            break;
        }
        case kGeometryBelowLastTwo:
            m_usRBANum = 20 * kilo;
            m_geometry_fits = n >= m_usRBANum + 2;
            m_usRBAStart = m_geometry_fits ? n - m_usRBANum - 2 : n;
            m_usUBANum = m_usRBAStart - 1;
            // The table blocks are the last two on every device size.
            m_usBBTBlock = n - 2;
            m_usBBTDupBlock = n - 1;
            m_prog_blocks = n;
            DebugPrint("%d , %d \n", static_cast<int>(n - 2), static_cast<int>(n - 1));
            break;
    }
}

void BBMgr_VRXTable::Initialize() {
    const char* file = m_config.file.text;
    const u32 n = m_dev_blocks;
    GeometrySet();
    char text[100];
    if (m_config.reserved_in_total_line)
        std::snprintf(text, sizeof text, "Device Total Blocks=%d, Reserved Area Blocks = %d", static_cast<int>(n),
                      static_cast<int>(m_usRBANum));
    else
        std::snprintf(text, sizeof text, "Device Total Blocks=%d, Reserved Area Blocks", static_cast<int>(n));
    m_flashapi_p->EvtLogPost(text);
    std::snprintf(text, sizeof text, "User Block Start=%d", static_cast<int>(m_usUBAStart));
    m_flashapi_p->EvtLogPost(text);

    if (m_img_blocks > n) ErrorRaise(553, __LINE__, file, kErrImage);
    if (m_usUBAStart >= n) ErrorRaise(553, __LINE__, file, kErrUba);
    if (!m_geometry_fits || n < m_usRBAStart || static_cast<u64>(m_usRBAStart) + m_usRBANum > n)
        ErrorRaise(553, __LINE__, file, kErrRba);
    if (m_usUBAStart >= m_usRBAStart && static_cast<u64>(m_usUBAStart) <= static_cast<u64>(m_usRBAStart) + m_usRBANum)
        ErrorRaise(553, __LINE__, file, kErrUbaInRba);

    if (m_blk_bad_max > m_usRBANum) m_blk_bad_max = m_usRBANum;
    // The table content (header and one pair per listed block) must fit its page.
    const u32 capacity = TableCapacity();
    const u32 header = m_config.layout == kPage16Bit ? kHeader16Bytes : kHeaderBytes;
    const u32 pairBytes = m_config.layout == kPage16Bit ? kPair16Bytes : kPairBytes;
    const u32 pairsMax = capacity >= header ? (capacity - header) / pairBytes : 0;
    if (m_blk_bad_max > pairsMax) m_blk_bad_max = pairsMax;
    BadBlockMgr::Initialize();

    // 528-byte sectors may need more than the page; the page handed out is the first part.
    const u32 sectorBytes = m_config.layout == kPageRs528 ? Sectors() * kSectorWithSpare : 0;
    m_page_buf_bytes = m_page_sz_bytes > sectorBytes ? m_page_sz_bytes : sectorBytes;
    const int erased = m_config.layout == kPage16Bit ? 0xFF : 0;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (dwBlockMap[s] == nullptr) dwBlockMap[s] = static_cast<u32*>(Alloc(4 * n, kErrMap));
        std::memset(dwBlockMap[s], 0xFF, 4 * static_cast<size_t>(n));
        if (m_pBBTPage[s] == nullptr) m_pBBTPage[s] = static_cast<u8*>(Alloc(m_page_buf_bytes, kErrTablePage));
        std::memset(m_pBBTPage[s], erased, m_page_buf_bytes);
    }
    if (m_config.fill_page) {
        if (m_PBankpage == nullptr) m_PBankpage = static_cast<u8*>(Alloc(m_page_buf_bytes, kErrFillPage));
        std::memset(m_PBankpage, 0, m_page_buf_bytes);
        PageCode(m_PBankpage);
    }

    FlashProgAPI* api = m_flashapi_p;
    if (m_config.table == kTableWindow) {
        for (u32 b = m_usBBTBlock; b < n; ++b) api->SectorSelectSet(1, b, 0);
        api->SectorSelectApply();
        api->SectorSelectSet(1, m_usBBTBlock, 1);
        api->SectorSelectSet(1, m_usBBTDupBlock, 1);
        api->SectorSelectApply();
    } else {
        // The table blocks first, then the reserved area goes without image data.
        api->SectorSelectSet(1, m_usBBTBlock, 1);
        if (m_usBBTDupBlock != m_usBBTBlock) api->SectorSelectSet(1, m_usBBTDupBlock, 1);
        api->SectorSelectApply();
        for (u32 b = m_usRBAStart; b < m_usRBAStart + m_usRBANum; ++b) api->SectorSelectSet(1, b, 0);
        api->SectorSelectApply();
    }
}

// Clears the page to the layout's erased form and writes its spare code.
void BBMgr_VRXTable::PageCode(u8* page) {
    if (m_config.layout == kPageRs528) {
        for (u32 i = 0; i < Sectors(); ++i) {
            u8* sector = page + i * kSectorWithSpare;
            std::memset(sector + kSectorBytes, 0xFF, kSectorWithSpare - kSectorBytes);
            Calculate_ECC(sector, sector + kSectorBytes);
        }
        return;
    }
    const u32 spareBytes = m_page_sz_bytes - m_mainarea_sz_bytes;
    if (m_config.layout == kPage16Bit) {
        // The code goes into a 64-byte spare image; only what the spare area holds is kept.
        u8 spare[kSpare16Bytes];
        std::memset(spare, 0xFF, sizeof spare);
        SetSpareAreaValues(page, spare);
        std::memcpy(page + m_mainarea_sz_bytes, spare, spareBytes < kSpare16Bytes ? spareBytes : kSpare16Bytes);
        return;
    }
    std::memset(page + m_mainarea_sz_bytes, 0xFF, spareBytes);
    SetSpareAreaValues(page, page + m_mainarea_sz_bytes);
}

void BBMgr_VRXTable::SetSpareAreaValues(u8* main, u8* spare) {
    if (m_config.layout == kPage16Bit) {
        // A main area below 512 bytes counts as erased beyond its end.
        u8 sector[kSectorBytes];
        std::memset(sector, 0xFF, sizeof sector);
        std::memcpy(sector, main, m_mainarea_sz_bytes < kSectorBytes ? m_mainarea_sz_bytes : kSectorBytes);
        Calculate_ECC(sector, spare + kSpare16CodeAt);
        return;
    }
    const u32 spareBytes = m_page_sz_bytes - m_mainarea_sz_bytes;
    for (u32 i = 0; i < Sectors(); ++i) {
        // Only the sectors whose chunk lies in the spare area.
        if ((i + 1) * kBch4Gf14ChunkBytes > spareBytes) break;
        u8 message[kBch4Gf14MessageBytes] = {};
        const u32 from = i * kSectorBytes;
        const u32 have = m_mainarea_sz_bytes - from < kSectorBytes ? m_mainarea_sz_bytes - from : kSectorBytes;
        std::memcpy(message, main + from, have);
        u8* chunk = spare + i * kBch4Gf14ChunkBytes;
        if (m_config.layout == kPageBch4Gf13) {
            std::memset(message + kSectorBytes, 0xFF, kGf13Constants);
            CalculateECC(message, chunk + kGf13Constants, 4224, 4172, 4, kSectorBytes + kGf13Constants, kGf13ParityBytes);
            continue;
        }
        std::memcpy(message + kBch4Gf14SectorBytes, chunk, kBch4Gf14CoveredSpareBytes);
        nand_calculate_ecc_BRCM_bch(message, chunk + kBch4Gf14CoveredSpareBytes, 14, 4224, 4168, 4,
                                    kBch4Gf14MessageBytes, kBch4Gf14ParityBytes);
    }
}

void BBMgr_VRXTable::Calculate_ECC(u8* data, u8* out) {
    if (m_config.layout == kPage16Bit)
        EccGen_S(data, out);
    else
        RsSector528Ecc(data, out);
}

void BBMgr_VRXTable::CalculateECC(const u8* data, u8* parity, int n, int k, int t, int dataLen, int parityLen) {
    BchGf13Remainder(data, parity, n, k, t, dataLen, parityLen);
}

u32 BBMgr_VRXTable::NumBlocksProgGet() { return m_prog_blocks; }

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
    if (!m_config.fill_page) return;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = m_PBankpage;
}

bool BBMgr_VRXTable::BadBlocksReadNotify() {
    const bool stop = m_config.block0_allowed ? BadBlockRulesCheck(m_blk_bad_max, true) : BadBlockMgr::BadBlocksReadNotify();
    if (stop) return true;
    const bool walkStop = MapBlocks();
    BMPBufferGenerate();
    return walkStop;
}

bool BBMgr_VRXTable::Listed(int s, u32 blk) const {
    for (u32 j = 0; j < m_bad_listed[s]; ++j)
        if (m_bad_list[s][j].block == blk) return true;
    return false;
}

bool BBMgr_VRXTable::MapBlocks() {
    const u32 n = m_dev_blocks;
    // kWalkUpToReserved also replaces the reserved area's first block.
    const u32 replacedBelow = m_config.walk == kWalkUpToReserved ? m_usRBAStart + 1 : m_usRBAStart;
    bool stop = false;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        m_stBadBlkInfo[s].dwSignature = m_config.signature;
        if (m_config.walk == kWalkUserArea)
            WalkUserArea(s);
        else if (WalkCounted(s))
            stop = true;

        const BadBlkTable* list = m_bad_list[s];
        u32* map = dwBlockMap[s];
        for (u32 i = 0; i < n; ++i) map[i] = i;
        for (u32 k = 0; k < m_bad_listed[s]; ++k)
            if (list[k].block < replacedBelow && list[k].replacement != 0) {
                map[list[k].block] = list[k].replacement;
                DebugPrint("DUT%d: block %d maps to %d\n", s, static_cast<int>(list[k].block),
                           static_cast<int>(list[k].replacement));
            }
        switch (m_config.table) {
            case kTableWindow: Place(s); break;
            case kTableBlock0: map[m_usBBTBlock] = m_usBBTBlock; break;
            case kTableSearch: PlaceSearch(s); break;
            case kTableLastTwo: PlaceLastTwo(s); break;
        }
    }
    return stop;
}

void BBMgr_VRXTable::WalkUserArea(int s) {
    const u32 n = m_dev_blocks;
    const u32 countBelow = m_config.count_below_rba ? m_usRBAStart : m_usBBTBlock;
    BadBlkInfo& info = m_stBadBlkInfo[s];
    BadBlkTable* list = m_bad_list[s];
    const u32 listed = m_bad_listed[s];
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
}

// From the reserved area's top down, never handing out its first block. A socket whose
// list still holds an entry without a replacement would keep its bad block with image data
// in it: it fails.
bool BBMgr_VRXTable::WalkCounted(int s) {
    BadBlkInfo& info = m_stBadBlkInfo[s];
    BadBlkTable* list = m_bad_list[s];
    const u32 listed = m_bad_listed[s];
    const u32 upTo = m_config.walk == kWalkUpToTable ? m_usBBTBlock : m_usRBAStart;
    const s64 bottom = m_usRBAStart;
    const s64 top = static_cast<s64>(m_usRBAStart) + m_usRBANum - 1;
    for (u32 k = 0; k < listed; ++k) list[k].replacement = 0;
    u32 count = 0;
    s64 j = top;
    for (u32 k = 0; k < listed && j > bottom; ++k) {
        if (list[k].block > upTo) continue;
        while (j > bottom && Listed(s, static_cast<u32>(j))) {
            --j;
            ++count;
        }
        if (j <= bottom) break;
        list[k].replacement = static_cast<u32>(j);
        DebugPrint("DUT%d: bad block %d replaced by %d\n", s, static_cast<int>(list[k].block), static_cast<int>(j));
        --j;
        ++count;
    }
    info.dwBadBlkCnt = count;
    info.dwReDirectBlkIdx = static_cast<u32>(j);

    bool unserved = false;
    for (u32 k = 0; k < listed; ++k) unserved = unserved || (list[k].block <= upTo && list[k].replacement == 0);
    if (!unserved) return false;
    int allowed = 0;
    for (s64 b = bottom + 1; b <= top; ++b) allowed += Listed(s, static_cast<u32>(b)) ? 0 : 1;
    char text[100];
    std::snprintf(text, sizeof text, kTooMany, static_cast<int>(listed), MAX_SOCKET_NUM - s, allowed);
    m_flashapi_p->EvtLogPost(text);
    return m_flashapi_p->MisCompare(AlgorithmTypes::DEV_OP_READ, static_cast<u8>(1u << s), 0, 1) == 0;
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

void BBMgr_VRXTable::TableAreaReport(int s, int copy) {
    char text[100];
    std::snprintf(text, sizeof text, kTableArea, copy, MAX_SOCKET_NUM - s);
    m_flashapi_p->EvtLogPost(text);
    m_flashapi_p->MisCompare(AlgorithmTypes::DEV_OP_READ, static_cast<u8>(1u << s), 0, 1);
}

void BBMgr_VRXTable::PlaceSearch(int s) {
    u32* map = dwBlockMap[s];
    u32 table = m_usBBTBlock;
    while (table + 1 < m_dev_blocks && Listed(s, table)) ++table;
    u32 dup = m_usRBAStart - 1;
    while (dup > 0 && Listed(s, dup)) {
        --dup;
        if (dup <= table) TableAreaReport(s, 2);
    }
    map[m_usBBTBlock] = table;
    map[m_usBBTDupBlock] = dup;
    DebugPrint("DUT%d: table on block %d, duplicate on block %d\n", s, static_cast<int>(table), static_cast<int>(dup));
}

void BBMgr_VRXTable::PlaceLastTwo(int s) {
    u32* map = dwBlockMap[s];
    const u32 blocks[2] = {m_usBBTBlock, m_usBBTDupBlock};
    for (int copy = 0; copy < 2; ++copy) {
        map[blocks[copy]] = blocks[copy];
        // The table stays there all the same.
        if (Listed(s, blocks[copy])) TableAreaReport(s, copy + 1);
    }
    DebugPrint("DUT%d: table on block %d, duplicate on block %d\n", s, static_cast<int>(blocks[0]),
               static_cast<int>(blocks[1]));
}

void BBMgr_VRXTable::DumpPage(int s, const u8* p, u32 n, const char* what) {
    DebugPrint("DUT%d %s:\n", s, what);
    char line[16 * 3 + 2];
    for (u32 at = 0; at < n; at += 16) {
        line[0] = '\0';
        u32 len = 0;
        for (u32 i = at; i < n && i < at + 16; ++i) len += static_cast<u32>(std::snprintf(line + len, sizeof line - len, "%02X ", p[i]));
        DebugPrint("%s\n", line);
    }
}

void BBMgr_VRXTable::Table16Bit(int s, u8* page) {
    const BadBlkTable* list = m_bad_list[s];
    std::memset(page, 0xFF, m_page_buf_bytes);
    page[0] = static_cast<u8>(m_config.signature >> 8);
    page[1] = static_cast<u8>(m_config.signature);
    Put16Le(page + 2, m_stBadBlkInfo[s].dwBadBlkCnt);
    // One four-byte slot per listed block; those of the table blocks stay FFh.
    u32 pair = 0;
    for (u32 k = 0; k < m_bad_listed[s]; ++k) {
        if (list[k].block >= m_usBBTBlock) continue;
        u8* slot = page + kHeader16Bytes + kPair16Bytes * pair++;
        Put16Le(slot, list[k].block);
        Put16Le(slot + 2, list[k].replacement);
    }
    PageCode(page);
    DumpPage(s, page, kDumpBytes < m_mainarea_sz_bytes ? kDumpBytes : m_mainarea_sz_bytes, "table");
    const u32 spareBytes = m_page_sz_bytes - m_mainarea_sz_bytes;
    DumpPage(s, page + m_mainarea_sz_bytes, spareBytes < kSpare16Bytes ? spareBytes : kSpare16Bytes, "spare");
}

void BBMgr_VRXTable::BMPBufferGenerate() {
    const bool little = m_config.layout == kPageRs528;
    // Pairs of the entries the walk may replace; the rest of the list gets zero pairs.
    const u32 pairBelow = m_config.walk == kWalkUserArea ? m_usRBAStart : m_usBBTBlock;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        u8* page = m_pBBTPage[s];
        if (m_config.layout == kPage16Bit) {
            Table16Bit(s, page);
            continue;
        }
        const BadBlkInfo& info = m_stBadBlkInfo[s];
        const BadBlkTable* list = m_bad_list[s];
        const u32 listed = m_bad_listed[s];
        // Header, then one pair per listed block: those below the limit in list order, zero
        // pairs for the rest.
        u8 content[kHeaderBytes];
        Put32(content, info.dwSignature, little);
        Put32(content + 4, info.dwBadBlkCnt, little);
        Put32(content + 8, info.dwReDirectBlkIdx, little);
        std::memset(page, 0, m_page_buf_bytes);
        // Content byte c lies at page byte c (main area) or in the data bytes of its sector.
        auto at = [&](u32 c) { return little ? (c / kSectorBytes) * kSectorWithSpare + c % kSectorBytes : c; };
        for (u32 c = 0; c < kHeaderBytes; ++c) page[at(c)] = content[c];
        u32 pair = 0;
        for (u32 k = 0; k < listed; ++k) {
            if (list[k].block >= pairBelow) continue;
            u8 bytes[kPairBytes];
            Put32(bytes, list[k].block, little);
            Put32(bytes + 4, list[k].replacement, little);
            for (u32 c = 0; c < kPairBytes; ++c) page[at(kHeaderBytes + kPairBytes * pair + c)] = bytes[c];
            ++pair;
        }
        PageCode(page);
        if (m_config.layout == kPageBch4Gf13)
            DumpPage(s, page, kDumpBytes < m_mainarea_sz_bytes ? kDumpBytes : m_mainarea_sz_bytes, "table");
    }
}
