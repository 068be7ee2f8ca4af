/*
 * Registers scheme 0x69, which runs the shared partition engine on a layout that starts as
 * QualcommMPFLayout's result and has some entries replaced at compile time; beyond the
 * destructor's trace line it holds no logic of its own.
 */
#include "bbm/partition/BBMgr_Marvell.h"

#include "bbm/partition/BBMgr_QualcommMPF.h"

namespace {
constexpr PartitionLayout kLayout = [] {
    PartitionLayout l = QualcommMPFLayout("..\\BBMgr_Marvell");
    l.shortage_text = "Not enough blocks in partition %d on DUT%d \n";
    l.mark_codes = PartitionLayout::kFixedMarks;
    l.mark_entries = 9;
    l.page_sizes = nullptr;
    l.fixed_marks[0] = {2, {0, 5, 0}, 6};
    l.fixed_marks[1] = {2, {0, 5, 0}, 6};
    return l;
}();
}  // namespace

BBM_REGISTER_SCHEME(0x69, "Marvell File System", BBMgr_Marvell);

BBMgr_Marvell::BBMgr_Marvell(BBM_SCHEME_CTOR_PARAMS) : BBMgr_PartitionEngine(kLayout, BBM_SCHEME_CTOR_ARGS) {}

BBMgr_Marvell::~BBMgr_Marvell() { DebugPrint("BBMgr_Marvell: dtor\n"); }
