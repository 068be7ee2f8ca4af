// "Skip Cimbo": plain skipping from block 0, with the partition settings (all optional)
// choosing the blocks that get image data, and block 0 page 0 carrying per socket a header
// of nine named partitions with their byte offsets and sizes on that socket's device,
// guarded by a BCH-8 code per sector in the spare area.
#pragma once
#include "bbm/partition/BBMgr_PartitionEngine.h"

class BBMgr_Skip_Cimbo : public BBMgr_PartitionEngine<BBMgr_Skip> {
public:
    static const u32 kHeadBytes = 428;
    static const u32 kEntries = 9;

    BBMgr_Skip_Cimbo(BBM_SCHEME_CTOR_PARAMS);
    ~BBMgr_Skip_Cimbo() override;
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    // The base checks; the headers when they end without a stop request.
    bool BadBlocksReadNotify() override;

    // Builds the four sockets' headers; returns 0.
    int GenerateHead();
    const u8* Head(int s) const { return m_head + kHeadBytes * static_cast<u32>(s); }

    u8* m_page_buf[4] = {nullptr, nullptr, nullptr, nullptr};
    // Main bytes per block.
    u32 m_blocksize = 0;
    u8* m_head = nullptr;

protected:
    void InitializeStep(InitStep step, u32 index) override;

private:
    void CheckContiguity();
    // Device blocks of logical block b on the four sockets (error 40 past the device).
    void Physical(u32 b, u32 phys[4]);
};
