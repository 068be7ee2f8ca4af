// "GHT NAND Training": each bad block of the user area is replaced by the next good block of
// a replacement area of T + 2 blocks at the top of the device; the socket's table goes into
// its two highest good blocks (the image's last two blocks as templates): the next free
// replacement block in page 0, a bit mask of the replaced user blocks in page 3 and the list
// of replaced blocks from page 4 on, with a parity code per 256 bytes on large pages.
#pragma once
#include "bbm/BBSchemeGlue.h"
#include "bbm/BadBlockMgr.h"

class BBMgr_MTK_GHT : public BadBlockMgr {
public:
    using BadBlockMgr::BadBlockMgr;
    void Initialize() override;
    void BlockNumTranslate(u32 logical, u32 phys[4]) override;
    u32 NumBlocksProgGet() override { return m_dev_blocks; }
    u32 NumBlocksReadGet() override { return m_dev_blocks; }
    u32 NumWordsProgPerPageGet(u32 blk, u32 page) override;
    u32 NumWordsReadPerPageGet(u32 blk, u32 page) override;
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    bool BadBlocksReadNotify() override;
    void NewImageDataNotify() override {}
    ~BBMgr_MTK_GHT() override;
    // True when the host said stop.
    virtual bool CalculateReplacementBlks();

    // The code of each 256-byte chunk of the first 2048 main bytes into the spare area.
    void UpdateECCLargeBlk(u8* main, u8* spare);

    u32 m_usRBAStart = 0;
    u32 m_usRBANum = 0;
    u32 m_usUBAStart = 0;
    u32 m_usBitMaskSize = 0;  // K
    u32 m_usBBTSize = 0;      // T
    u32 m_PageBytes = 0;
    u32 m_NextFree[MAX_SOCKET_NUM] = {0, 0, 0, 0};
    u32 m_EffectiveBlocks = 0;
    u8* m_pBBTList[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};
    u8* m_pBitMask[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};
    u8* m_pPageBuf[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};
    u32 m_TableBlock[MAX_SOCKET_NUM][2] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
    // Sockets whose replacements were assigned; a failed one translates to itself.
    bool m_Valid[MAX_SOCKET_NUM] = {false, false, false, false};

private:
    void BuffersFree();
    bool Listed(int s, u32 blk) const;
    // Posts text for DUT s and fails it; true when the host said stop.
    bool SocketFail(int s, const char* format);
    u32 ListPages() const;
};
