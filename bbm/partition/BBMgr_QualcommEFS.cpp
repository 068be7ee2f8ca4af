#include "bbm/partition/BBMgr_EfsEngine.h"

BBM_REGISTER_SCHEME(0x9, "Qualcomm MSM6100 EFS style", BBMgr_QualcommEFS);

namespace {
constexpr EfsLayout kLayout{"..\\BBMgr_QualcommEFS", true, EfsLayout::kBadUpToFsStart, false};
}

BBMgr_QualcommEFS::BBMgr_QualcommEFS(BBM_SCHEME_CTOR_PARAMS) : BBMgr_EfsEngine(kLayout, BBM_SCHEME_CTOR_ARGS) {}

BBMgr_QualcommEFS::~BBMgr_QualcommEFS() { DebugPrint("BBMgr_QualcommEFS: dtor\n"); }
