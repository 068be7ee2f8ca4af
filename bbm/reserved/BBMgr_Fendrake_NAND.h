// "Fendrake NAND": good user blocks keep their numbers; each bad user block of a socket is
// replaced from the bottom of a reserved area at the device's top, and the socket's five
// highest good blocks carry its tables: a block map (two copies, 16-bit entry per block:
// replacement minus the area's first block) and a two-bit bad-block table (three copies).
// Every table page has a 3-byte Hamming code per 512 main bytes at spare 40 + 3c, and page
// 0 of each table block a marker in the page's last four bytes.
#pragma once
#include "bbm/BBSchemeGlue.h"
#include "bbm/BadBlockMgr.h"

class BBMgr_Fendrake_NAND : public BadBlockMgr {
public:
    explicit BBMgr_Fendrake_NAND(BBM_SCHEME_CTOR_PARAMS);
    void Initialize() override;
    void BlockNumTranslate(u32 logical, u32 phys[4]) override;
    u32 NumBlocksProgGet() override;
    u32 NumBlocksReadGet() override;
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    bool BadBlocksReadNotify() override;
    int HasSpecialBBmark() override { return 1; }
    u16* GetSpecialBBmark() override { return m_SpecialBBmark_p; }
    ~BBMgr_Fendrake_NAND() override;
    virtual void MapTableGenerate();
    virtual u32 FindReplacement(u32 bad, u16 index, int socket);
    virtual void UPDATE_BBT(u32 blk, u8* table);
    virtual void UPDATE_BBM(u32 blk, u8* table, u32 replacement);
    virtual void InsertTableMarker(u32 logical, u8* page);
    // Code of data[0 .. 511] read as 16-bit words of bytesPerWord bytes each.
    static void ECC_Hamming_3BYTE(const u8* data, u8* ecc, u8 bytesPerWord);

    static const char BBM1_MARKER[5];
    static const char BBM0_MARKER[5];
    static const char BBT1_MARKER[5];
    static const char BBT0_MARKER[5];
    static const char NFI_MARKER[5];

    u8* m_BlankPage_p = nullptr;
    u32 m_BBTPageCount = 0;
    u16 m_MarkerLen;
    u32 m_TableBase;
    u8* m_BBT_p[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};
    u8* m_BBM_p[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};
    u16* m_SpecialBBmark_p = nullptr;

private:
    u32 BbmPages() const;
    u32 TableWindow() const { return m_img_blocks - m_blk_bad_max; }
    u32 ReservedStart() const { return m_dev_blocks - m_blk_bad_max - 5; }
    bool Listed(int s, u32 blk) const;
    void BuffersFree();
    void MarkArrayBuild();
    void CodesWrite(u8* page) const;
    // The replacement words were written by the last table build.
    bool m_built = false;
};
