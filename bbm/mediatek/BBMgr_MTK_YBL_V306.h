// "MTK YBL/RV4/DN7 Style V306": the YBL scheme for images whose code area ends with a
// B-Image (a U-Image may stand before it) and whose partitions may have their first block
// moved to their end (FMD 0x500). Ex-headers are patched per page from each block's own
// image bytes; no trace lines.
#pragma once
#include "bbm/mediatek/BBMgr_MTK_YBL.h"

class BBMgr_MTK_YBL_V306 : public BBMgr_MTK_YBL {
public:
    BBMgr_MTK_YBL_V306(BBM_SCHEME_CTOR_PARAMS);
    // The replacement records start empty at every scan.
    void NewDevicesNotify() override;
};
