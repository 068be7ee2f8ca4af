// "Multiple Parition Skip for MLC": the 16-partition scheme with the shortage line on
// "DUT", any page size, 64 mark entries, and pages of all FFh left out while programming.
#pragma once
#include "bbm/partition/BBMgr_PartitionEngine.h"

class BBMgr_SkipMPF_MLC : public BBMgr_PartitionEngine<BBMgr_Qualcomm> {
public:
    BBMgr_SkipMPF_MLC(BBM_SCHEME_CTOR_PARAMS);
    ~BBMgr_SkipMPF_MLC() override;
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
};
