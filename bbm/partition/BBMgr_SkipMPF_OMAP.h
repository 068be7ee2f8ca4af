// "Skip with Partition style" for OMAP boot: the page-partition scheme of 16 partitions
// whose first partition is filled with copies of image block 0, one per good block but its
// last (which stays deselected as the reserve). Only the reserves of partitions 2 and up
// are deselected otherwise; blocks outside the partitions keep the host's selection and get
// no data. No special marks.
#pragma once
#include "bbm/partition/BBMgr_PartitionEngine.h"

class BBMgr_SkipMPF_OMAP : public BBMgr_PartitionEngine<BBMgr_Skip> {
public:
    BBMgr_SkipMPF_OMAP(BBM_SCHEME_CTOR_PARAMS);
    ~BBMgr_SkipMPF_OMAP() override;
    // Blocks of partition 1 get the pages of image block 0.
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;

    u8* m_boot_buf = nullptr;  // host work space holding image block 0
    u32 m_boot_page_bytes = 0;

protected:
    void InitializeStep(InitStep step, u32 index) override;
    void SelectDataBlocks() override;
};
