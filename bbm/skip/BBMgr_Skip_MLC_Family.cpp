#include "bbm/skip/BBMgr_Skip_MLC_Family.h"

#include "bbm/BlankProgramPage.h"

BBMgr_Skip_MLC_Family::BBMgr_Skip_MLC_Family(const Config& config, BBM_SCHEME_CTOR_PARAMS)
    : BBMgr_Skip(BBM_SCHEME_CTOR_ARGS), m_config(config) {}

BBMgr_Skip_MLC_Family::~BBMgr_Skip_MLC_Family() { DebugPrint("%s: dtor\n", m_config.class_name); }

void BBMgr_Skip_MLC_Family::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
    BadBlockMgr::PageDataGet(blk, page, mode, data, window);
    mode = DATA_MODE_GANG;
    if (!Dropped(blk, page, data[0])) return;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = nullptr;
}

bool BBMgr_Skip_MLC_Family::Dropped(u32 blk, u32 page, const u8* data) const {
    if (blk == 0)
        for (const PageRange& r : m_config.block0_dropped)
            if (page >= r.first && page - r.first < r.count) return true;
    // The whole page decides, spare area included, whatever the bus width.
    return m_config.drop_blank_pages && BlankProgramPage(m_flashapi_p, blk, page, data, m_page_sz_bytes);
}
