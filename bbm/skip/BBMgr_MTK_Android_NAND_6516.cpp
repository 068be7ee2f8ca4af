#include "bbm/skip/BBMgr_MTK_Android_NAND_6516.h"

#include <cstdio>
#include <cstring>

#include "LM_Phapi.h"

static const char* const kFile = "BBMgr_MTK_Android_NAND_6516";

BBM_REGISTER_SCHEME(0xee, "MTK Android Nand Writer 6516", BBMgr_MTK6516);

const char BBMgr_MTK6516::MARK[] = "RE-MARK BAD BLOCK MECHANISM IS ENABLED!!";
static_assert(sizeof BBMgr_MTK6516::MARK == BBMgr_MTK6516::kMarkBytes);

BBMgr_MTK6516::~BBMgr_MTK6516() {
    for (auto& buf : m_page_buf) {
        if (buf != nullptr) m_flashapi_p->MemFree(buf);
        buf = nullptr;
    }
    if (m_fixed_pages != nullptr) m_flashapi_p->MemFree(m_fixed_pages);
    m_fixed_pages = nullptr;
    DebugPrint("BBMgr_MTK6516: dtor\n");
}

u8* BBMgr_MTK6516::PageAlloc(u32 pages) {
    auto* p = static_cast<u8*>(m_flashapi_p->MemAlloc(pages * m_page_sz_bytes));
    if (p == nullptr) ErrorRaise(553, __LINE__, kFile, "Not Enough Available Memory.");
    std::memset(p, 0, pages * m_page_sz_bytes);
    return p;
}

void BBMgr_MTK6516::Initialize() {
    BadBlockMgr::Initialize();
    u32 pos = 0;
    m_mark_pos = kDefaultMarkPos;
    if (m_flashapi_p->SFValueGet("BB: mark position", &pos)) m_mark_pos = pos == 0x0FFFFFFF ? kDefaultMarkPos : pos;
    // The marker byte must lie inside the text page.
    if (2 * (static_cast<u64>(m_mainarea_sz_bytes / 2) + m_mark_pos) >= m_page_sz_bytes)
        ErrorRaise(553, __LINE__, kFile, "Invalid setting for \"BB: mark position\"");
    for (auto& buf : m_page_buf)
        if (buf == nullptr) buf = PageAlloc(1);
    if (m_fixed_pages == nullptr) m_fixed_pages = PageAlloc(2);
    BuildFixedPages();

    m_remark_blk = NumBlocksProgGet() - 1;
    m_flashapi_p->SectorSelectSet(1, m_remark_blk, 1);
    m_flashapi_p->SectorSelectApply();
    DebugPrint("BBMgr_MTK6516::Initialize\n");
}

void BBMgr_MTK6516::BuildFixedPages() {
    u8* text = m_fixed_pages;
    std::memset(m_fixed_pages, 0xFF, 2 * m_page_sz_bytes);
    std::memcpy(text, MARK, kMarkBytes);
    text[2 * (m_mainarea_sz_bytes / 2 + m_mark_pos)] = 0x00;
    if (m_dev_word_size == 2) SwapBuff(text, kMarkBytes);
}

u32 BBMgr_MTK6516::NumBlocksProgGet() { return BBMgr_Skip::NumBlocksProgGet() + 1; }

void BBMgr_MTK6516::BlockNumTranslate(u32 logical, u32 phys[4], u32 start) {
    if (logical != m_remark_blk) {
        BBMgr_Skip::BlockNumTranslate(logical, phys, start);
        return;
    }
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = m_dev_blocks - 1;
}

u8* BBMgr_MTK6516::ListPage(int dut) {
    u8* buf = m_page_buf[dut];
    std::memset(buf, 0, m_page_sz_bytes);
    const u32 room = m_page_sz_bytes / 4;
    for (u32 i = 0; i < m_bad_listed[dut] && i < room; ++i) {
        const u32 b = m_bad_list[dut][i].block;
        for (u32 j = 0; j < 4; ++j) buf[4 * i + j] = static_cast<u8>(b >> (24 - 8 * j));
    }
    return buf;
}

void BBMgr_MTK6516::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
    // The re-mark block's pages are looked up like any other: they must lie in the image.
    BadBlockMgr::PageDataGet(blk, page, mode, data, window);
    if (blk != m_remark_blk) return;
    const u32 last = m_pages_per_blk - 1;
    if (page == last) {
        if (!m_bSetBBTable) return;  // no bad blocks read yet: the image's page
        mode = DATA_MODE_SET;
        for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = ListPage(s);
        return;
    }
    const bool text = page == 0 || page == 1 || page == m_pages_per_blk - 4 || page == m_pages_per_blk - 2;
    u8* own = text ? m_fixed_pages : m_fixed_pages + m_page_sz_bytes;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = own;
}

bool BBMgr_MTK6516::BadBlocksReadNotify() {
    m_bSetBBTable = 0;
    bool stop = BadBlockMgr::BadBlocksReadNotify();
    if (FailRemarkCollisions()) stop = true;
    DebugPrint("MARK = %s\n", MARK);
    m_bSetBBTable = 1;
    DebugPrint("m_bSetBBTable = %d\n", m_bSetBBTable);
    return stop;
}

// The last image block must stay below the re-mark block's place, or both would be
// programmed into it. Sockets with too many bad blocks have failed already.
bool BBMgr_MTK6516::FailRemarkCollisions() {
    if (m_remark_blk == 0) return false;
    bool stop = false;
    const u16 active = ActiveDUTMaskGet();
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (!(active & (1u << s)) || m_bad_found[s] > m_blk_bad_max) continue;
        if (SkipTranslateDut(s, m_remark_blk - 1, 0) < m_dev_blocks - 1) continue;
        char text[80];
        std::snprintf(text, sizeof text, "Re-mark block collides with the image on Skt%d", MAX_SOCKET_NUM - s);
        m_flashapi_p->EvtLogPost(text);
        if (m_flashapi_p->MisCompare(AlgorithmTypes::DEV_OP_READ, static_cast<u8>(1u << s), 0, 1) == 0) stop = true;
    }
    return stop;
}

void BBMgr_MTK6516::SwapBuff(u8* buf, u32 len) {
    if (len == 0) return;
    BBMgr_SwapEndian(buf, (len + 1) & ~1u, buf, 16);
}
