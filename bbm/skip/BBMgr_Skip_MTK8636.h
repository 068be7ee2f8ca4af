// "Skip MTK8636": the skip placement with its own bad-block detection: the scan reads
// pages 0 and 1 of every block, and a block is bad on a DUT when byte 1024 or 1025 of
// either page reads 00. 8-bit 2048 + 64-byte parts only.
#pragma once
#include "bbm/BBMgr_Skip.h"

class BBMgr_Skip_MTK8636 : public BBMgr_Skip {
public:
    BBMgr_Skip_MTK8636(BBM_SCHEME_CTOR_PARAMS);
    void Initialize() override;
    int BB_QueryStyle() override { return BBMARK_PAGECHECK; }
    int BB_InitialHandleBBMark() override;
    int BB_MarkQueryPage(int index, int blk, int& page, u16* expected, u16* mask) override;
    u16 BB_MarkAnalyzePageResult(int index, int blk, u16* mismatch) override;
    int BB_MarkGetNumPages(int /*blk*/) override { return 2; }
    bool BB_GetBadBlockInfo(u8* perBlock) override;
    ~BBMgr_Skip_MTK8636() override;

private:
    // One byte per device block, bit k = bad on DUT k; from the module's heap.
    u8* m_bb_info = nullptr;

    // The two mark words: the middle of the main area.
    u32 MarkPos1() const { return m_mainarea_sz_bytes / 2; }
    u32 MarkPos2() const { return m_mainarea_sz_bytes / 2 + 1; }
};
