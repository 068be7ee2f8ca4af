// "MP BBT with 12BitECC": 2048+128-byte x8 parts. The top 5 % of the device is a
// replacement pool; a first region skips bad blocks (keeping the pairs 7/8 .. 13/14 on two
// neighbouring good blocks), a second region keeps its numbers with bad blocks replaced from
// the pool. Each socket's replacement list goes into page 0 of blocks 1 and 2: four sectors
// of 512 table bytes, six bytes (BB BB in sector 0) and 20 BCH-12 parity bytes. A part whose
// blocks 1 and 2 carry BB BB gives its bad blocks through a page check of byte 512.
#pragma once
#include "bbm/BBMgr_Skip.h"

class BBMgr_MP_BBT_with_12BitECC : public BBMgr_Skip {
public:
    explicit BBMgr_MP_BBT_with_12BitECC(BBM_SCHEME_CTOR_PARAMS);
    void Initialize() override;
    void BlockNumTranslate(u32 logical, u32 phys[4]) override;
    u32 NumBlocksProgGet() override;
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    bool BadBlocksReadNotify() override;
    int BB_QueryStyle() override { return BBMARK_PAGECHECK; }
    int BB_InitialHandleBBMark() override;
    int BB_MarkQueryPage(int index, int blk, int& page, u16* expected, u16* mask) override;
    u16 BB_MarkAnalyzePageResult(int index, int blk, u16* mismatch) override;
    int BB_MarkGetNumPages(int /*blk*/) override { return 2; }
    bool BB_GetBadBlockInfo(u8* perBlock) override;
    ~BBMgr_MP_BBT_with_12BitECC() override;
    void MakeBRTable();
    // DUT mask of the sockets whose listed blocks overflow a region; 0 when all fit.
    u32 MapBlock();
    void GenBBTPage();

    struct Partition {
        u32 start, end, length, attribute;
    };

    u8* m_bb_info = nullptr;
    u32* m_dwBlockMap[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};
    u8* m_bBBTPageBuff[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};
    u32* m_BB_RP_Table[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};
    Partition* m_part_p = nullptr;
    u32 m_part_count = 0;
    u32 m_pool = 0;
    u32 m_blocks = 0;
    u8 m_table_found = 1;
    // Pool entries MakeBRTable filled, and those MapBlock handed out, per socket.
    u32 m_pool_filled[MAX_SOCKET_NUM] = {0, 0, 0, 0};
    u32 m_pool_used[MAX_SOCKET_NUM] = {0, 0, 0, 0};

private:
    void PartitionsRead();
    bool Listed(int s, u32 blk) const;
    u32 ListedIn(int s, u32 first, u32 last) const;
    void SkipRegionMap(int s);
    void PoolRegionMap(int s);
    const Partition& P3() const { return m_part_p[2]; }
    const Partition& P4() const { return m_part_p[3]; }
};
