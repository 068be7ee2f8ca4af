// "Qualcomm Multiple Partition style" for OMAP (id 0xd9): the 16-partition scheme with a
// mark array whose length follows the page size (16, 64 or 224 entries for 512, 2048 or
// 4096 main bytes; other pages get no special marks).
#pragma once
#include "bbm/partition/BBMgr_PartitionEngine.h"

class BBMgr_Skip_MPF_OMAP : public BBMgr_PartitionEngine<BBMgr_Qualcomm> {
public:
    BBMgr_Skip_MPF_OMAP(BBM_SCHEME_CTOR_PARAMS);
    ~BBMgr_Skip_MPF_OMAP() override;
};
