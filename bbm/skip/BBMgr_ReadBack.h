// "BBM_ReadBack": reads a range of device blocks back into the image, at the same place
// or packed to the image start ("BBM RB: Move Read Blocks"). Nothing is moved around bad
// blocks: a bad block's pages get no buffer unless "BBM RB: Read Bad Blocks" is set, and
// no socket fails for bad blocks. An optional special mark replaces the device's mark.
#pragma once
#include "bbm/BadBlockMgr.h"
#include "bbm/BBSchemeGlue.h"

class BBMgr_ReadBack : public BadBlockMgr {
public:
    using BadBlockMgr::BadBlockMgr;
    void Initialize() override;
    // The device block of the range; a socket on which it is bad goes to block 0.
    void BlockNumTranslate(u32 logical, u32 phys[4]) override;
    u32 NumBlocksProgGet() override;
    u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
    // The read rules per socket: a socket on which the block is bad gets nothing.
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    // Null outside the range and, unless bad blocks are read, when the block is bad on
    // the DUT being read.
    void PageDataGetRead(u32 blk, u32 page, u8*& data, ImagePageInfo& window) override;
    bool BadBlocksReadNotify() override { return false; }
    int HasSpecialBBmark() override { return m_default_mark == 0; }
    u16* GetSpecialBBmark() override { return m_special_bbmark; }
    ~BBMgr_ReadBack() override;

private:
    u8 m_read_bad = 0;
    u8 m_move = 0;
    u32 m_rb_start = 0;
    u32 m_rb_total = 0;
    u8 m_default_mark = 1;
    u16* m_special_bbmark = nullptr;

    void ReadSettings();
    void BuildSpecialMark(u32 style);
    void Post(const char* format, ...) __attribute__((format(printf, 2, 3)));
    u32 DeviceBlock(u32 logical) const { return m_move ? logical + m_rb_start : logical; }
    bool Listed(int dut, u32 deviceBlk) const;
    // The listed test with its debug line on page 0.
    bool BadOn(int dut, u32 blk, u32 page) const;
    // The window's page for the logical page (40 when it is not wholly inside); null
    // outside the range.
    u8* RangePage(u32 blk, u32 page, ImagePageInfo& window);
};
