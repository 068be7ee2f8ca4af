#include "bbm/mediatek/BBMgr_MTK_FDM45.h"

#include "bbm/BBSchemeGlue.h"

BBM_REGISTER_SCHEME(0x9d, "MTK NAND FDM 4.5", BBMgr_MTK_FDM45);

BBMgr_MTK_FDM45::BBMgr_MTK_FDM45(BBM_SCHEME_CTOR_PARAMS) : BBMgr_MTK(BBM_SCHEME_CTOR_ARGS, "BBMgr_MTK_FDM45", true) {
    DebugPrint("BBMgr_MTK_FDM45: ctor\n");
}

BBMgr_MTK_FDM45::~BBMgr_MTK_FDM45() { DebugPrint("BBMgr_MTK_FDM45: dtor\n"); }
