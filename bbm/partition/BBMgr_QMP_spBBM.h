// "QMP with Special BB Mark": the 16-partition scheme that, under "bad block detection",
// finds factory bad blocks by a marker of a few bytes in the main area of one or more pages
// of every block (any byte not FFh: bad) instead of the spare-area mark.
#pragma once
#include "bbm/partition/BBMgr_QualcommMPF.h"

class BBMgr_QMP_spBBM : public BBMgr_QualcommMPF {
public:
    BBMgr_QMP_spBBM(BBM_SCHEME_CTOR_PARAMS);
    ~BBMgr_QMP_spBBM() override;
    void Initialize() override;
    int BB_QueryStyle() override { return BBMARK_PAGECHECK; }
    int BB_InitialHandleBBMark() override;
    int BB_MarkQueryPage(int index, int blk, int& page, u16* expected, u16* mask) override;
    u16 BB_MarkAnalyzePageResult(int index, int blk, u16* mismatch) override;
    int BB_MarkGetNumPages(int /*blk*/) override { return m_bbm_pages; }
    bool BB_GetBadBlockInfo(u8* perBlock) override;

    u8* m_BBTable = nullptr;  // per block: bit k = found bad on DUT k by the page check
    u16 m_bbm_page = 0;       // first page checked
    u16 m_bbm_pages = 2;      // pages checked from it
    u16 m_bbm_main_loc = 0;   // first main-area bus word of the marker
    u16 m_bbm_main_bytes = 0;  // marker bytes

private:
    void ReadPlacement();
    // Stops a page check on a bus that is neither 8 nor 16 bits.
    void CheckWidth(u16 line) const;
    [[noreturn]] void RaiseText(u16 line, const char* text) const;
};
