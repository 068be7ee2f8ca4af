// "Infinion Multiple Partitions style": the 16-partition scheme on "IMP Partition N
// Start/End/Length", any page size, fixed special marks at spare bytes 0, 52 and 53 that
// the scan uses on pages of more than 512 words only.
#pragma once
#include "bbm/partition/BBMgr_PartitionEngine.h"

class BBMgr_InfinionMPF : public BBMgr_PartitionEngine<BBMgr_Qualcomm> {
public:
    BBMgr_InfinionMPF(BBM_SCHEME_CTOR_PARAMS);
    ~BBMgr_InfinionMPF() override;
};
