// "BBM_Caprano": the 16-partition scheme widened to 256 partitions ("QMP Partition 1 Start"
// .. "QMP Partition 256 Length"), with one mark entry per spare byte on pages of 512, 2048
// or 4096 main bytes (other pages get no special marks).
#pragma once
#include "bbm/partition/BBMgr_PartitionEngine.h"

class BBMgr_Caprano : public BBMgr_PartitionEngine<BBMgr_Qualcomm> {
public:
    BBMgr_Caprano(BBM_SCHEME_CTOR_PARAMS);
    ~BBMgr_Caprano() override;
};
