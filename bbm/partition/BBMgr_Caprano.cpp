#include "bbm/partition/BBMgr_Caprano.h"

#include "bbm/partition/BBMgr_QualcommMPF.h"
#include "bbm/partition/BBMgr_Skip_With_3ByteSAMECC.h"

namespace {
constexpr PartitionLayout kLayout = [] {
    PartitionLayout l = QualcommMPFLayout("..\\BBMgr_Caprano");
    l.partitions = 256;
    l.page_sizes = kSpareMarkPageSizes;
    l.other_pages_unmarked = true;
    return l;
}();
}  // namespace

BBM_REGISTER_SCHEME(0x109, "BBM_Caprano", BBMgr_Caprano);

BBMgr_Caprano::BBMgr_Caprano(BBM_SCHEME_CTOR_PARAMS) : BBMgr_PartitionEngine(kLayout, BBM_SCHEME_CTOR_ARGS) {}

BBMgr_Caprano::~BBMgr_Caprano() { DebugPrint("BBMgr_Caprano: dtor\n"); }
