#include "bbm/partition/BBMgr_QualcommMPF_21.h"

namespace {
constexpr PartitionLayout kLayout = QualcommMPF21Layout("..\\BBMgr_QualcommMPF_21");
}

BBM_REGISTER_SCHEME(0x73, "Qualcomm Multiple Partition v2.1", BBMgr_QualcommMPF_21);

BBMgr_QualcommMPF_21::BBMgr_QualcommMPF_21(BBM_SCHEME_CTOR_PARAMS) : BBMgr_PartitionEngine(kLayout, BBM_SCHEME_CTOR_ARGS) {}

BBMgr_QualcommMPF_21::~BBMgr_QualcommMPF_21() { DebugPrint("BBMgr_QualcommMPF_21: dtor\n"); }
