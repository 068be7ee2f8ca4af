// "QMP v21 En with BB Limitation": the v2.1 scheme with, for each of the first 16
// partitions, an optional special area of blocks that may hold at most a given number of
// bad blocks on a socket.
#pragma once
#include "bbm/partition/BBMgr_PartitionEngine.h"

class BBMgr_QMP_v21_En_with_BB_Limitation : public BBMgr_PartitionEngine<BBMgr_Qualcomm> {
public:
    BBMgr_QMP_v21_En_with_BB_Limitation(BBM_SCHEME_CTOR_PARAMS);
    ~BBMgr_QMP_v21_En_with_BB_Limitation() override;

    static const u32 kAreas = 16;
    // Special area k belongs to partition index k; all ones = none.
    struct SpecialArea {
        u32 start, end, max, size;
        u32 bad_count[4];
    };
    SpecialArea* m_bbl = nullptr;  // kAreas entries, allocated by Initialize

protected:
    void InitializeStep(InitStep step, u32 index) override;
    void CheckPartition(int s, u32 i) override;
};
