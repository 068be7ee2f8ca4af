// "Qualcomm MSM6100 style": behaves as BBMgr_Skip; the common base of the partition,
// table, replacement and file-system schemes.
#pragma once
#include "bbm/BBMgr_Skip.h"

class BBMgr_Qualcomm : public BBMgr_Skip {
public:
    using BBMgr_Skip::BBMgr_Skip;
    void NewImageDataNotify() override;
    ~BBMgr_Qualcomm() override;
};
