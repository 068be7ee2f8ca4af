// "Multi bad block scheme multi partition style" (id 0xf9): the "ALG_MBBS" partitions of
// 0xf3 on large-page devices. Partitions 0 .. "ALG_MBBS: BBS 0 partition" are written one to
// one in groups of "MBBS BCH4: Blocks Group for U-Boot" blocks (each good block of a group
// keeps its place, a group needs one good block); the partitions above skip bad blocks.
//
// Each socket's two-bit table goes to page 0 of the first two good blocks at and below
// "BB-Table location" (logical blocks N-1, main "Bbt0", and N-2, mirror "1tbB"). Logical
// page: the bitmap from byte 0, per 512-byte sector k its BCH-4 parity at main + 8k, the
// signature at main + 56, the version at main + 60; on the device each sector is followed
// by its parity (2048 + 64: sectors at 0, 520, 1040, 1560, signature 2104, version 2108).
// The scan looks for the tables first; tables found on every socket give the bad blocks
// and are written back with their version + 1 (new ones carry FFh).
#pragma once
#include "bbm/partition/BBMgr_MBBS_MPF.h"

class BBMgr_MBBS_MPF_BCH4 : public BBMgr_MbbsPartitions {
public:
    BBMgr_MBBS_MPF_BCH4(BBM_SCHEME_CTOR_PARAMS);
    ~BBMgr_MBBS_MPF_BCH4() override;

    void Initialize() override;
    void PageDataGet(u32 blk, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    bool BadBlocksReadNotify() override;
    int BB_QueryStyle() override { return BBMARK_TABLE; }
    int BB_InitialHandleBBMark() override;
    int BB_TableQueryPage(int index, int& blk, int& page) override;
    int BB_TableAnalyzeResult(int index, u16** pages) override;
    int BB_TableGetNumPages() override { return static_cast<int>(m_TableReserved); }
    bool BB_GetBadBlockInfo(u8* perBlockArray) override;

    void MapBlocks();
    void MapBlocks_Branch1(int s, u32 first, u32 last);
    void MapBlocks_Branch2(int s, u32 first);
    void MapBlocks_BBT(int s, u32 reserved);
    void CreateBBT();
    void ConvertLogicPageToPhysicalPage(u8* phys, const u8* logic);
    void ConvertPhysicalPageToLogicPage(u8* logic, const u8* phys);

    u32 m_BBSPartition = 0;
    u8* m_MustBeGood_p = nullptr;
    u32 m_TableLocation = 0;
    u32 m_TableReserved = 4;
    u32 m_GroupSize = 3;
    u32 m_InitVersion = 0;
    u8 m_ResetVersion = 0;
    u8* m_TablePage_p[4] = {nullptr, nullptr, nullptr, nullptr};
    u8* m_PhysPage_p[4] = {nullptr, nullptr, nullptr, nullptr};
    // Bit s: socket s needs no table read (found, or not in the job).
    u8 m_BBTExist = 0;

protected:
    void InitializeStep(InitStep step, u32 index) override;
    void ReadPartitionTable() override;

private:
    void ConvertPage(u8* dst, const u8* src, bool toPhysical, const char* error);
    void ReadMustBeGood();
    void TableBlocksSelect();
    u8* HostBuffer(u32 bytes);
    bool SocketInJob(int s) { return m_flashapi_p->SocketStateGet(static_cast<u16>(4 - s)) == 1; }
    u32 VersionAt() const { return m_mainarea_sz_bytes + 60; }

    // The bad blocks of this power-up came from the tables read back.
    bool m_tables_used = false;
};
