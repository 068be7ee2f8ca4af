// "Mixed style Multiple Partition" (id 0xcb): a 4-block boot area and a file system on two
// fixed partitions: partition 1 is blocks 0-7 and holds image blocks 0-3, partition 2 is
// blocks 8 to the end and holds image blocks 4 on ("Tamberg FileSystem Partition Length" of
// them). Each partition's image blocks go to its good blocks in order, per socket, through
// the partition engine's walk.
#pragma once
#include "bbm/partition/BBMgr_PartitionEngine.h"

class BBMgr_TambergSkipType : public BBMgr_PartitionEngine<BBMgr_Skip> {
public:
    BBMgr_TambergSkipType(BBM_SCHEME_CTOR_PARAMS);
    ~BBMgr_TambergSkipType() override;
    void Initialize() override;
    u32 NumBlocksProgGet() override;

    // Bad blocks partition i may hold on one socket.
    u32 m_part_max_bad[2] = {0, 0};

protected:
    void ReadPartitionTable() override;
    void SelectDataBlocks() override;
    void MapPartition(int s, u32 i) override;
    void CheckPartition(int s, u32 i) override;
};
