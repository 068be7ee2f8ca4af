#include "bbm/skip/BBMgr_Skip_With_ReedSolomonECC.h"

BBM_REGISTER_SCHEME(0xf2, "Skip With ReedSolomonECC", BBMgr_Skip_With_ReedSolomonECC);

BBMgr_Skip_With_ReedSolomonECC::~BBMgr_Skip_With_ReedSolomonECC() { DebugPrint("BBMgr_Skip_With_ReedSolomonECC: dtor\n"); }

u32 BBMgr_Skip_With_ReedSolomonECC::NumBlocksProgGet() {
    const u32 n = BBMgr_Skip::NumBlocksProgGet() + 1;
    return n < m_dev_blocks ? n : m_dev_blocks;
}

// With max - 1 listed the last block lands at most on the device's last block; a socket
// with more fails and keeps max - 1, so its translation stays inside the device.
bool BBMgr_Skip_With_ReedSolomonECC::BadBlocksReadNotify() {
    return BadBlockRulesCheck(m_blk_bad_max > 0 ? m_blk_bad_max - 1 : 0, false);
}
