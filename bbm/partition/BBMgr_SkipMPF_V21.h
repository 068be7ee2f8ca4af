// "Skip with Partition V21 style": the page-partition scheme with a special range of blocks
// ("NXD: Special Range Start Block" .. "NXD: Special Range End Block", an even number) whose
// logical blocks are placed two at a time on pairs of neighbouring good blocks.
#pragma once
#include "bbm/partition/BBMgr_PartitionEngine.h"

class BBMgr_SkipMPF_V21 : public BBMgr_PartitionEngine<BBMgr_Skip> {
public:
    BBMgr_SkipMPF_V21(BBM_SCHEME_CTOR_PARAMS);
    ~BBMgr_SkipMPF_V21() override;

    u32 m_special_range_start = 509;
    u32 m_special_range_end = 3708;

protected:
    void InitializeStep(InitStep step, u32 index) override;
    // Only a partition that holds the whole range places it in pairs.
    bool PairedRange(u32 i, u32& first, u32& last) const override;
};
