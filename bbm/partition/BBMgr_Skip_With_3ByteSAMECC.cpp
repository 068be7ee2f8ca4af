#include "bbm/partition/BBMgr_Skip_With_3ByteSAMECC.h"

#include "bbm/partition/BBMgr_QualcommMPF.h"

namespace {
constexpr PartitionLayout kLayout = [] {
    PartitionLayout l = QualcommMPFLayout("..\\BBMgr_Skip_With_3ByteSAMECC");
    l.page_sizes = kSpareMarkPageSizes;
    l.other_pages_unmarked = true;
    return l;
}();
}  // namespace

BBM_REGISTER_SCHEME(0x127, "Skip With 3ByteSAMECC", BBMgr_Skip_With_3ByteSAMECC);

BBMgr_Skip_With_3ByteSAMECC::BBMgr_Skip_With_3ByteSAMECC(BBM_SCHEME_CTOR_PARAMS)
    : BBMgr_PartitionEngine(kLayout, BBM_SCHEME_CTOR_ARGS) {}

BBMgr_Skip_With_3ByteSAMECC::~BBMgr_Skip_With_3ByteSAMECC() { DebugPrint("BBMgr_Skip_With_3ByteSAMECC: dtor\n"); }
