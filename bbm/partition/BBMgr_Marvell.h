// "Marvell File System": the 16-partition scheme with the shortage line on "DUT", any page
// size, and fixed special marks at spare positions 0 and 5.
#pragma once
#include "bbm/partition/BBMgr_PartitionEngine.h"

class BBMgr_Marvell : public BBMgr_PartitionEngine<BBMgr_Qualcomm> {
public:
    BBMgr_Marvell(BBM_SCHEME_CTOR_PARAMS);
    ~BBMgr_Marvell() override;
};
