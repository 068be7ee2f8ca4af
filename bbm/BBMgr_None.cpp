#include "bbm/BBMgr_None.h"

static const char* const kFile = "BBMgr_None";

BBM_REGISTER_SCHEME(0x0, "None", BBMgr_None);

BBMgr_None::BBMgr_None(BBM_SCHEME_CTOR_PARAMS) : BadBlockMgr(BBM_SCHEME_CTOR_ARGS) {
    MarkOffsetSettingApply(48, __LINE__, kFile);
}

BBMgr_None::~BBMgr_None() { DebugPrint("BBMgr_None: dtor\n"); }

void BBMgr_None::BlockNumTranslate(u32 logical, u32 phys[4]) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = logical;
}

u32 BBMgr_None::NumBlocksProgGet() { return m_dev_blocks < m_img_blocks ? m_dev_blocks : m_img_blocks; }

u32 BBMgr_None::NumBlocksReadGet() { return m_img_blocks; }

// Any number and position of bad blocks is accepted.
bool BBMgr_None::BadBlocksReadNotify() { return false; }
