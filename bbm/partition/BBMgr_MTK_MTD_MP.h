// "MTK_MTD_MP": up to 32 partitions whose image data are packed one after another without
// padding, each placed on the device from a physical start given in bytes. Image block n of
// partition i goes to the partition's start plus n, pushed on by every listed bad block from
// block 0 up (so bad blocks of a lower partition move the higher ones too). Image blocks
// outside every partition's data are not programmed. No map is kept.
#pragma once
#include "bbm/BadBlockMgr.h"
#include "bbm/BBSchemeGlue.h"

class BBMgr_MTK_MTD_MP : public BadBlockMgr {
public:
    static const u32 kPartitions = 32;

    BBMgr_MTK_MTD_MP(BBM_SCHEME_CTOR_PARAMS);
    void Initialize() override;
    void BlockNumTranslate(u32 logical, u32 phys[4]) override;
    u32 NumBlocksProgGet() override;
    u32 NumBlocksReadGet() override;
    ~BBMgr_MTK_MTD_MP() override;

    bool IsPartitionUsed(u32 i) const { return m_part_start[i] != 0xFFFFFFFFu; }

    u32 m_part_start[kPartitions] = {};       // device block; 0xFFFFFFFF = unused
    u32 m_part_data_start[kPartitions] = {};  // first image block
    u32 m_part_length[kPartitions] = {};      // image blocks

private:
    // The used partition whose data hold image block blk, or kPartitions.
    u32 PartitionOf(u32 blk) const;
};
