// "Skip with KWF": the image placed as by "Skip Bad Blocks", its last four logical blocks
// being boot copies on the last good blocks of each device. Page 0 of each boot copy holds
// a KWF record, rewritten per socket so that its block numbers name that socket's blocks,
// with fresh sector codes in its four 528-byte sectors.
#pragma once
#include "bbm/BadBlockMgr.h"
#include "bbm/BBSchemeGlue.h"

class BBMgr_Skip_KWF : public BadBlockMgr {
public:
    using BadBlockMgr::BadBlockMgr;
    void Initialize() override;
    void BlockNumTranslate(u32 logical, u32 phys[4]) override;
    u32 NumBlocksProgGet() override;
    // The boot copies are not read back.
    u32 NumBlocksReadGet() override;
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    int HasSpecialBBmark() override { return 1; }
    u16* GetSpecialBBmark() override { return m_special_bbmark; }
    ~BBMgr_Skip_KWF() override;
    // Below the boot copies: the skip translation from start (40 past the device, any
    // socket); the boot copies: counted back from the device end past the bad blocks.
    virtual void BlockNumTranslate(u32 logical, u32 phys[4], u32 start);

    static const u32 kBootCopies = 4;
    static const u32 kMarkEntries = 56;

private:
    bool IsBootCopy(u32 blk) { return blk + kBootCopies >= NumBlocksProgGet(); }
    u32 BootCopyBlock(int dut, u32 blk);
    void PatchRecord(int dut, u8* page) const;

    u8* m_page_buf[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};
    u16* m_special_bbmark = nullptr;
};
