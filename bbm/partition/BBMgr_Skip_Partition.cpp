#include "bbm/partition/BBMgr_SkipMPF.h"

namespace {
constexpr PartitionLayout kLayout = SkipMPFLayout("..\\BBMgr_Skip_Partition", 28);
}

BBM_REGISTER_SCHEME(0x42, "Skip with Partition style", BBMgr_SkipMPF);

BBMgr_SkipMPF::BBMgr_SkipMPF(BBM_SCHEME_CTOR_PARAMS) : BBMgr_PartitionEngine(kLayout, BBM_SCHEME_CTOR_ARGS) {}

BBMgr_SkipMPF::~BBMgr_SkipMPF() { DebugPrint("BBMgr_SkipMPF: dtor\n"); }
