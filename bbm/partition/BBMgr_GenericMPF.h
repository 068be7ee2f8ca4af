// "Generic Multiple Partition": the 16 partitions of the Qualcomm multi-partition scheme with
// the host selection rebuilt from the partitions' data ranges (gaps among the partitions
// are fine), checked starts and lengths, and a fixed special mark array. Base of further
// partition and table schemes.
#pragma once
#include "bbm/partition/BBMgr_PartitionEngine.h"

constexpr PartitionLayout GenericMPFLayout(const char* file) {
    PartitionLayout l;
    l.file = file;
    l.selection = PartitionLayout::kDataRanges;
    l.shortage_text = "Not enough blocks in partition %d on DUT%d \n";
    l.mark_query = PartitionLayout::kMarksSmallPages;
    l.mark_codes = PartitionLayout::kFixedMarks;
    l.mark_entries = 9;
    l.page_sizes = nullptr;
    l.fixed_marks[0] = {2, {0, 5, 0}, 6};
    l.fixed_marks[1] = {2, {0, 5, 0}, 6};
    return l;
}

class BBMgr_GenericMPF : public BBMgr_PartitionEngine<BBMgr_Qualcomm> {
public:
    BBMgr_GenericMPF(BBM_SCHEME_CTOR_PARAMS);
    ~BBMgr_GenericMPF() override;

protected:
    BBMgr_GenericMPF(const PartitionLayout& layout, BBM_SCHEME_CTOR_PARAMS)
        : BBMgr_PartitionEngine(layout, BBM_SCHEME_CTOR_ARGS) {}
    // Posts the build line right after the base Initialize.
    void InitializeStep(InitStep step, u32 index) override;
};
