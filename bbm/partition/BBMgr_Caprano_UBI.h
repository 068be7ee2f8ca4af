// "BBM_Caprano_UBI": the 256-partition scheme in which a partition starting at or above
// "MTD1 Start block" may run short of good blocks on a socket without failing it: its
// logical blocks that find no good block inside the partition are not programmed there.
// No logical block is ever mapped past its partition's end.
#pragma once
#include "bbm/partition/BBMgr_PartitionEngine.h"

class BBMgr_Caprano_UBI : public BBMgr_PartitionEngine<BBMgr_Qualcomm> {
public:
    BBMgr_Caprano_UBI(BBM_SCHEME_CTOR_PARAMS);
    ~BBMgr_Caprano_UBI() override;
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;

    // Without the setting every partition gets the shortage check.
    u32 m_MTD1_StartBLK = 0xFFFFFFFFu;
    u32 m_MTD2_StartBLK = 0xFFFFFFFFu;
    u32 m_MTD3_StartBLK = 0xFFFFFFFFu;
    u32 m_MTD4_StartBLK = 0xFFFFFFFFu;

protected:
    void InitializeStep(InitStep step, u32 index) override;
    void GapDeselected(u32 i) override;
    void CheckPartition(int s, u32 i) override;
    void BlockUnplaced(int s, u32 logical, u32 candidate) override;
};
