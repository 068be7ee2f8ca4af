// "MTK Android Nand Writer 6516": the skip placement plus one logical block more, the
// re-mark block. It always lies on the device's last block, on every socket, and tells
// the target's software that it is to re-mark bad blocks itself: pages 0, 1, P - 4 and
// P - 2 carry MARK and a zero marker byte, page P - 1 the socket's bad-block list
// (big-endian u32, rest zero), every other page is blank. Erase goes through the
// translation, so the re-mark block is erased with the image.
#pragma once
#include "bbm/BBMgr_Skip.h"

class BBMgr_MTK6516 : public BBMgr_Skip {
public:
    // Written with its terminating zero: 41 bytes.
    static const char MARK[];
    static const u32 kMarkBytes = 41;

    using BBMgr_Skip::BBMgr_Skip;
    using BBMgr_Skip::BlockNumTranslate;
    void Initialize() override;
    // The skip count plus the re-mark block.
    u32 NumBlocksProgGet() override;
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    bool BadBlocksReadNotify() override;
    int NeedBBMStyleErase() override { return 1; }
    ~BBMgr_MTK6516() override;
    // The re-mark block goes to the last device block, bad or not; others skip from start.
    void BlockNumTranslate(u32 logical, u32 phys[4], u32 start) override;
    // Exchanges the bytes of each pair from the start while the pair starts below len.
    virtual void SwapBuff(u8* buf, u32 len);

private:
    // Marker position when "BB: mark position" is absent or holds its default 0x0FFFFFFF.
    static const u32 kDefaultMarkPos = 24;

    u32 m_remark_blk = ~0u;
    u8 m_bSetBBTable = 0;
    u32 m_mark_pos = kDefaultMarkPos;
    u8* m_page_buf[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};
    // The text page, then the blank page: the host's image window is never written.
    u8* m_fixed_pages = nullptr;

    u8* PageAlloc(u32 pages);
    void BuildFixedPages();
    u8* ListPage(int dut);
    bool FailRemarkCollisions();
};
