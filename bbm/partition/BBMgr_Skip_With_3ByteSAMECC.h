// "Skip With 3ByteSAMECC": the 16-partition scheme with one mark entry per spare byte on
// pages of 512, 2048 or 4096 main bytes (other pages get no special marks). It writes the
// image pages unchanged.
#pragma once
#include "bbm/partition/BBMgr_PartitionEngine.h"

// Main-area bytes with a mark array of one entry per spare byte (also of the 256-partition scheme).
inline constexpr u32 kSpareMarkPageSizes[] = {512, 2048, 4096, 0};

class BBMgr_Skip_With_3ByteSAMECC : public BBMgr_PartitionEngine<BBMgr_Qualcomm> {
public:
    BBMgr_Skip_With_3ByteSAMECC(BBM_SCHEME_CTOR_PARAMS);
    ~BBMgr_Skip_With_3ByteSAMECC() override;
};
