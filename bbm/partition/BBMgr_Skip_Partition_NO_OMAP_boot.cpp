#include "bbm/partition/BBMgr_SkipMPF_No_OMAP.h"

#include "bbm/partition/BBMgr_SkipMPF.h"

namespace {
constexpr PartitionLayout kLayout = SkipMPFBootLayout("..\\BBMgr_Skip_Partition_NO_OMAP_boot");
}

BBM_REGISTER_SCHEME(0x95, "Skip with Partition style", BBMgr_SkipMPF_No_OMAP);

BBMgr_SkipMPF_No_OMAP::BBMgr_SkipMPF_No_OMAP(BBM_SCHEME_CTOR_PARAMS) : BBMgr_PartitionEngine(kLayout, BBM_SCHEME_CTOR_ARGS) {}

BBMgr_SkipMPF_No_OMAP::~BBMgr_SkipMPF_No_OMAP() { DebugPrint("BBMgr_SkipMPF_No_OMAP: dtor\n"); }
