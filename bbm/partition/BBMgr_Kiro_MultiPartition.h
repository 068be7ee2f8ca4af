// "Kiro MultiPartition": three partitions at fixed blocks, the same in the image and on the
// device: boot code from block 0, tokens from TK, OS image from OS to the end. Inside each
// partition the blocks skip the partition's own bad blocks, counted from its first block,
// so one partition's bad blocks never move another's. The last B blocks of the boot code
// partition and the last T of the tokens partition are reserves without image data; a
// socket with more bad blocks in a partition than its reserve fails. No map is kept.
#pragma once
#include "bbm/BadBlockMgr.h"
#include "bbm/BBSchemeGlue.h"

class BBMgr_KiroMP : public BadBlockMgr {
public:
    BBMgr_KiroMP(BBM_SCHEME_CTOR_PARAMS);
    void Initialize() override;
    void BlockNumTranslate(u32 logical, u32 phys[4]) override;
    u32 NumBlocksProgGet() override;
    u32 NumBlocksReadGet() override;
    bool BadBlocksReadNotify() override;
    ~BBMgr_KiroMP() override;

    u32 m_dwBootCodeMaxBB = 0;         // B
    u32 m_dwTokensMaxBB = 0;           // T
    u32 m_dwTokensPhyStartBlock = 0;   // TK
    u32 m_dwOSImagePhyStartBlock = 0;  // OS

private:
    bool InReserve(u32 blk) const;
    // The highest block good on every socket.
    u32 HighestCommonGood() const;
};
