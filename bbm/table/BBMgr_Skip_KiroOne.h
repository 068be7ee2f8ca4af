// "Skip KiroOne": each socket's image blocks skip that socket's bad blocks, counted from
// block 0; block 0 page 15 carries the socket's bad-block list between two marker words,
// with a CRC-32 of the main area in the spare area. Nothing is read back.
#pragma once
#include "bbm/BadBlockMgr.h"
#include "bbm/BBSchemeGlue.h"

// Both halves reversed: the value's bytes in the other order.
u32 EndianSwap(unsigned long v);
u16 EndianSwap(unsigned short v);

class BBMgr_Skip_KiroOne : public BadBlockMgr {
public:
    using BadBlockMgr::BadBlockMgr;
    void Initialize() override;
    // The skip translation from block 0; a result past the device raises 40 on any socket.
    void BlockNumTranslate(u32 logical, u32 phys[4]) override;
    u32 NumBlocksProgGet() override;
    u32 NumBlocksReadGet() override;
    // Block 0 page 15: each socket's table page; all other pages the image's.
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    bool BadBlocksReadNotify() override;
    ~BBMgr_Skip_KiroOne() override;

    void MapBlocks();
    static void crc32_init();
    static u32 calc_crc(unsigned char* data, int len);

    u8* m_BadBlkHi_p[4] = {nullptr, nullptr, nullptr, nullptr};
    u8* m_BadBlkLo_p[4] = {nullptr, nullptr, nullptr, nullptr};
    u32* m_BadBlkList_p[4] = {nullptr, nullptr, nullptr, nullptr};
    u32 m_StartMarker = 0;
    u32 m_EndMarker = 0;
    u8* m_TablePage_p[4] = {nullptr, nullptr, nullptr, nullptr};
    u32 m_BadBlkCount[4] = {0, 0, 0, 0};
    static u32 crctab[256];

private:
    void BuildTablePage(int s);
};
