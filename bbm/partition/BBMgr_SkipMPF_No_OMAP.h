// "Skip with Partition style" without OMAP boot: the page-partition scheme of 16 partitions
// that deselects only the partitions' reserves; blocks outside the partitions keep the
// host's selection and get no data. No special marks.
#pragma once
#include "bbm/partition/BBMgr_PartitionEngine.h"

class BBMgr_SkipMPF_No_OMAP : public BBMgr_PartitionEngine<BBMgr_Skip> {
public:
    BBMgr_SkipMPF_No_OMAP(BBM_SCHEME_CTOR_PARAMS);
    ~BBMgr_SkipMPF_No_OMAP() override;
};
