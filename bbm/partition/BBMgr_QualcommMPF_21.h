// "Qualcomm Multiple Partition v2.1": a job-chosen number of partitions, numbered from 0, and
// an image whose partition data begin "QMP Data Offset" bytes (whole blocks) into the file.
// Blocks outside every data window are deselected; the walk of partition i starts d blocks
// below its start, so image block start + d lands on the partition's first good block.
// Composite schemes build it by id 0x73.
#pragma once
#include "bbm/partition/BBMgr_PartitionEngine.h"

constexpr PartitionLayout QualcommMPF21Layout(const char* file) {
    PartitionLayout l;
    l.file = file;
    l.partitions = 0;
    l.count_setting = "QMP Max Partitions";
    l.zero_count_text = "Image Error: Number of Partitions set to 0.";
    l.data_offset_setting = "QMP Data Offset";
    l.first_number = 0;
    l.selection = PartitionLayout::kDataWindows;
    l.shortage = PartitionLayout::kSignedShortage;
    l.shortage_text = "Not enough blocks in partition %d on DUT%d \n";
    l.mark_codes = PartitionLayout::kMarkPosition;
    l.mark_entries = 64;
    l.page_sizes = nullptr;
    return l;
}

class BBMgr_QualcommMPF_21 : public BBMgr_PartitionEngine<BBMgr_Qualcomm> {
public:
    BBMgr_QualcommMPF_21(BBM_SCHEME_CTOR_PARAMS);
    ~BBMgr_QualcommMPF_21() override;
};
