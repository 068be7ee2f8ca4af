// "Dovrane RBA style": each bad block of a socket is replaced by a block counted down from
// the top N of a reserved area of R blocks; the pairs go into a list page of block 0 and a
// header of device values into page 0, each value in a selectable byte order, the 512-byte
// part carrying them protected by a line/column code and a CRC byte in the spare area. The
// list can be read back from block 0 as the device's bad-block information.
#pragma once
#include "bbm/BBSchemeGlue.h"
#include "bbm/BadBlockMgr.h"

class BBMgrDovraneRBA : public BadBlockMgr {
public:
    BBMgrDovraneRBA(BBM_SCHEME_CTOR_PARAMS);
    void Initialize() override;
    void BlockNumTranslate(u32 logical, u32 phys[4]) override;
    u32 NumBlocksProgGet() override;
    u32 NumBlocksReadGet() override;
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    void PageDataGetRead(u32 blk, u32 page, u8*& dst, ImagePageInfo& window) override;
    bool BadBlocksReadNotify() override;
    int BB_QueryStyle() override { return BBMARK_TABLE; }
    int BB_InitialHandleBBMark() override;
    int BB_TableQueryPage(int index, int& blk, int& page) override;
    int BB_TableAnalyzeResult(int index, u16** socketPages) override;
    int BB_TableGetNumPages() override { return 1; }
    bool BB_GetBadBlockInfo(u8* perBlock) override;
    u32 ErrorBitsAllowedPerSector(int blk) override;
    u32 TotallyErrorBitsAllowedInBlock(int blk) override;
    ~BBMgrDovraneRBA() override;
    // start is not used.
    virtual void BlockNumTranslate(u32 logical, u32 phys[4], u32 start);

    u32 m_ReservedBlocks;  // R
    u32 m_NextReserved;    // N
    u32 m_SwapMode = 2;
    u8* m_TablePage_p[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};
    u32* m_ReplBlock_p[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};
    u32 m_ManufID = 0;
    u32 m_DeviceID = 0;
    u32 m_ListOffset = 0;
    s32 m_TableState[MAX_SOCKET_NUM] = {-1, -1, -1, -1};
    u8* m_BadBlockInfo_p = nullptr;
    u8* m_OutPage_p[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};
    s32 m_MaxErrBits = -1;
    s32 m_NoErrStart = 0;
    s32 m_NoErrCount = 0;
    // Entries of m_ReplBlock_p that hold replacements; 0 for a failed socket, which
    // translates to itself.
    u32 m_ReplValid[MAX_SOCKET_NUM] = {0, 0, 0, 0};

private:
    u32 SettingRequired(const char* name);
    // The list page of block 0, or 0 when the page size has none.
    u32 ListPage() const;
    u32 ListStart() const { return m_mainarea_sz_bytes == 2048 ? 1024 : 0; }
    void Put(u8* p, u32 value) const;
    u32 Get(const u8* p) const;
    // DUT s's device block for logical, following chains at most steps replacements;
    // false when the chain does not end within them.
    bool Follow(int s, u32 logical, u32 steps, u32& phys) const;
    bool SocketFails(int s, bool& stop);
    void TableBuild(int s);
    void ChunkCode(u8* page, u32 offset, u32 spareAt);
    u8* OutPage(int s);
};
