// "None_IgnoreBB": every logical block on the device block of the same number, as "None";
// a block listed bad on a socket gets no data there (the other sockets program it), and a
// read from that socket leaves it out. Block 0 is always programmed. No bad-block count
// or position fails a socket.
#pragma once
#include "bbm/BBMgr_None.h"

class BBMgr_None_IgnoreBB : public BBMgr_None {
public:
    using BBMgr_None::BBMgr_None;
    void Initialize() override;
    void BlockNumTranslate(u32 logical, u32 phys[4]) override;
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    void PageDataGetRead(u32 blk, u32 page, u8*& dst, ImagePageInfo& window) override;
    bool BadBlocksReadNotify() override;
    ~BBMgr_None_IgnoreBB() override;

    // Per DUT: entry b = b for a usable block, 0 for a listed bad one (block 0 stays usable).
    void MapBlocks();

    u32* m_blk_map[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};

private:
    bool Dropped(int dut, u32 blk) const { return blk != 0 && blk < m_dev_blocks && m_blk_map[dut][blk] == 0; }
};
