#include "bbm/partition/BBMgr_WelbryMPF.h"

namespace {
constexpr PartitionLayout kLayout = WelbryMPFLayout("..\\BBMgr_WelbryMPF");
}

BBM_REGISTER_SCHEME(0xbe, "Welbry Multiple Partition style", BBMgr_WelbryMPF);

BBMgr_WelbryMPF::BBMgr_WelbryMPF(BBM_SCHEME_CTOR_PARAMS) : BBMgr_PartitionEngine(kLayout, BBM_SCHEME_CTOR_ARGS) {}

BBMgr_WelbryMPF::~BBMgr_WelbryMPF() { DebugPrint("BBMgr_WelbryMPF: dtor\n"); }
