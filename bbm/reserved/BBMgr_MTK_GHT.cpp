#include "bbm/reserved/BBMgr_MTK_GHT.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "bbm/codes/TableChunkCodes.h"

namespace {

constexpr bbm::SchemeFileNameText kFile = bbm::SchemeFileName(__FILE__);
const char* const kTableSize = "Bad Block Table Size";
const char* const kMaskSize = "Bit Mask Table Size";

const u32 kNextFreeAt = 12;
const u32 kMaskPage = 3;
const u32 kListPage = 4;
const u32 kCodeMainBytes = 2048;
const u32 kChunkBytes = 256;

}  // namespace

BBMgr_MTK_GHT::~BBMgr_MTK_GHT() {
    BuffersFree();
    DebugPrint("BBMgr_MTK_GHT: dtor\n");
}

void BBMgr_MTK_GHT::BuffersFree() {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s)
        for (u8** p : {&m_pBBTList[s], &m_pBitMask[s], &m_pPageBuf[s]}) {
            if (*p != nullptr) m_flashapi_p->MemFree(*p);
            *p = nullptr;
        }
}

void BBMgr_MTK_GHT::Initialize() {
    u32 t = 0, k = 0;
    SFValueGetPrivate(kTableSize, &t, __LINE__, kFile.text);
    SFValueGetPrivate(kMaskSize, &k, __LINE__, kFile.text);
    DebugPrint("%s = %d\n", kTableSize, static_cast<int>(t));
    DebugPrint("%s = %d\n", kMaskSize, static_cast<int>(k));
    m_usBBTSize = t;
    m_usBitMaskSize = k;
    if (static_cast<u64>(t) + 2 > m_dev_blocks) ErrorRaise(553, __LINE__, kFile.text, "RBA area exceeds device size.");
    m_usRBANum = t + 2;
    m_usRBAStart = m_dev_blocks - t - 2;
    m_usUBAStart = 0;
    m_blk_bad_max = t;
    BadBlockMgr::Initialize();
    m_PageBytes = m_page_sz_bytes;

    BuffersFree();
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        m_pBBTList[s] = static_cast<u8*>(m_flashapi_p->MemAlloc(std::max(t, 1u)));
        m_pBitMask[s] = static_cast<u8*>(m_flashapi_p->MemAlloc(std::max(k, 1u)));
        m_pPageBuf[s] = static_cast<u8*>(m_flashapi_p->MemAlloc(m_PageBytes));
        if (m_pBBTList[s] == nullptr || m_pBitMask[s] == nullptr || m_pPageBuf[s] == nullptr)
            ErrorRaise(553, __LINE__, kFile.text, "No Enough memory allocated\n");
        std::memset(m_pBBTList[s], 0xFF, std::max(t, 1u));
        std::memset(m_pBitMask[s], 0xFF, std::max(k, 1u));
        std::memset(m_pPageBuf[s], 0xFF, m_PageBytes);
        m_Valid[s] = false;
    }

    const u32 d = m_dev_blocks;
    if (m_img_blocks > d) ErrorRaise(553, __LINE__, kFile.text, "Image blks exceed device blks");
    if (m_usUBAStart >= d) ErrorRaise(553, __LINE__, kFile.text, "UBA area exceeds device size.");
    if (m_usRBAStart + m_usRBANum > d) ErrorRaise(553, __LINE__, kFile.text, "RBA area exceeds device size.");
    if (m_usRBAStart + m_usRBANum != d) ErrorRaise(553, __LINE__, kFile.text, "RBA area is not at the end of the device");
    if (m_usUBAStart >= m_usRBAStart && m_usUBAStart <= m_usRBAStart + m_usRBANum)
        ErrorRaise(553, __LINE__, kFile.text, "UBA start block is in RBA area.");
    // The table blocks take the image's last two blocks, and only image blocks have data.
    if (m_img_blocks < d) ErrorRaise(553, __LINE__, kFile.text, "Image blks must equal device blks");
    // One mask bit per user block, within one page.
    if (k < (m_usRBAStart + 7) / 8 || k > m_PageBytes) ErrorRaise(553, __LINE__, kFile.text, "Bit Mask Table Size out of range");

    m_EffectiveBlocks = m_img_blocks - m_usUBAStart - m_usRBANum;

    for (u32 b = m_usRBAStart; b + 2 < d; ++b) m_flashapi_p->SectorSelectSet(1, b, 0);
    m_flashapi_p->SectorSelectSet(1, d - 2, 1);
    m_flashapi_p->SectorSelectSet(1, d - 1, 1);
    m_flashapi_p->SectorSelectApply();
}

u32 BBMgr_MTK_GHT::NumWordsProgPerPageGet(u32 blk, u32 /*page*/) {
    return m_spare_prog != 0 || blk >= m_EffectiveBlocks ? m_main_words + m_spare_words : m_main_words;
}

u32 BBMgr_MTK_GHT::NumWordsReadPerPageGet(u32 /*blk*/, u32 /*page*/) {
    return m_spare_prog == 1 ? m_main_words + m_spare_words : m_main_words;
}

bool BBMgr_MTK_GHT::Listed(int s, u32 blk) const {
    for (u32 i = 0; i < m_bad_listed[s]; ++i)
        if (m_bad_list[s][i].block == blk) return true;
    return false;
}

bool BBMgr_MTK_GHT::SocketFail(int s, const char* format) {
    m_Valid[s] = false;
    char text[100];
    std::snprintf(text, sizeof text, format, static_cast<int>(m_bad_listed[s]), s + 1);
    m_flashapi_p->EvtLogPost(text);
    return m_flashapi_p->MisCompare(AlgorithmTypes::DEV_OP_READ, static_cast<u8>(1u << s), 0, 1) == 0;
}

bool BBMgr_MTK_GHT::BadBlocksReadNotify() {
    if (BadBlockMgr::BadBlocksReadNotify()) return true;
    return CalculateReplacementBlks();
}

bool BBMgr_MTK_GHT::CalculateReplacementBlks() {
    bool stop = false;
    const u32 d = m_dev_blocks;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        const u32 n = m_bad_listed[s];
        m_Valid[s] = false;
        m_TableBlock[s][0] = d - 1;
        m_TableBlock[s][1] = d - 2;
        if (n > m_blk_bad_max) {
            stop = SocketFail(s, "Reserved block array too small, need:%d blocks on DUT%d \n") || stop;
            continue;
        }
        std::memset(m_pBitMask[s], 0xFF, m_usBitMaskSize);
        // The two highest good blocks; n <= T leaves at least two good blocks in the area.
        u32 b = d;
        for (u32& table : m_TableBlock[s]) {
            do --b;
            while (b > 0 && Listed(s, b));
            table = b;
        }
        u32 next = m_usRBAStart;
        u32 user = 0;
        for (u32 i = 0; i < n; ++i) {
            BadBlkTable& e = m_bad_list[s][i];
            if (e.block >= m_usRBAStart) {
                e.replacement = e.block;
                continue;
            }
            while (Listed(s, next)) ++next;
            m_pBitMask[s][e.block / 8] = static_cast<u8>(m_pBitMask[s][e.block / 8] & ~(1u << (e.block % 8)));
            e.replacement = next++;
            ++user;
        }
        m_NextFree[s] = next;
        // Replacements must stay below the table blocks, and the list buffer holds two
        // bytes per replaced block.
        if (next - 1 >= m_TableBlock[s][1] || 2 * user > m_usBBTSize) {
            stop = SocketFail(s, "Bad block Table overflow : %d bad blocks on DUT%d \n") || stop;
            continue;
        }
        std::memset(m_pBBTList[s], 0xFF, m_usBBTSize);
        u8* out = m_pBBTList[s];
        for (u32 i = 0; i < n; ++i) {
            const u32 blk = m_bad_list[s][i].block;
            if (blk >= m_usRBAStart) continue;
            *out++ = static_cast<u8>(blk);
            *out++ = static_cast<u8>(blk >> 8);
        }
        m_Valid[s] = true;
    }
    return stop;
}

void BBMgr_MTK_GHT::BlockNumTranslate(u32 logical, u32 phys[4]) {
    const u32 d = m_dev_blocks;
    // Block D has no translation either.
    if (logical >= d) ErrorRaise(40, __LINE__, kFile.text, nullptr);
    if (logical >= m_EffectiveBlocks) {
        for (int s = 0; s < MAX_SOCKET_NUM; ++s)
            phys[s] = logical == d - 1 ? m_TableBlock[s][0] : logical == d - 2 ? m_TableBlock[s][1] : logical;
        return;
    }
    u32 b = logical + m_usUBAStart;
    if (m_usUBAStart <= m_usRBAStart && m_usRBAStart <= b) b += m_usRBANum;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (b >= d) ErrorRaise(553, __LINE__, kFile.text, "effective block number exceeds device size");
        phys[s] = b;
        for (u32 i = 0; m_Valid[s] && i < m_bad_listed[s]; ++i)
            if (m_bad_list[s][i].block == b) {
                phys[s] = m_bad_list[s][i].replacement;
                break;
            }
    }
}

u32 BBMgr_MTK_GHT::ListPages() const {
    const u32 half = m_mainarea_sz_bytes / 2;
    return half == 0 ? 0 : (m_usBBTSize + half - 1) / half;
}

void BBMgr_MTK_GHT::UpdateECCLargeBlk(u8* main, u8* spare) {
    // Only chunks within the main area, and code bytes within the spare area.
    for (u32 j = 0; j < kCodeMainBytes / kChunkBytes && kChunkBytes * (j + 1) <= m_mainarea_sz_bytes; ++j) {
        const u32 at = 16 * (j / 2) + 8 + 4 * (j % 2);
        if (at + 4 > m_spare_sz_bytes) break;
        u16 odd = 0, even = 0;
        ChunkParity256(main + kChunkBytes * j, &odd, &even);
        spare[at] = static_cast<u8>(odd);
        spare[at + 1] = static_cast<u8>(odd >> 8);
        spare[at + 2] = static_cast<u8>(even);
        spare[at + 3] = static_cast<u8>(even >> 8);
    }
}

void BBMgr_MTK_GHT::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
    const u32 d = m_dev_blocks;
    if (blk >= d || page >= m_pages_per_blk) ErrorRaise(40, __LINE__, kFile.text, nullptr);
    mode = DATA_MODE_GANG;
    BadBlockMgr::PageDataGet(blk, page, mode, data, window);
    if (blk + 2 < d) return;
    const bool list = page >= kListPage && page < kListPage + ListPages();
    if (page != 0 && page != kMaskPage && !list) return;
    mode = DATA_MODE_SET;
    const u8* image = data[0];
    const bool x16 = m_dev_word_size == 2;
    const u32 half = m_mainarea_sz_bytes / 2;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        u8* buf = m_pPageBuf[s];
        std::memcpy(buf, image, m_PageBytes);
        if (x16) BBMgr_SwapEndian(buf, m_PageBytes, nullptr, 16);
        if (page == 0) {
            buf[kNextFreeAt] = static_cast<u8>(m_NextFree[s]);
            buf[kNextFreeAt + 1] = static_cast<u8>(m_NextFree[s] >> 8);
        } else if (page == kMaskPage) {
            std::memcpy(buf, m_pBitMask[s], m_usBitMaskSize);
            DebugPrint("Make BitMaskTable : blk = %d, page = %d\n", static_cast<int>(blk), static_cast<int>(page));
        } else {
            const u32 from = (page - kListPage) * half;
            std::memcpy(buf, m_pBBTList[s] + from, std::min(half, m_usBBTSize - from));
            DebugPrint("Make BadBlkTable : blk = %d, page = %d\n", static_cast<int>(blk), static_cast<int>(page));
        }
        if (m_main_words > 512) UpdateECCLargeBlk(buf, buf + m_mainarea_sz_bytes);
        if (x16) BBMgr_SwapEndian(buf, m_PageBytes, nullptr, 16);
        data[s] = buf;
    }
}

BBM_REGISTER_SCHEME(0x94, "GHT NAND Training", BBMgr_MTK_GHT);
