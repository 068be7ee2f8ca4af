// "Skip Bad Blocks": each socket's image blocks go to its good blocks in order, skipping
// the listed bad blocks. Base of the skip family and of BBMgr_Qualcomm.
#pragma once
#include "bbm/BadBlockMgr.h"
#include "bbm/BBSchemeGlue.h"

class BBMgr_Skip : public BadBlockMgr {
public:
    using BadBlockMgr::BadBlockMgr;
    // The skip translation from block 0.
    void BlockNumTranslate(u32 logical, u32 phys[4]) override;
    // The image blocks that fit beside the most bad blocks a device may have.
    u32 NumBlocksProgGet() override;
    u32 NumBlocksReadGet() override;
    ~BBMgr_Skip() override;
    // The skip translation from start; a result past the device raises 40 on any socket,
    // active or not. Subclasses and composite schemes call it with their own start.
    virtual void BlockNumTranslate(u32 logical, u32 phys[4], u32 start);
};
