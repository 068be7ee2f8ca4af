// "BBM ICERA": header-copy blocks at the bottom of the device, then the boot-code copies,
// then up to five file-system partitions. Page 0 of every header-copy block is, per socket,
// a header pointing at that device's four boot-code copies; page 1 a bitmap of the socket's
// bad blocks. Both carry a 16-bit code per 528-byte chunk. Boot code and partition data skip
// bad blocks inside their own areas. The bitmaps are read back on reprogramming.
#pragma once
#include "bbm/BBSchemeGlue.h"
#include "bbm/BadBlockMgr.h"

class BBMgr_ICERA : public BadBlockMgr {
public:
    explicit BBMgr_ICERA(BBM_SCHEME_CTOR_PARAMS);
    ~BBMgr_ICERA() override;

    void Initialize() override;
    void BlockNumTranslate(u32 logical, u32 phys[4]) override;
    u32 NumBlocksProgGet() override;
    u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    bool BadBlocksReadNotify() override;
    int BBMDisturbBlankCheck() override { return m_dwMaxBBallowedWithinHeaderArea != 0; }
    int BB_QueryStyle() override { return BBMARK_TABLE; }
    int BB_InitialHandleBBMark() override;
    int BB_TableQueryPage(int index, int& blk, int& page) override;
    int BB_TableAnalyzeResult(int index, u16** socketPages) override;
    int BB_TableGetNumPages() override { return static_cast<int>(m_dwNumHeaderCpy); }
    bool BB_GetBadBlockInfo(u8* perBlock) override;

    // Index of the first valid partition whose data hold blk; -1 when none.
    int FindFSPartition(u32 blk) const;

    static constexpr int kPartitions = 5;

    int m_iLastTablePage = -1;
    u8* m_BadBlockInfo_p = nullptr;
    u32 m_dwNumHeaderCpy = 4;
    u32 m_dwMaxBBallowedWithinHeaderArea = 0;
    u32 m_dwBootCodeBlocks = 1;
    u32 m_dwBootCodeCopies = 4;
    u32 m_dwImageFSStartBlock = 16;
    u32 m_dwFSPartStartBlock[kPartitions] = {};
    u32 m_dwFSPartDataBlocks[kPartitions] = {};
    u32 m_dwFSPartMaxBB[kPartitions] = {};
    u32 m_dwBootCodeSpareBlocks = 0;
    u8* m_HeaderPage_p[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};
    u8* m_BitmapPage_p[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};
    u8* m_CodedPage_p[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};

private:
    u32 ProgBlocks() const;
    bool Valid(int j) const;
    bool ListedBad(int s, u32 blk) const;
    u32 BootEnd() const { return m_dwNumHeaderCpy + m_dwBootCodeBlocks * m_dwBootCodeCopies; }
    void ReadPartitions();
    void BuildHeader(int s, u32 copy, const u8* image);
    void BuildBitmap(int s);
    // dst = src in target order with the chunk codes added, back in bus order.
    void CodePage(const u8* src, u8* dst);
    // Each chunk's stored code against the code of the chunk; false at the first mismatch.
    bool ChunksMatch(u8* page, int index, int dut);
    void ToTargetOrder(u8* page);
    bool FailSocket(int s, const char* line);

    // DUTs whose bitmap pages carried data in this scan.
    u8 m_tabled_duts = 0;
};
