// "Skip Bad Blocks within PrivateArea": "Skip Bad Blocks" over the whole device that
// programs at most the blocks of the private area ("Blocks of Private Area"). Large-page
// parts (64 spare words) only.
#pragma once
#include "bbm/BBMgr_Skip.h"

class BBMgr_Skip_PRA : public BBMgr_Skip {
public:
    using BBMgr_Skip::BBMgr_Skip;
    void Initialize() override;
    u32 NumBlocksProgGet() override;
    ~BBMgr_Skip_PRA() override;

    u32 m_pra_blocks = 33;
};
