// "Welbry Multiple Partition style": the 16-partition scheme with the shortage line on
// "DUT", any page size and 64 mark entries.
#pragma once
#include "bbm/partition/BBMgr_QualcommMPF.h"

constexpr PartitionLayout WelbryMPFLayout(const char* file) {
    PartitionLayout l = QualcommMPFLayout(file);
    l.shortage_text = "Not enough blocks in partition %d on DUT%d \n";
    l.mark_entries = 64;
    l.page_sizes = nullptr;
    return l;
}

class BBMgr_WelbryMPF : public BBMgr_PartitionEngine<BBMgr_Qualcomm> {
public:
    BBMgr_WelbryMPF(BBM_SCHEME_CTOR_PARAMS);
    ~BBMgr_WelbryMPF() override;
};
