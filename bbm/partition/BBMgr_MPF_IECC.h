// "MPF IECC": 16 checked partitions, and the part's on-die ECC on in every socket from a
// settable block on.
#pragma once
#include "bbm/partition/BBMgr_StrictMPF.h"

class BBMgr_MPF_IECC : public BBMgr_StrictMPF {
public:
    BBMgr_MPF_IECC(BBM_SCHEME_CTOR_PARAMS);
    ~BBMgr_MPF_IECC() override;

    // The four last blocks.
    int BB_TableQueryPage(int index, int& blk, int& page) override;
    u16 QueryExpOnChipECCState(int blk) override;

    // "Internal ECC Starting Block #": the first block written with on-die ECC.
    u32 m_ecc_start_block = 0;

protected:
    void InitializeStep(InitStep step, u32 index) override;
};
