#include "bbm/partition/BBMgr_EfsEngine.h"

BBM_REGISTER_SCHEME(0x2b, "Qualcomm MSM EFS Skip", BBMgr_QualcommSkipEFS);

namespace {
constexpr EfsLayout kLayout{"..\\BBMgr_QualcommSkipEFS", false, EfsLayout::kBadUpToFsStart, true};
}

BBMgr_QualcommSkipEFS::BBMgr_QualcommSkipEFS(BBM_SCHEME_CTOR_PARAMS) : BBMgr_EfsEngine(kLayout, BBM_SCHEME_CTOR_ARGS) {}

BBMgr_QualcommSkipEFS::~BBMgr_QualcommSkipEFS() { DebugPrint("BBMgr_QualcommSkipEFS: dtor\n"); }
