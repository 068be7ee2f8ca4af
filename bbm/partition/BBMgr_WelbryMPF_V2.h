// "Welbry Multiple Partition V2 style": the Welbry scheme with a valid page count for each
// of partitions 5 and up (of those used from partition 1 without a break): in a partition's
// last data block, the pages after that count are left erased. Reads see whole pages.
#pragma once
#include "bbm/partition/BBMgr_PartitionEngine.h"

class BBMgr_WelbryMPF_V2 : public BBMgr_PartitionEngine<BBMgr_Qualcomm> {
public:
    BBMgr_WelbryMPF_V2(BBM_SCHEME_CTOR_PARAMS);
    ~BBMgr_WelbryMPF_V2() override;
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;

    static const u32 kFirstCounted = 4;  // partition index of the first valid page count
    u32 m_part_valid_pages[16] = {};
    u32 m_part_used_count = 0;  // used partitions from partition 1 up to the first unused one

protected:
    // The valid page counts are read after the partitions, before the selection.
    void SelectDataBlocks() override;
};
