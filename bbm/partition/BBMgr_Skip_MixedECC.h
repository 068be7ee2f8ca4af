// "Skip with mixed ECC": the 16-partition scheme with the part's on-die ECC on in every
// socket from the first block of partition 2 on, one buffer for all sockets per page and
// the device's own marks only.
#pragma once
#include "bbm/partition/BBMgr_PartitionEngine.h"

class BBMgr_Skip_MixedECC : public BBMgr_PartitionEngine<BBMgr_Qualcomm> {
public:
    BBMgr_Skip_MixedECC(BBM_SCHEME_CTOR_PARAMS);
    ~BBMgr_Skip_MixedECC() override;

    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    u16 QueryExpOnChipECCState(int blk) override;
};
