#include "bbm/table/BBMgr_Skip_KiroOne.h"

#include <cstdio>
#include <cstring>

#include "bbm/codes/Crc32.h"
#include "bbm/table/SkipTablePages.h"

BBM_REGISTER_SCHEME(0x27, "Skip KiroOne", BBMgr_Skip_KiroOne);

namespace {

constexpr bbm::SchemeFileNameText kFile = bbm::SchemeFileName(__FILE__);
const u32 kTablePage = 15;
// Blocks below this one are the loader's; two of them may be bad.
const u32 kEarlyBlocks = 4;
const u32 kEarlyBadAllowed = 2;

void PutBE32(u8* p, u32 v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (24 - 8 * i));
}

}  // namespace

u32 BBMgr_Skip_KiroOne::crctab[256];

u32 EndianSwap(unsigned long v) {
    const u32 x = static_cast<u32>(v);
    return (x >> 24) | ((x >> 8) & 0xFF00u) | ((x << 8) & 0xFF0000u) | (x << 24);
}

u16 EndianSwap(unsigned short v) { return static_cast<u16>((v >> 8) | (v << 8)); }

BBMgr_Skip_KiroOne::~BBMgr_Skip_KiroOne() {
    DebugPrint("BBMgr_Skip_KiroOne: dtor\n");
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        m_BadBlkCount[s] = 0;
        bbm::HostBufferFree(m_flashapi_p, m_TablePage_p[s]);
        bbm::HostBufferFree(m_flashapi_p, m_BadBlkList_p[s]);
        bbm::HostBufferFree(m_flashapi_p, m_BadBlkHi_p[s]);
        bbm::HostBufferFree(m_flashapi_p, m_BadBlkLo_p[s]);
    }
}

void BBMgr_Skip_KiroOne::Initialize() {
    // Stored as words so that the page gets CE FA AD BA and AF DE FE CA.
    m_StartMarker = 0xCEFAADBAu;
    m_EndMarker = 0xAFDEFECAu;
    // The page carries one byte per bus word; on a 16-bit bus the algorithm reads twice as
    // many bytes, which the buffer holds too (erased).
    const u32 page_bytes = m_page_sz_bytes > m_main_words + m_spare_words ? m_page_sz_bytes : m_main_words + m_spare_words;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        m_BadBlkCount[s] = 0;
        if (m_TablePage_p[s] == nullptr) m_TablePage_p[s] = bbm::HostBufferFilled(m_flashapi_p, page_bytes, 0xFF, __LINE__, kFile.text);
        if (m_BadBlkList_p[s] == nullptr)
            m_BadBlkList_p[s] = reinterpret_cast<u32*>(bbm::HostBufferFilled(m_flashapi_p, m_dev_blocks * 2, 0xFF, __LINE__, kFile.text));
        if (m_BadBlkHi_p[s] == nullptr) m_BadBlkHi_p[s] = bbm::HostBufferFilled(m_flashapi_p, m_dev_blocks, 0xFF, __LINE__, kFile.text);
        if (m_BadBlkLo_p[s] == nullptr) m_BadBlkLo_p[s] = bbm::HostBufferFilled(m_flashapi_p, m_dev_blocks, 0xFF, __LINE__, kFile.text);
        std::memset(m_TablePage_p[s], 0xFF, page_bytes);
        std::memset(m_BadBlkList_p[s], 0xFF, m_dev_blocks * 2);
    }
    // Only the CRC's place follows it: the algorithm asked for the mark offset before.
    m_mark_offset = m_main_words == 2048 ? 0 : 5;
    BadBlockMgr::Initialize();
}

void BBMgr_Skip_KiroOne::BlockNumTranslate(u32 logical, u32 phys[4]) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        phys[s] = SkipTranslateDut(s, logical, 0);
        if (phys[s] >= m_dev_blocks) ErrorRaise(40, __LINE__, kFile.text, nullptr);
    }
}

u32 BBMgr_Skip_KiroOne::NumBlocksProgGet() {
    const u32 room = m_dev_blocks - m_blk_bad_max;
    return m_img_blocks < room ? m_img_blocks : room;
}

u32 BBMgr_Skip_KiroOne::NumBlocksReadGet() { return NumBlocksProgGet(); }

bool BBMgr_Skip_KiroOne::BadBlocksReadNotify() {
    const bool stop = BadBlockMgr::BadBlocksReadNotify();
    MapBlocks();
    return stop;
}

void BBMgr_Skip_KiroOne::MapBlocks() {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        // The list lives in m_dev_blocks * 2 bytes.
        const u32 room = m_dev_blocks / 2;
        u32 early = 0;
        for (u32 i = 0; i < m_bad_listed[s] && i < room; ++i) {
            const u32 b = m_bad_list[s][i].block;
            if (b < kEarlyBlocks && ++early > kEarlyBadAllowed) {
                char line[64];
                std::snprintf(line, sizeof line, "Too many early bad blocks on Skt%d", static_cast<int>(SocketNumChange(s + 1)));
                m_flashapi_p->EvtLogPost(line);
                m_flashapi_p->MisCompare(AlgorithmTypes::DEV_OP_READ, static_cast<u8>(1u << s), 0, 1);
            }
            m_BadBlkHi_p[s][i] = static_cast<u8>(b >> 8);
            m_BadBlkLo_p[s][i] = static_cast<u8>(b);
            m_BadBlkList_p[s][i] = m_BadBlkHi_p[s][i] * 256u + m_BadBlkLo_p[s][i];
        }
        m_BadBlkCount[s] = m_bad_listed[s] < room ? m_bad_listed[s] : room;
    }
}

void BBMgr_Skip_KiroOne::crc32_init() { ::crc32_init(crctab); }

u32 BBMgr_Skip_KiroOne::calc_crc(unsigned char* data, int len) {
    crc32_init();
    return ::calc_crc(data, len);
}

void BBMgr_Skip_KiroOne::BuildTablePage(int s) {
    u8* page = m_TablePage_p[s];
    const u32 words = (m_main_words + m_spare_words) / 4;
    std::memset(page, 0xFF, words * 4);
    // The list and its markers must leave the main area's last word and the CRC alone.
    u32 n = m_BadBlkCount[s];
    const u32 most = m_main_words >= 12 ? (m_main_words - 12) / 4 : 0;
    if (n > most) n = most;
    // The markers go out as the words read; the count and the list little-endian.
    PutBE32(page, m_StartMarker);
    bbm::PutLE32(page + 4, n);
    for (u32 i = 0; i < n; ++i) bbm::PutLE32(page + 8 + 4 * i, m_BadBlkList_p[s][i]);
    PutBE32(page + 8 + 4 * n, m_EndMarker);
    const u32 crc = calc_crc(page, static_cast<int>(m_main_words));
    bbm::PutLE32(page + m_main_words + (m_mark_offset == 0 ? 1 : 0), crc);
}

void BBMgr_Skip_KiroOne::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
    if (blk != 0 || page != kTablePage) {
        BadBlockMgr::PageDataGet(blk, page, mode, data, window);
        return;
    }
    mode = DATA_MODE_SET;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        BuildTablePage(s);
        data[s] = m_TablePage_p[s];
    }
}
