#include "bbm/partition/BBMgr_QualcommMPF.h"

namespace {
constexpr PartitionLayout kLayout = QualcommMPFLayout("..\\BBMgr_QualcommMPF");
}

BBM_REGISTER_SCHEME(0x1a, "Qualcomm Multiple Partition style", BBMgr_QualcommMPF);

BBMgr_QualcommMPF::BBMgr_QualcommMPF(BBM_SCHEME_CTOR_PARAMS) : BBMgr_PartitionEngine(kLayout, BBM_SCHEME_CTOR_ARGS) {}

BBMgr_QualcommMPF::~BBMgr_QualcommMPF() { DebugPrint("BBMgr_QualcommMPF: dtor\n"); }
