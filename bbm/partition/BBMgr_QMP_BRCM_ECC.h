// "QMP with BRCM ECC": the 16-partition scheme unchanged but for its debug lines; it
// computes no code and writes the image pages as they are.
#pragma once
#include "bbm/partition/BBMgr_QualcommMPF.h"

class BBMgr_QMP_BRCM_ECC : public BBMgr_QualcommMPF {
public:
    BBMgr_QMP_BRCM_ECC(BBM_SCHEME_CTOR_PARAMS);
    ~BBMgr_QMP_BRCM_ECC() override;
    void Initialize() override;
};
