// "Skip in Partitions with Table": a boot area (blocks 0 to T - 1, never programmed), a table
// partition and a free area at the end, all in block pairs. Logical pairs skip the bad pairs
// inside their partition. The image pages of the first eight blocks of the table partition
// get, per socket, the device blocks the skip produced patched in at fixed byte positions,
// with the 13-byte BCH code of each patched 512-byte sector recomputed. The scheme writes no
// page of its own. The layout needs 4096-byte main areas of 512-byte sectors with 16 spare
// bytes each (4096 blocks x 128 pages x (4096 + 128)); other parts are refused.
#pragma once
#include "bbm/BBSchemeGlue.h"
#include "bbm/BadBlockMgr.h"

class BBMgr_Skip_Partition_Table : public BadBlockMgr {
public:
    explicit BBMgr_Skip_Partition_Table(BBM_SCHEME_CTOR_PARAMS);
    ~BBMgr_Skip_Partition_Table() override;

    void Initialize() override;
    void BlockNumTranslate(u32 logical, u32 phys[4]) override;
    u32 NumBlocksProgGet() override;
    u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    bool BadBlocksReadNotify() override;

    void MapBlocks();
    // Field of 4 bytes: the value's low 16 bits little-endian, then two zero bytes.
    static void UpdateInfo(u8* field, u32 value);

    u32* m_map[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};
    u8 m_bus_width;
    u8* m_page[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};
    u32 m_dwDevPartitionSt[2] = {0, 64};
    u32 m_dwDevPartitionLen[2] = {0, 3776};
    u32 m_data_start = 112;
    u32 m_free_blocks = 208;
    u32 m_good_blocks[MAX_SOCKET_NUM] = {0, 0, 0, 0};
    u32 m_bad_pair_blocks[MAX_SOCKET_NUM] = {0, 0, 0, 0};
    u32 m_free_pairs[MAX_SOCKET_NUM] = {0, 0, 0, 0};

private:
    // The page's fields are patched in (table blocks, not the top pages of the fourth pair).
    bool Patched(u32 blk, u32 page) const;
    bool SpecialPage(u32 blk, u32 page) const;
    // Index t of the page's eight map entries at D + 16t.
    u32 EntryGroup(u32 blk, u32 page) const;
    void CheckLayout();
    void PatchPage(int s, u32 blk, u32 page);
    void RecodeSector(u8* page, u32 k);
};
