// The NR relocation-table schemes: every good block of the user area stays at its own
// number and each bad block of a socket is replaced by a good block of a reserved area,
// counted down from the area's upper end (or, for the boot-ROM variant, optionally up from
// its start). Each socket's pairs go into the first bytes of the last page of logical
// block 0 ("NR", count, bad/replacement pairs), the rest of that page is the image's, and
// the page may carry a spare-area code. The device's top R blocks carry no image data.
// Large-page parts only (64 spare bytes).
//
// One engine; each registered id is the engine with a constant Config.
#pragma once
#include "bbm/BBSchemeGlue.h"
#include "bbm/BadBlockMgr.h"
#include "bbm/skip/SkipFamily.h"

class BBMgr_NRTable : public BadBlockMgr {
public:
    // Where the reserved area and its settings come from.
    enum AreaRule {
        kAreaMon,  // "MON: ..." settings: R, force fill, next block X; downward from X
        kAreaRba,  // "RBA area: ..." settings and "Reserved block direction"
    };
    // What the table page's spare area gets when the code is on.
    enum SpareCode {
        kCodeSixByte,       // six-byte word code at 40 + 6i
        kCodePaired,        // paired 256-byte code at 40 + 6i; "ECC Byte Swap Enable"
        kCodeInternalFF,    // FFh at 16i + 8 .. 16i + 15 for the device's own ECC
        kCodeSixByteOrFF,   // six-byte code below "OMAP ECC Block Cnt" > 0, else the FFh bytes
        kCodeBootRomBch,    // 30 boot-ROM BCH parity bytes at 32 .. 61, reversed
    };
    // Which DUTs need the device's on-chip ECC for a block.
    enum OnChipEcc {
        kOnChipNone,        // never
        kOnChipAll,         // all four, every block
        kOnChipFromCount,   // all four from block "OMAP ECC Block Cnt" on
    };

    struct Config {
        const char* class_name;        // debug-console lines
        bbm::SchemeFileNameText file;  // error source
        AreaRule area;
        SpareCode code;
        OnChipEcc on_chip;
        bool x16_bch_pair_swapped;     // BCH parity of an x16 page over a pair-swapped copy
        bool block_4015_good;          // block 4015 bad fails its socket
    };

    BBMgr_NRTable(const Config& config, BBM_SCHEME_CTOR_PARAMS);
    void Initialize() override;
    void BlockNumTranslate(u32 logical, u32 phys[4]) override;
    u32 NumBlocksProgGet() override;
    u32 NumBlocksReadGet() override;
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    bool BadBlocksReadNotify() override;
    u16 QueryExpOnChipECCState(int blk) override;
    ~BBMgr_NRTable() override;
    // start is not used: a bad block's replacement is not translated again.
    virtual void BlockNumTranslate(u32 logical, u32 phys[4], u32 start);

    u32 m_ReservedNum;       // R
    u32 m_ReservedNext;      // X: the count runs down from X - 1 (the RBA area's end)
    u32 m_RBAStart;          // first block of an upward count
    u8 m_bUpdateECC;
    u8 m_bECCByteSwap = 0;
    u8 m_bForceFillFF = 0;
    u8 m_bDownward = 1;
    s32 m_OMAPECCBlockCnt = 1;
    u32* m_pReplBlk[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};
    u8* m_pNRPage[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};
    // Entries of m_pReplBlk that hold replacements; 0 for a failed socket, which
    // translates to itself.
    u32 m_ReplValid[MAX_SOCKET_NUM] = {0, 0, 0, 0};

private:
    void SettingsRead();
    void BuffersAllocate();
    void BuffersFree();
    // False when the socket cannot be given its replacements (posted and reported).
    bool SocketFits(int s, bool& stop);
    void SocketBuild(int s);
    u32 ReplacementOf(int s, u32 blk) const;
    void SpareCodeWrite(u8* page);
    void BchWrite(u8* page);
    u32 TableBytes() const { return 4 * m_ReservedNum + 4; }

    const Config& m_config;
    u32 m_page_buf_bytes = 0;
};
