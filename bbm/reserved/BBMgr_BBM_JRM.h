// "BBM JRM": sixteen partitions from "JRM Partition n ..." settings, each tagged with a
// two-letter identifier. Every partition skips its bad blocks into its own tail, except the
// run from the "SO" partition up to the spare-block area (the partition behind "RO"),
// whose bad blocks are replaced by good blocks of that area instead. Each socket's first
// 340 blocks are described in a "BBM" table page (a byte per block and a partner list)
// that goes into page 0 of every block of the "MB" partition.
#pragma once
#include "bbm/BBMgr_Qualcomm.h"
#include "bbm/BBSchemeGlue.h"
#include "bbm/partition/BBMgr_PartitionEngine.h"

class BBMgr_BBM_JRM : public BBMgr_PartitionEngine<BBMgr_Qualcomm> {
public:
    // Identifiers: the first letter in the high byte.
    static const u32 kIdMB = 0x4D42;
    static const u32 kIdSO = 0x534F;
    static const u32 kIdRO = 0x524F;
    // Device blocks the table page describes.
    static const u32 kTableBlocks = 340;

    BBMgr_BBM_JRM(BBM_SCHEME_CTOR_PARAMS);
    ~BBMgr_BBM_JRM() override;

    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    bool BadBlocksReadNotify() override;

    // Byte sum of count bytes.
    static u32 CalcCS(const u8* bytes, u32 count);

    u32 m_PartID[16] = {};
    s32 m_MBPart = -1;
    s32 m_IPLPart = -1;
    s32 m_SOPart = -1;
    s32 m_SBTPart = -1;
    u8* m_TablePage_p[4] = {nullptr, nullptr, nullptr, nullptr};
    u8* m_BBTArea_p[4] = {nullptr, nullptr, nullptr, nullptr};
    u8* m_PartnerArea_p[4] = {nullptr, nullptr, nullptr, nullptr};

protected:
    void InitializeStep(InitStep step, u32 index) override;
    void SelectDataBlocks() override;
    void BlockUnplaced(int s, u32 logical, u32 candidate) override;

private:
    void FindSpecialPartitions();
    void SelectPartitionData();
    void AllocTablePages();
    void CheckIPLIsBad();
    void MakeBBTSBTAndMap(int s);
    void GenBBTPage(int s);
    // Partition index i when it names a used partition, else -1: its rule is then empty.
    s32 UsedIndex(s32 i) const;
    u32 Partner(int s, u32 blk) const;
    void PartnerSet(int s, u32 blk, u32 value);
};
