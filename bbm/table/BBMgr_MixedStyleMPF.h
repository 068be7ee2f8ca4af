// "Mixed style Multiple Partition" (id 0x9c): up to 16 partitions from the optional
// "QMP Partition %d ..." settings (numbered from 1), each with its own style:
//   0 None         one to one; a bad block is not programmed on its socket
//   1 skip bb      skip forward from Start
//   2 BB map skip  skip backward from End; only the top Length blocks belong to it; table
//   3 BB map none  one to one, as style 0; table
// Page 0 of every block of a table partition (2 or 3) carries the socket's two-bit table in
// 528-byte chunks: 512 bitmap bytes (2048 blocks), the signature "Bbt0" / "1tbB" at 514 in
// chunk 0, version 01 at 1040 in chunk 1, and each chunk's Reed-Solomon parity at 518.
// With a table partition the bad-block scan reads those tables back.
//
// While programming (host operations 3 and 10), logical block 0 and the last table block
// trade places, so that the last table block is written first.
#pragma once
#include "bbm/BBSchemeGlue.h"
#include "bbm/codes/ReedSolomonCode.h"
#include "bbm/table/TwoBitTable.h"

class BBMgr_MixedStyleMPF : public BadBlockMgr {
public:
    static const u32 kParts = 16;
    static const u32 kNone = 0xFFFFFFFFu;

    BBMgr_MixedStyleMPF(BBM_SCHEME_CTOR_PARAMS);
    ~BBMgr_MixedStyleMPF() override;

    void Initialize() override;
    void BlockNumTranslate(u32 logical, u32 phys[4]) override;
    u32 NumBlocksProgGet() override { return m_dev_blocks < m_img_blocks ? m_dev_blocks : m_img_blocks; }
    u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    bool BadBlocksReadNotify() override;
    int BBMDisturbBlankCheck() override { return m_disturb_blank_check ? 1 : 0; }
    int BB_QueryStyle() override { return TablePartition() != kParts ? BBMARK_TABLE : BBMARK_DEFAULT; }
    int BB_InitialHandleBBMark() override;
    int BB_TableQueryPage(int index, int& blk, int& page) override;
    int BB_TableAnalyzeResult(int index, u16** pages) override;
    int BB_TableGetNumPages() override { return m_BBTablepages; }
    bool BB_GetBadBlockInfo(u8* perBlockArray) override;
    // Backward skip from e per socket, bounded above by end.
    virtual void Skip_Rev(u32 e, u32 phys[4], u32 end);

    // Index of the partition holding logical block b; kParts when none.
    u32 FindPartition(u32 b) const;
    bool IsPartitionUsed(u32 i) const {
        return m_PartStart[i] != kNone && m_PartLength[i] != 0 && m_PartLength[i] != kNone;
    }

    u32 m_PartDataStart[kParts] = {};
    u32 m_PartStart[kParts] = {};
    u32 m_PartEnd[kParts] = {};
    u32 m_PartLength[kParts] = {};
    u32 m_PartStyle[kParts] = {};
    u32 m_PartMaxBB[kParts] = {};
    bool m_PartNoPadding[kParts] = {};
    u8* m_TablePage_p[4] = {nullptr, nullptr, nullptr, nullptr};
    int m_BBTablepages = 0;
    int m_BBTablepagesPerBlock = 0;
    int m_TableLastPage[4] = {-1, -1, -1, -1};
    u8* m_BadBlockInfo_p = nullptr;
    ReedSolomonCode m_RSCode;
    u32 m_bbmarkLocation = 0;
    u16 m_bbmarkmask = 0xFF00;
    u32 m_BBMapBlock = kNone;
    u8* m_ImagePage_p = nullptr;

private:
    void ReadPartition(u32 i);
    void ShiftDataStarts();
    void PostPartitions();
    void SelectBlocks();
    // The first used partition of style 2 or 3, kParts when none.
    u32 TablePartition() const;
    // The block that trades places with logical block b while programming (b when none).
    u32 Exchanged(u32 b) const;
    void BuildTablePage(int s, u32 e, u32 page);
    u8* HostBuffer(u32 bytes);
    bool Setting(const char* format, u32 i, u32* value);
    [[noreturn]] void Raise(u32 code, u16 line, const char* text) const;

    bool m_disturb_blank_check = false;
    // Bitmap byte i of a page at i + 16 x (i / 512): 512 bytes per 528-byte chunk.
    static constexpr bbm::TwoBitLayout kBitmap = {bbm::TwoBitLayout::kSubPageGaps, 514, 4};
    bbm::TwoBitTable m_bitmap{kBitmap};
};
