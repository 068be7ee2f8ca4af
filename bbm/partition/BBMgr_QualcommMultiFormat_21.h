// "Qualcomm Multi PartFormat 2.1": the v2.1 scheme that logs its settings and ignores bit 31
// of every partition length.
#pragma once
#include "bbm/partition/BBMgr_PartitionEngine.h"

class BBMgr_QualcommMultiFormat_21 : public BBMgr_PartitionEngine<BBMgr_Qualcomm> {
public:
    BBMgr_QualcommMultiFormat_21(BBM_SCHEME_CTOR_PARAMS);
    ~BBMgr_QualcommMultiFormat_21() override;

protected:
    void InitializeStep(InitStep step, u32 index) override;
};
