// "Multi bad block scheme multi partition style" (id 0xf3): up to 16 partitions from the
// "ALG_MBBS: Partition %d ..." settings, each placed by one of three bad-block strategies
// chosen by partition index ranges ("ALG_MBBS: BBS 0 partition", "ALG_MBBS: BBS 1 partition"):
//   1. partitions 0 .. BBS0: every block stays in place, a bad block is left out;
//   2. partitions BBS0+1 .. BBS1: blocks in pairs counted from the partition's start (a
//      partition at an odd start pairs odd with even blocks), a pair stays in place when
//      both are good and is left out whole otherwise; such partitions have an even size;
//   3. the partitions after BBS1: the partition engine's walk (data on the partition's good
//      blocks in order, the blocks beyond the data absorb the bad ones).
// Logical blocks are device blocks. A block left out on a socket gets no data there, so
// neither programming, verification nor the blank check touches it on that socket.
#pragma once
#include "bbm/partition/BBMgr_PartitionEngine.h"

// The "ALG_MBBS" partitions: Start, Length and Size from index 0, a block left out gets no
// data. file names the scheme's errors.
constexpr PartitionLayout MbbsPartitionLayout(const char* file) {
    PartitionLayout l;
    l.file = file;
    l.start_setting = "ALG_MBBS: Partition %d Start";
    l.length_setting = "ALG_MBBS: Partition %d Length";
    l.end_setting = nullptr;  // partitions are given by their size
    l.first_number = 0;
    l.unmapped_gets_no_data = true;
    return l;
}

// What the "ALG_MBBS" schemes share: the partition table, read from Start, Length and Size,
// and per socket a flag per device block for its listed bad blocks.
class BBMgr_MbbsPartitions : public BBMgr_PartitionEngine<BBMgr_Qualcomm> {
public:
    ~BBMgr_MbbsPartitions() override;
    void Initialize() override;
    int BBMDisturbBlankCheck() override { return 1; }

    // Per socket, one byte per device block: 1 = listed bad.
    u8* m_blk_bad_flag[4] = {nullptr, nullptr, nullptr, nullptr};

protected:
    BBMgr_MbbsPartitions(const PartitionLayout& layout, BBM_SCHEME_CTOR_PARAMS);
    void ReadPartitionTable() override;
    // Socket s's flags from its list.
    void FlagListed(int s);
    bool Setting(const char* format, u32 i, u32* value);
};

class BBMgr_MBBS_MPF : public BBMgr_MbbsPartitions {
public:
    BBMgr_MBBS_MPF(BBM_SCHEME_CTOR_PARAMS);
    ~BBMgr_MBBS_MPF() override;
    bool BadBlocksReadNotify() override;

    // Rebuilds the flag arrays and the four maps, strategy by strategy.
    void MapBlocks();
    void MapBlocks_Branch1(int s, u64 first, u64 last) { MapInPlace(s, first, last, 1); }
    void MapBlocks_Branch2(int s, u64 first, u64 last) { MapInPlace(s, first, last, 2); }
    void MapBlocks_Branch3(int s, u64 first);

    // Last partition index of strategy 1 and of strategy 2.
    u32 m_bbs_partition[2] = {0, 1};

protected:
    void ReadPartitionTable() override;

private:
    // Partitions first .. last (used ones) kept in place in runs of run blocks; a run with a
    // bad block is left out. A partition without a good run fails the socket and ends the step.
    void MapInPlace(int s, u64 first, u64 last, u32 run);
};
