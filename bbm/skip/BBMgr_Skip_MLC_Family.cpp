#include "bbm/skip/BBMgr_Skip_MLC_Family.h"

namespace {
const u32 kOpProgram = 3;  // host operation word 0 of a program
}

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
    if (!m_config.drop_blank_pages || !ProgramOperation()) return false;
    // The first main + spare bytes decide, whatever the bus width.
    const u32 n = m_main_words + m_spare_words;
    for (u32 i = 0; i < n; ++i)
        if (data[i] != 0xFF) return false;
    DebugPrint("Page Skip on Blk = %d, Page = %d\n", static_cast<int>(blk), static_cast<int>(page));
    return true;
}

bool BBMgr_Skip_MLC_Family::ProgramOperation() const {
    const u32* op = m_flashapi_p->OpInfoGet();
    return op != nullptr && op[0] == kOpProgram;
}
