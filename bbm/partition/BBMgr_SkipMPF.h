// "Skip with Partition style": partitions given in pages ("SMP Partition N Start/End/Length",
// start and end rounded down to blocks, the length up), as many as "SMP Partition Number"
// says and all of them in use, on the skip scheme. Each partition's reserve and the blocks
// before, between and after the partitions are deselected.
#pragma once
#include "bbm/partition/BBMgr_PartitionEngine.h"

// The family's layout: at most `partitions` partitions, 64 mark entries from the mark settings.
constexpr PartitionLayout SkipMPFLayout(const char* file, u32 partitions) {
    PartitionLayout l;
    l.file = file;
    l.partitions = 0;
    l.count_setting = "SMP Partition Number";
    l.max_partitions = partitions;
    l.start_setting = "SMP Partition %d Start";
    l.end_setting = "SMP Partition %d End";
    l.length_setting = "SMP Partition %d Length";
    l.unit = PartitionLayout::kPages;
    l.selection = PartitionLayout::kReserves;
    l.shortage_text = "Not enough blocks in partition %d on DUT%d \n";
    l.mark_entries = 64;
    l.page_sizes = nullptr;
    return l;
}

// The OMAP boot relatives: 16 partitions, no special marks, the blocks outside the
// partitions keep the host's selection and get no data (they have no device block).
constexpr PartitionLayout SkipMPFBootLayout(const char* file) {
    PartitionLayout l = SkipMPFLayout(file, 16);
    l.deselect_outside = false;
    l.unmapped_gets_no_data = true;
    l.mark_query = PartitionLayout::kMarksNever;
    l.mark_codes = PartitionLayout::kNoMarks;
    return l;
}

class BBMgr_SkipMPF : public BBMgr_PartitionEngine<BBMgr_Skip> {
public:
    BBMgr_SkipMPF(BBM_SCHEME_CTOR_PARAMS);
    ~BBMgr_SkipMPF() override;
};
