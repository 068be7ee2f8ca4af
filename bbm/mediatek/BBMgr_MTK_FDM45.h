// "MTK NAND FDM 4.5": the File Trans format with a reserved size per code partition, a
// "RESB" tag, a FOTA layout of the code area ("Feature set" bit 0 clear) and the version-2
// spare codes ("Version" 2).
#pragma once
#include "bbm/mediatek/BBMgr_MTK.h"

class BBMgr_MTK_FDM45 : public BBMgr_MTK {
public:
    BBMgr_MTK_FDM45(BBM_SCHEME_CTOR_PARAMS);
    ~BBMgr_MTK_FDM45() override;
};
