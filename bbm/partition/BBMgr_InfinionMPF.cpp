#include "bbm/partition/BBMgr_InfinionMPF.h"

#include "bbm/partition/BBMgr_QualcommMPF.h"

namespace {
constexpr PartitionLayout kLayout = [] {
    PartitionLayout l = QualcommMPFLayout("..\\BBMgr_InfinionMPF");
    l.start_setting = "IMP Partition %d Start";
    l.end_setting = "IMP Partition %d End";
    l.length_setting = "IMP Partition %d Length";
    l.shortage_text = "Not enough blocks in partition %d on DUT%d \n";
    l.mark_query = PartitionLayout::kMarksLargePages;
    l.mark_codes = PartitionLayout::kFixedMarks;
    l.mark_entries = 55;
    l.page_sizes = nullptr;
    l.fixed_marks[0] = {3, {0, 52, 53}, 54};
    l.fixed_marks[1] = {3, {0, 26, 27}, 28};
    return l;
}();
}  // namespace

BBM_REGISTER_SCHEME(0x88, "Infinion Multiple Partitions style", BBMgr_InfinionMPF);

BBMgr_InfinionMPF::BBMgr_InfinionMPF(BBM_SCHEME_CTOR_PARAMS) : BBMgr_PartitionEngine(kLayout, BBM_SCHEME_CTOR_ARGS) {}

BBMgr_InfinionMPF::~BBMgr_InfinionMPF() { DebugPrint("BBMgr_InfinionMPF: dtor\n"); }
