// "Marvell Multiple Partition style": the 16-partition scheme on "MMP Partition N ..."
// settings with fixed marks at spare byte 0 and spare byte 90 (word 45 on a 16-bit bus).
#pragma once
#include "bbm/partition/BBMgr_PartitionEngine.h"

class MarvellMPF : public BBMgr_PartitionEngine<BBMgr_Qualcomm> {
public:
    MarvellMPF(BBM_SCHEME_CTOR_PARAMS);
    ~MarvellMPF() override;
};
