// "None": every logical block is the device block of the same number; no bad-block rule.
#pragma once
#include "bbm/BadBlockMgr.h"
#include "bbm/BBSchemeGlue.h"

class BBMgr_None : public BadBlockMgr {
public:
    // "Bad Block Marker Offset" 1 moves the mark to word 48 (2048-word pages only).
    BBMgr_None(BBM_SCHEME_CTOR_PARAMS);
    void BlockNumTranslate(u32 logical, u32 phys[4]) override;
    u32 NumBlocksProgGet() override;
    u32 NumBlocksReadGet() override;
    bool BadBlocksReadNotify() override;
    ~BBMgr_None() override;
};
