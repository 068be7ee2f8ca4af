// "Haldemiron R520 0.4": the v2.1 scheme with its first partition mapped one to one (a
// listed bad block there has no device block and gets no data), block 7 required good on
// every socket, and the 16-bit "BB Mark position" taken as the entry index.
#pragma once
#include "bbm/partition/BBMgr_PartitionEngine.h"

class BBMgr_QJ_R520_04 : public BBMgr_PartitionEngine<BBMgr_Qualcomm> {
public:
    BBMgr_QJ_R520_04(BBM_SCHEME_CTOR_PARAMS);
    ~BBMgr_QJ_R520_04() override;

protected:
    void MapPartition(int s, u32 i) override;
    void CheckPartition(int s, u32 i) override;
};
