#include "bbm/partition/BBMgr_EfsEngine.h"

BBM_REGISTER_SCHEME(0x38, "Qualcomm MSM6280 EFS style", BBMgr_Qualcomm6280EFS);

namespace {
// Its set-up is the MSM6100 scheme's, so its errors name that file.
constexpr EfsLayout kLayout{"..\\BBMgr_QualcommEFS", false, EfsLayout::kAllListed, false};
}

BBMgr_Qualcomm6280EFS::BBMgr_Qualcomm6280EFS(BBM_SCHEME_CTOR_PARAMS) : BBMgr_QualcommEFS(kLayout, BBM_SCHEME_CTOR_ARGS) {}

BBMgr_Qualcomm6280EFS::~BBMgr_Qualcomm6280EFS() { DebugPrint("BBMgr_Qualcomm6280EFS: dtor\n"); }
