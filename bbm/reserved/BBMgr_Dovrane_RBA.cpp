#include "bbm/reserved/BBMgr_Dovrane_RBA.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "LM_Phapi.h"
#include "bbm/codes/TableChunkCodes.h"

namespace {

constexpr bbm::SchemeFileNameText kFile = bbm::SchemeFileName(__FILE__);
const char* const kManufId = "Dov: Manufactory ID";
const char* const kDeviceId = "Dov: Device ID";
const char* const kReserved = "Dov: Number of Reserved blocks";
const char* const kNext = "Dov: Next Block of Reserved Area";
const char* const kSwapMode = "Dov: Data Swap Mode";
const char* const kMaxErrBits = "Max Error Bits Per Block";
const char* const kNoErrStart = "No Error Bits Area: Start Block";
const char* const kNoErrCount = "No Error Bits Area: Num Blocks";
const char* const kErrNoMemory = "No Enough memory allocated\n";

const u32 kListAt = 176;      // list entries in the table page
const u32 kReadEntries = 64;  // list positions the read-back examines
const u32 kChunkBytes = 512;
// Table-page ranges page 0 takes: {offset, bytes}.
const u32 kHeaderRanges[3][2] = {{68, 12}, {104, 8}, {132, 4}};

}  // namespace

BBMgrDovraneRBA::BBMgrDovraneRBA(BBM_SCHEME_CTOR_PARAMS)
    : BadBlockMgr(BBM_SCHEME_CTOR_ARGS), m_ReservedBlocks(blk_bad_max), m_NextReserved(dev_blocks) {}

BBMgrDovraneRBA::~BBMgrDovraneRBA() {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (m_ReplBlock_p[s] != nullptr) m_flashapi_p->MemFree(m_ReplBlock_p[s]);
        if (m_TablePage_p[s] != nullptr) m_flashapi_p->MemFree(m_TablePage_p[s]);
        if (m_OutPage_p[s] != nullptr) m_flashapi_p->MemFree(m_OutPage_p[s]);
        m_ReplBlock_p[s] = nullptr;
        m_TablePage_p[s] = nullptr;
        m_OutPage_p[s] = nullptr;
    }
    if (m_BadBlockInfo_p != nullptr) m_flashapi_p->MemFree(m_BadBlockInfo_p);
    m_BadBlockInfo_p = nullptr;
    DebugPrint("BBMgrDovraneRBA: dtor\n");
}

u32 BBMgrDovraneRBA::SettingRequired(const char* name) {
    u32 v = 0;
    if (!m_flashapi_p->SFValueGet(name, &v))
        ErrorRaise(553, __LINE__, kFile.text, (std::string("Missed Special Feature '") + name + "'").c_str());
    return v;
}

void BBMgrDovraneRBA::Initialize() {
    BadBlockMgr::Initialize();
    m_ManufID = SettingRequired(kManufId);
    m_DeviceID = SettingRequired(kDeviceId);
    m_ReservedBlocks = m_blk_bad_max;
    m_ReservedBlocks = SettingRequired(kReserved);
    if (m_ReservedBlocks > m_dev_blocks)
        ErrorRaise(553, __LINE__, kFile.text, (std::string("the value of '") + kReserved + "' is over range!").c_str());
    u32 v = m_dev_blocks;
    m_flashapi_p->SFValueGet(kNext, &v);
    m_NextReserved = v;
    v = 2;
    m_flashapi_p->SFValueGet(kSwapMode, &v);
    m_SwapMode = v;
    char text[100];
    if (m_flashapi_p->SFValueGet(kMaxErrBits, &v)) {
        m_MaxErrBits = static_cast<s32>(v);
        const int n = std::snprintf(text, sizeof text, "Only #%d error-bits allowed at maximum per block\n", m_MaxErrBits);
        MgrLogMsg(text, n);
    }
    if (m_flashapi_p->SFValueGet(kNoErrStart, &v)) m_NoErrStart = static_cast<s32>(v);
    if (m_flashapi_p->SFValueGet(kNoErrCount, &v)) {
        m_NoErrCount = static_cast<s32>(v);
        const int n = std::snprintf(text, sizeof text, "#%d Block(s) from #%d DO NOT allow error-bits\n", m_NoErrCount, m_NoErrStart);
        MgrLogMsg(text, n);
    }
    m_ListOffset = m_mainarea_sz_bytes == 512 ? 15360 : m_mainarea_sz_bytes == 2048 ? 130048 : 0;

    for (u32 b = m_dev_blocks - m_ReservedBlocks; b < m_dev_blocks; ++b) m_flashapi_p->SectorSelectSet(1, b, 0);
    m_flashapi_p->SectorSelectApply();

    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (m_ReplBlock_p[s] != nullptr) m_flashapi_p->MemFree(m_ReplBlock_p[s]);
        if (m_TablePage_p[s] != nullptr) m_flashapi_p->MemFree(m_TablePage_p[s]);
        // At least one entry, so R = 0 has a buffer.
        m_ReplBlock_p[s] = static_cast<u32*>(m_flashapi_p->MemAlloc(4 * std::max(m_ReservedBlocks, 1u)));
        if (m_ReplBlock_p[s] == nullptr) ErrorRaise(553, __LINE__, kFile.text, kErrNoMemory);
        m_TablePage_p[s] = static_cast<u8*>(m_flashapi_p->MemAlloc(m_page_sz_bytes));
        if (m_TablePage_p[s] == nullptr) ErrorRaise(553, __LINE__, kFile.text, kErrNoMemory);
        std::memset(m_TablePage_p[s], 0xFF, m_page_sz_bytes);
        OutPage(s);
        m_ReplValid[s] = 0;
        m_TableState[s] = -1;
    }
    if (m_BadBlockInfo_p == nullptr) m_BadBlockInfo_p = static_cast<u8*>(m_flashapi_p->MemAlloc(m_dev_blocks));
    if (m_BadBlockInfo_p == nullptr) ErrorRaise(32, __LINE__, kFile.text, "assert failed: m_BadBlockInfo_p");
    std::memset(m_BadBlockInfo_p, 0, m_dev_blocks);
}

u8* BBMgrDovraneRBA::OutPage(int s) {
    if (m_OutPage_p[s] == nullptr) m_OutPage_p[s] = static_cast<u8*>(m_flashapi_p->MemAlloc(m_page_sz_bytes));
    if (m_OutPage_p[s] == nullptr) ErrorRaise(553, __LINE__, kFile.text, kErrNoMemory);
    return m_OutPage_p[s];
}

u32 BBMgrDovraneRBA::NumBlocksProgGet() { return std::min(m_img_blocks, m_dev_blocks - m_ReservedBlocks); }

u32 BBMgrDovraneRBA::NumBlocksReadGet() { return NumBlocksProgGet(); }

u32 BBMgrDovraneRBA::ListPage() const {
    if (m_mainarea_sz_bytes == 512) return 30;
    if (m_mainarea_sz_bytes == 2048) return 63;
    return 0;
}

void BBMgrDovraneRBA::Put(u8* p, u32 v) const {
    const u8 b0 = static_cast<u8>(v), b1 = static_cast<u8>(v >> 8), b2 = static_cast<u8>(v >> 16),
             b3 = static_cast<u8>(v >> 24);
    const u8 mode2[4] = {b0, b1, b2, b3}, mode1[4] = {b2, b3, b0, b1}, other[4] = {b3, b2, b1, b0};
    std::memcpy(p, m_SwapMode == 2 ? mode2 : m_SwapMode == 1 ? mode1 : other, 4);
}

u32 BBMgrDovraneRBA::Get(const u8* p) const {
    const u32 b0 = p[0], b1 = p[1], b2 = p[2], b3 = p[3];
    if (m_SwapMode == 2) return b0 | b1 << 8 | b2 << 16 | b3 << 24;
    if (m_SwapMode == 1) return b2 | b3 << 8 | b0 << 16 | b1 << 24;
    return b3 | b2 << 8 | b1 << 16 | b0 << 24;
}

bool BBMgrDovraneRBA::Follow(int s, u32 logical, u32 steps, u32& phys) const {
    const u32 n = std::min(m_bad_listed[s], m_ReplValid[s]);
    phys = logical;
    for (u32 step = 0;; ++step) {
        u32 k = 0;
        while (k < n && m_bad_list[s][k].block != phys) ++k;
        if (k == n) return true;
        if (step == steps) return false;
        phys = m_ReplBlock_p[s][k];
    }
}

bool BBMgrDovraneRBA::SocketFails(int s, bool& stop) {
    const u32 n = m_bad_listed[s];
    // The list must also fit the table page and the list page's main area (the spare holds
    // the chunk's code, which would overwrite entries there).
    bool fails =
        n > m_ReservedBlocks || kListAt + 4 * n > m_page_sz_bytes || ListStart() + 4 * n > m_mainarea_sz_bytes;
    if (!fails) {
        const BadBlkTable* list = m_bad_list[s];
        for (u32 i = 0; i < n; ++i) {
            u32 below = 0;
            for (u32 j = 0; j < n; ++j) below += list[j].block <= list[i].block ? 1 : 0;
            m_ReplBlock_p[s][i] = m_NextReserved - below;
        }
        m_ReplValid[s] = n;
        // Every chain of a block the job programs must end.
        const u32 blocks = NumBlocksProgGet();
        u32 phys = 0;
        for (u32 i = 0; i < n && !fails; ++i)
            if (list[i].block < blocks) fails = !Follow(s, list[i].block, n, phys);
    }
    if (!fails) return false;
    m_ReplValid[s] = 0;
    char text[100];
    std::snprintf(text, sizeof text, "Found too many bad blocks: %d, on DUT%d, max allowed is %d \n", static_cast<int>(n),
                  MAX_SOCKET_NUM - s, static_cast<int>(m_ReservedBlocks));
    m_flashapi_p->EvtLogPost(text);
    if (m_flashapi_p->MisCompare(AlgorithmTypes::DEV_OP_READ, static_cast<u8>(1u << s), 0, 1) == 0) stop = true;
    return true;
}

void BBMgrDovraneRBA::TableBuild(int s) {
    u8* t = m_TablePage_p[s];
    std::memset(t, 0xFF, m_page_sz_bytes);
    const u32 blockWords = m_main_words * m_pages_per_blk;
    Put(t + 68, (m_ManufID & 0xFF) + 256 * (m_DeviceID & 0xFF));
    Put(t + 72, blockWords);
    Put(t + 76, m_dev_blocks * blockWords);
    Put(t + 104, m_blk_bad_max);
    Put(t + 108, m_ListOffset & 0x00FFFFFFu);
    Put(t + 132, m_mainarea_sz_bytes);
    for (u32 i = 0; i < m_ReplValid[s]; ++i) Put(t + kListAt + 4 * i, m_ReplBlock_p[s][i] + 65536 * m_bad_list[s][i].block);
}

bool BBMgrDovraneRBA::BadBlocksReadNotify() {
    if (BadBlockMgr::BadBlocksReadNotify()) return true;
    bool stop = false;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (SocketFails(s, stop)) {
            std::memset(m_TablePage_p[s], 0xFF, m_page_sz_bytes);
            continue;
        }
        TableBuild(s);
    }
    return stop;
}

void BBMgrDovraneRBA::BlockNumTranslate(u32 logical, u32 phys[4]) { BlockNumTranslate(logical, phys, 0); }

void BBMgrDovraneRBA::BlockNumTranslate(u32 logical, u32 phys[4], u32 /*start*/) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) Follow(s, logical, m_ReplValid[s], phys[s]);
    for (int s = 0; s < MAX_SOCKET_NUM; ++s)
        if (phys[s] >= m_dev_blocks) ErrorRaise(40, __LINE__, kFile.text, nullptr);
}

void BBMgrDovraneRBA::ChunkCode(u8* page, u32 offset, u32 spareAt) {
    u8 in[kChunkBytes];
    for (u32 i = 0; i < kChunkBytes; ++i) in[i] = page[offset + (i ^ 3)];
    u32 code = 0;
    u8 crc = 0;
    GenerateECCandCRC_512(in, &code, &crc);
    u8* spare = page + m_mainarea_sz_bytes + spareAt;
    spare[0] = 0x00;
    spare[1] = spare[2] = spare[3] = crc;
    for (u32 c = 0; c < 3; ++c)
        for (u32 k = 0; k < 4; ++k) spare[4 + 4 * c + k] = static_cast<u8>(code >> (8 * k));
}

void BBMgrDovraneRBA::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
    if (blk >= NumBlocksProgGet() || page >= m_pages_per_blk) ErrorRaise(40, __LINE__, kFile.text, nullptr);
    mode = DATA_MODE_GANG;
    BadBlockMgr::PageDataGet(blk, page, mode, data, window);
    const u32 listPage = ListPage();
    if (blk != 0 || listPage == 0 || (page != 0 && page != listPage)) return;
    mode = DATA_MODE_SET;
    const u8* image = data[0];
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        u8* out = OutPage(s);
        const u8* t = m_TablePage_p[s];
        std::memcpy(out, image, m_page_sz_bytes);
        u32 chunkAt = 0, spareAt = 0;
        if (page == 0) {
            for (const auto& r : kHeaderRanges) std::memcpy(out + r[0], t + r[0], r[1]);
        } else {
            chunkAt = ListStart();
            spareAt = chunkAt == 0 ? 0 : 32;
            std::memcpy(out + chunkAt, t + kListAt, 4 * m_ReplValid[s]);
        }
        ChunkCode(out, chunkAt, spareAt);
        data[s] = out;
    }
}

void BBMgrDovraneRBA::PageDataGetRead(u32 blk, u32 page, u8*& dst, ImagePageInfo& window) {
    BadBlockMgr::PageDataGetRead(blk, page, dst, window);
}

int BBMgrDovraneRBA::BB_InitialHandleBBMark() {
    for (s32& state : m_TableState) state = -1;
    std::memset(m_BadBlockInfo_p, 0, m_dev_blocks);
    return 1;
}

int BBMgrDovraneRBA::BB_TableQueryPage(int index, int& blk, int& page) {
    if (index != 0) return 0;
    blk = 0;
    if (ListPage() != 0) page = static_cast<int>(ListPage());
    return 1;
}

int BBMgrDovraneRBA::BB_TableAnalyzeResult(int index, u16** socketPages) {
    if (index != 0) return 0;
    const u16 active = ActiveDUTMaskGet();
    const u8 width = static_cast<u8>(m_bus_bits);
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (!(active & (1u << s))) continue;
        u8* t = m_TablePage_p[s];
        u8* read = OutPage(s);
        std::memset(t, 0xFF, m_page_sz_bytes);
        std::memset(read, 0xFF, m_page_sz_bytes);
        // The list went out unswapped (PageDataGet), so it is decoded in the device's byte
        // order; a pair swap here would lose every entry on a 16-bit bus.
        BBTable_Flexmemcpy(read, reinterpret_cast<u8*>(socketPages[s]), m_main_words + m_spare_words, width);
        // Entries whose bad-block half is FFFFh are empty; every position is examined.
        const u32 from = ListStart();
        u32 kept = 0;
        // A list may hold up to R entries: past 64 the rest would be lost to the next job.
        const u32 positions = std::max(kReadEntries, m_ReservedBlocks);
        for (u32 i = 0; i < positions && from + 4 * i + 4 <= m_mainarea_sz_bytes; ++i) {
            const u8* e = read + from + 4 * i;
            const u32 bad = Get(e) >> 16;
            if (bad == 0xFFFF || bad >= m_dev_blocks) continue;
            if (kListAt + 4 * kept + 4 <= m_page_sz_bytes) std::memcpy(t + kListAt + 4 * kept++, e, 4);
            m_BadBlockInfo_p[bad] = static_cast<u8>(m_BadBlockInfo_p[bad] | (1u << s));
        }
        m_TableState[s] = 0;
    }
    return 1;
}

bool BBMgrDovraneRBA::BB_GetBadBlockInfo(u8* perBlock) {
    if (perBlock == nullptr) return false;
    const u16 active = ActiveDUTMaskGet();
    for (int s = 0; s < MAX_SOCKET_NUM; ++s)
        if ((active & (1u << s)) && m_TableState[s] == -1) return false;
    std::memcpy(perBlock, m_BadBlockInfo_p, m_dev_blocks);
    return true;
}

u32 BBMgrDovraneRBA::ErrorBitsAllowedPerSector(int blk) {
    if (m_NoErrStart <= blk && static_cast<s64>(blk) < static_cast<s64>(m_NoErrStart) + m_NoErrCount) return 0;
    return ErrorBitsAllowedPerPage(blk);
}

u32 BBMgrDovraneRBA::TotallyErrorBitsAllowedInBlock(int /*blk*/) { return static_cast<u32>(m_MaxErrBits); }

BBM_REGISTER_SCHEME(0xde, "Dovrane RBA style", BBMgrDovraneRBA);
