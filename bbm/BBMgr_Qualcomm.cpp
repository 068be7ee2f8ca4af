#include "bbm/BBMgr_Qualcomm.h"

BBM_REGISTER_SCHEME(0x6, "Qualcomm MSM6100 style", BBMgr_Qualcomm);

BBMgr_Qualcomm::~BBMgr_Qualcomm() { DebugPrint("BBMgr_Qualcomm: dtor\n"); }

void BBMgr_Qualcomm::NewImageDataNotify() {}
