#include "bbm/BBMgr_Skip.h"

static const char* const kFile = "BBMgr_Skip";

BBM_REGISTER_SCHEME(0x1, "Skip Bad Blocks", BBMgr_Skip);

BBMgr_Skip::~BBMgr_Skip() { DebugPrint("BBMgr_Skip: dtor\n"); }

void BBMgr_Skip::BlockNumTranslate(u32 logical, u32 phys[4]) { BlockNumTranslate(logical, phys, 0); }

void BBMgr_Skip::BlockNumTranslate(u32 logical, u32 phys[4], u32 start) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        phys[s] = SkipTranslateDut(s, logical, start);
        if (phys[s] >= m_dev_blocks) ErrorRaise(40, __LINE__, kFile, nullptr);
    }
}

u32 BBMgr_Skip::NumBlocksProgGet() {
    const u32 room = m_dev_blocks - m_blk_bad_max;
    return m_img_blocks < room ? m_img_blocks : room;
}

u32 BBMgr_Skip::NumBlocksReadGet() { return NumBlocksProgGet(); }
