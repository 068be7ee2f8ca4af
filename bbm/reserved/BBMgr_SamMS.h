// "Samsung Windows CE style": good blocks keep their numbers; each socket's bad blocks are
// replaced by blocks counted down from just below its highest good block, which holds the
// remapping table: a count word and one 16-bit word per device block, over pages 1 to
// G - 1. The image is written one page on: its first page goes to page 0 of the table
// block, device page p of logical block b gets image page b x G + p + 1.
#pragma once
#include "bbm/BBSchemeGlue.h"
#include "bbm/BadBlockMgr.h"

class BBMgr_SamMS : public BadBlockMgr {
public:
    using BadBlockMgr::BadBlockMgr;
    ~BBMgr_SamMS() override;

    void Initialize() override;
    void BlockNumTranslate(u32 logical, u32 phys[4]) override;
    u32 NumBlocksProgGet() override;
    u32 NumBlocksReadGet() override;
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    bool BadBlocksReadNotify() override;

    // The position of device block blk's word in a socket's table.
    u8* GetPointerToBlockInBBFI(u8* table, u32 blk) const;

    struct Socket {
        u32 m_BBFIBlock = 0;
        u32 m_BBFICount = 0;
        u32 m_NextRepl = 0;
        u8* m_pBBFI = nullptr;
    };
    Socket m_sockets[MAX_SOCKET_NUM];
    u8* m_FirstPage_p = nullptr;
    u8* m_NextPage_p = nullptr;
    u8* m_SpareTemplate_p = nullptr;
    u32 m_BBFISize = 0;
    u32 m_SpareBytes = 0;

private:
    // The table counts 16-bit words, whatever the bus: main and spare words of a page.
    u32 TableMainWords() const { return m_mainarea_sz_bytes / 2; }
    u32 TableSpareWords() const { return m_spare_sz_bytes / 2; }
    u32 TableBlock() const { return m_dev_blocks - m_blk_bad_max - 1; }
    void* Alloc(u32 bytes);
    void Free(u8*& p);
    // Posts the failure of socket s; true when the host answered stop.
    bool FailSocket(int s);
    void SocketTableBuild(int s, bool& stop);
    void PageSpareWrite(u8* page);
    // Image page at byte offset of the image into page, 0xFF where the host gives none.
    void ImagePageFetch(u32 offset, u8* page);
};
