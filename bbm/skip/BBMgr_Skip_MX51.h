// "Skip_MX51": the boot-area placement for 4096 + 224-byte pages and an i.MX51 boot ROM.
// The copy holds four pages of 538-byte chunks; the record gets three more fields and a
// BCH-8 code on chunks 0 and 1; page 0 of the block the record names as bad-block table
// ("BADT") gets the socket's list of bad blocks.
#pragma once
#include "bbm/skip/BootAreaSkip.h"

class BBMgr_Skip_MX51 : public BBMgr_BootAreaSkip {
public:
    BBMgr_Skip_MX51(BBM_SCHEME_CTOR_PARAMS);
    int HasSpecialBBmark() override { return 1; }
    u16* GetSpecialBBmark() override { return m_special_bbmark; }
    ~BBMgr_Skip_MX51() override;

    static const Layout kLayout;
    static const u32 kMarkEntries = 200;
    static const u32 kNoTableBlock = 0xFFFFFFFFu;

    // Logical block whose page 0 is the bad-block table (kNoTableBlock: none).
    u32 TableBlock() const { return m_bbt_blk; }

protected:
    void GeometryCheck() override;
    [[noreturn]] void SignatureMissing(u32 index) override;
    void InitializeMore() override;
    void PatchCopy(int dut, u8* copy) override;
    void OtherPageData(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4]) override;

private:
    void SpecialMarksBuild();
    // False when the host asked to stop.
    bool TablePageBuild(int dut, u8* page);

    u16* m_special_bbmark = nullptr;
    u32 m_bbt_blk = kNoTableBlock;
    u8* m_page_buf[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};
};
