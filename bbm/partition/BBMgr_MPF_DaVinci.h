// "MPF - Davinci": the checked 16 partitions with the first two (the boot-loader area) kept
// in place: their bad blocks are not skipped but left out of programming, verification and
// blank check on the sockets where they are bad. Block 1 of the image carries the boot
// signature.
#pragma once
#include "bbm/partition/BBMgr_StrictMPF.h"

class BBMgr_MPF_DaVinci : public BBMgr_StrictMPF {
public:
    BBMgr_MPF_DaVinci(BBM_SCHEME_CTOR_PARAMS);
    ~BBMgr_MPF_DaVinci() override;

    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    int BBMDisturbBlankCheck() override { return 1; }

    // "Kernel Block #": the first block above the boot-loader area.
    u32 m_kernel_block = 50;

    static const u32 kBootPartitions = 2;

protected:
    void InitializeStep(InitStep step, u32 index) override;
    void CheckPartition(int s, u32 i) override;
    void WalkPartition(int s, u32 i, u32 firstLogical, u32 firstCandidate) override;
    void PrintMappedBlocks(int dut) override;

private:
    void CheckBootSignature(const u8* page);
};
