// "Skip BBT": plain skipping from block 0, and block 0 of each socket carrying that socket's
// translation of the first N = device blocks - most bad blocks logical blocks as 16-bit
// big-endian entries, so a target finds every block without scanning marks. The image's own
// block 0 is not written; blocks from "Special partition end block" on are left out.
#pragma once
#include "bbm/BBMgr_Skip.h"

class BBMgr_Skip_BBT : public BBMgr_Skip {
public:
    using BBMgr_Skip::BBMgr_Skip;
    void Initialize() override;
    u32 NumBlocksProgGet() override;
    u32 NumBlocksReadGet() override;
    // Block 0: each socket's table page; all other blocks the image's.
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    // The base checks, then, whatever they answered, the four translation tables.
    bool BadBlocksReadNotify() override;
    ~BBMgr_Skip_BBT() override;

    u16 m_wSpecialEndBlock = 0;
    // Entry i = device block of logical block i, its bytes big-endian.
    u16* m_BlockMap_p[4] = {nullptr, nullptr, nullptr, nullptr};
    u8* m_TablePage_p[4] = {nullptr, nullptr, nullptr, nullptr};
    u32 m_NumTableEntries = 0;

private:
    void BuildTablePage(int s, u32 page);
};
