/*
 * Registers scheme 0x11b as a thin layer over the shared partition engine: the layout is taken
 * from QualcommMPFLayout, its setting names, marks and page-size entry are replaced at compile
 * time, and the constructor hands the result to the engine.
 */
#include "bbm/partition/BBMgr_MarvellMPF.h"

#include "bbm/partition/BBMgr_QualcommMPF.h"

namespace {
constexpr PartitionLayout kLayout = [] {
    PartitionLayout l = QualcommMPFLayout("..\\BBMgr_MarvellMPF");
    l.start_setting = "MMP Partition %d Start";
    l.end_setting = "MMP Partition %d End";
    l.length_setting = "MMP Partition %d Length";
    l.mark_codes = PartitionLayout::kFixedMarks;
    l.mark_entries = 224;
    l.page_sizes = nullptr;
    l.fixed_marks[0] = {2, {0, 90, 0}, 223};
    l.fixed_marks[1] = {2, {0, 45, 0}, 112};
    return l;
}();
}  // namespace

BBM_REGISTER_SCHEME(0x11b, "Marvell Multiple Partition style", MarvellMPF);

MarvellMPF::MarvellMPF(BBM_SCHEME_CTOR_PARAMS) : BBMgr_PartitionEngine(kLayout, BBM_SCHEME_CTOR_ARGS) {}

MarvellMPF::~MarvellMPF() { DebugPrint("MarvellMPF: dtor\n"); }
