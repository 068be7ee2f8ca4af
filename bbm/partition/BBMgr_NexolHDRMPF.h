// "Nexol Multiple Partition style": the 16-partition scheme whose mark array accepts
// 512-, 2048- and 4096-byte pages only.
#pragma once
#include "bbm/partition/BBMgr_PartitionEngine.h"

class BBMgr_NexolHDRMPF : public BBMgr_PartitionEngine<BBMgr_Qualcomm> {
public:
    BBMgr_NexolHDRMPF(BBM_SCHEME_CTOR_PARAMS);
    ~BBMgr_NexolHDRMPF() override;
};
