// "Block 0 Only": only logical block 0 is programmed (placed as "Skip Bad Blocks"); every
// other block is taken out of the host's program selection.
#pragma once
#include "bbm/BBMgr_Skip.h"

class BBMgr_Block0OnlyType : public BBMgr_Skip {
public:
    BBMgr_Block0OnlyType(BBM_SCHEME_CTOR_PARAMS);
    void Initialize() override;
    u32 NumBlocksProgGet() override;
    ~BBMgr_Block0OnlyType() override;
};
