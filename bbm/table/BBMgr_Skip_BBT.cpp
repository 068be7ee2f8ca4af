#include "bbm/table/BBMgr_Skip_BBT.h"

#include <cstring>

#include "bbm/table/SkipTablePages.h"

BBM_REGISTER_SCHEME(0xf7, "Skip BBT", BBMgr_Skip_BBT);

namespace {
constexpr bbm::SchemeFileNameText kFile = bbm::SchemeFileName(__FILE__);
// The page buffer's room beyond a page.
const u32 kPageSlack = 100;
}  // namespace

BBMgr_Skip_BBT::~BBMgr_Skip_BBT() {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        bbm::HostBufferFree(m_flashapi_p, m_BlockMap_p[s]);
        bbm::HostBufferFree(m_flashapi_p, m_TablePage_p[s]);
    }
}

void BBMgr_Skip_BBT::Initialize() {
    BBMgr_Skip::Initialize();
    m_NumTableEntries = m_dev_blocks - m_blk_bad_max;
    u32 end = m_dev_blocks;
    m_flashapi_p->SFValueGet("Special partition end block", &end);
    m_wSpecialEndBlock = static_cast<u16>(end);
    for (u32 b = m_wSpecialEndBlock; b < m_dev_blocks; ++b) m_flashapi_p->SectorSelectSet(1, b, 0);
    m_flashapi_p->SectorSelectSet(1, 0, 1);
    m_flashapi_p->SectorSelectApply();
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (m_BlockMap_p[s] == nullptr)
            m_BlockMap_p[s] = reinterpret_cast<u16*>(
                bbm::HostBufferFilled(m_flashapi_p, 2 * m_NumTableEntries + 2, 0xFF, __LINE__, kFile.text));
        if (m_TablePage_p[s] == nullptr)
            m_TablePage_p[s] = bbm::HostBufferFilled(m_flashapi_p, m_page_sz_bytes + kPageSlack, 0xFF, __LINE__, kFile.text);
    }
}

u32 BBMgr_Skip_BBT::NumBlocksProgGet() { return m_img_blocks < m_NumTableEntries ? m_img_blocks : m_NumTableEntries; }

u32 BBMgr_Skip_BBT::NumBlocksReadGet() { return NumBlocksProgGet(); }

bool BBMgr_Skip_BBT::BadBlocksReadNotify() {
    const bool stop = BadBlockMgr::BadBlocksReadNotify();
    for (u32 i = 0; i < m_NumTableEntries; ++i) {
        u32 phys[4];
        BBMgr_Skip::BlockNumTranslate(i, phys, 0);
        for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
            u8* e = reinterpret_cast<u8*>(m_BlockMap_p[s] + i);
            e[0] = static_cast<u8>(phys[s] >> 8);
            e[1] = static_cast<u8>(phys[s]);
        }
    }
    return stop;
}

// Page p holds entries p * P .. p * P + P - 1 of those below N - n, where P entries fill a
// main area and n is the socket's listed count: the last n logical blocks get none.
void BBMgr_Skip_BBT::BuildTablePage(int s, u32 page) {
    u8* buf = m_TablePage_p[s];
    std::memset(buf, 0xFF, m_page_sz_bytes + kPageSlack);
    const u64 per_page = m_mainarea_sz_bytes / 2;
    const u64 listed = m_bad_listed[s] < m_NumTableEntries ? m_bad_listed[s] : m_NumTableEntries;
    const u64 end = m_NumTableEntries - listed;
    const u64 first = per_page * page;
    if (first >= end) return;
    const u64 n = end - first < per_page ? end - first : per_page;
    std::memcpy(buf, m_BlockMap_p[s] + first, static_cast<size_t>(2 * n));
}

void BBMgr_Skip_BBT::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
    BadBlockMgr::PageDataGet(blk, page, mode, data, window);
    if (blk != 0) return;
    mode = DATA_MODE_SET;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        BuildTablePage(s, page);
        data[s] = m_TablePage_p[s];
    }
}
