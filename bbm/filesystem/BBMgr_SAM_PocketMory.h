// "Samsung PocketMory Filesystem": seven partitions per bank for the flash translation layer.
// Most blocks keep their place; partition 3 is packed onto good block pairs; bad blocks of
// partitions 4 and 7 are replaced from partition 6, the reserved area. Each bank gets two pages
// per socket: the VFL context (page 0 of the context block in partition 5: the bad-block list,
// the bitmap and the slot flags) and the system page (page 126 of the bank's first block).
// Generated pages carry a 7-byte parity per 512 bytes in the spare area. Parts with fewer than
// 127 pages per block have no system page and are refused.
#pragma once
#include "bbm/BBSchemeGlue.h"
#include "bbm/BadBlockMgr.h"

class BBMgr_SAMSUNG_Pocketmory : public BadBlockMgr {
public:
    explicit BBMgr_SAMSUNG_Pocketmory(BBM_SCHEME_CTOR_PARAMS);
    ~BBMgr_SAMSUNG_Pocketmory() override;

    void Initialize() override;
    void BlockNumTranslate(u32 logical, u32 phys[4]) override;
    u32 NumBlocksProgGet() override { return m_img_blocks; }
    u32 NumBlocksReadGet() override { return m_img_blocks; }
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    bool BadBlocksReadNotify() override;

    // 0 when socket lists blk as bad, else 1.
    int CheckInitialBad(u32 blk, int socket) const;
    // The spare bytes of a generated page: marks, metadata (byte 8 = 00 with flag 1), the
    // sector parities and the metadata parity with its copy.
    void MakeSpareData(const u8* page, u8* spare, int flag) const;

    static constexpr int kPartitions = 7;
    static constexpr int kMaxBanks = 4;
    static constexpr u32 kContextBytes = 2012;
    static constexpr u32 kListEntries = 800;
    static constexpr u32 kSystemPage = 126;

    u32 m_dwPad[kPartitions] = {};
    u32* m_BlockMap[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};
    u8* m_PageBuf[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};
    u8* m_BlankPage = nullptr;
    u32 m_PartStart[kPartitions] = {};
    u32 m_PartEnd[kPartitions] = {};
    u32 m_PartLength[kPartitions] = {};
    u32 m_PartOption[kPartitions] = {};
    u8* m_VFLCxt[MAX_SOCKET_NUM][kMaxBanks] = {};
    u32 m_BankDevStart[kMaxBanks] = {};
    u32 m_BankImgStart[kMaxBanks] = {};
    u32 m_dwTotBankNum = 1;
    u32 m_planes = 1;

private:
    u32 S(int n) const { return m_PartStart[n - 1]; }
    u32 E(int n) const { return m_PartEnd[n - 1]; }
    u32 L(int n) const { return m_PartLength[n - 1]; }
    u32 BankBlocks() const { return m_dev_blocks / m_dwTotBankNum; }
    bool Bad(int s, int k, u32 bankBlock) const { return CheckInitialBad(m_BankDevStart[k] + bankBlock, s) == 0; }
    void ReadSettings();
    void CheckLimits();
    void SelectBlocks();
    void MapBlocks();
    // The socket's contexts; false when a bank's list ran out of good reserve blocks.
    bool MakeVFLCxtLs(int s, int k);
    void FailSocket(int s, const char* format, int value);
    void PackPartition3(int s, int k);
    void ReplaceFromReserve(int s, int k, u32 first, u32 last);
    void PlaceContext(int s, int k);
    void BuildContextPage(int s, int k);
    void BuildSystemPage(int s, int k);
};
