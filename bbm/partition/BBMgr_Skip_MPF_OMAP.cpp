#include "bbm/partition/BBMgr_Skip_MPF_OMAP.h"

#include "bbm/partition/BBMgr_QualcommMPF.h"

namespace {
constexpr u32 kPageSizes[] = {512, 2048, 4096, 0};
constexpr u16 kEntries[] = {16, 64, 224};

constexpr PartitionLayout kLayout = [] {
    PartitionLayout l = QualcommMPFLayout("..\\BBMgr_Skip_MPF_OMAP");
    l.page_sizes = kPageSizes;
    l.page_entries = kEntries;
    l.other_pages_unmarked = true;
    return l;
}();
}  // namespace

BBM_REGISTER_SCHEME(0xd9, "Qualcomm Multiple Partition style", BBMgr_Skip_MPF_OMAP);

BBMgr_Skip_MPF_OMAP::BBMgr_Skip_MPF_OMAP(BBM_SCHEME_CTOR_PARAMS) : BBMgr_PartitionEngine(kLayout, BBM_SCHEME_CTOR_ARGS) {}

BBMgr_Skip_MPF_OMAP::~BBMgr_Skip_MPF_OMAP() { DebugPrint("BBMgr_Skip_MPF_OMAP: dtor\n"); }
