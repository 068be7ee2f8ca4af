// The VRX replacement-table schemes: every good block of the user area stays at its own
// number, each bad user-area block of a socket is replaced by a good block of a reserved
// area handed out downward from the reserved area's top, and each socket's pairs go into a
// table page (signature, count, redirect index, bad/replacement pairs) in page 0 of its
// table blocks. The table blocks' other pages are one fill page for every socket, or the
// image's own pages.
//
// One engine; each registered id is the engine with a constant Config.
#pragma once
#include "bbm/BBSchemeGlue.h"
#include "bbm/BadBlockMgr.h"

class BBMgr_VRXTable : public BadBlockMgr {
public:
    // Where the table goes.
    enum TableRule {
        kTableWindow,   // two copies on the lowest and highest good blocks of a window
        kTableBlock0,   // one copy on block 0
        kTableSearch,   // first good block from the table block up, and from the reserved
                        // area's start down (each step over a bad block not above the first
                        // copy reported)
        kTableLastTwo,  // the last two blocks, bad or not (a bad one reported)
    };
    // How a generated page is laid out and coded.
    enum PageLayout {
        kPageBch4Gf14,  // big-endian words in the main area; BCH-4 parity at spare 16i + 9
        kPageRs528,     // little-endian words in the data bytes of 528-byte sectors; RS parity
        kPageBch4Gf13,  // as kPageBch4Gf14 with the GF(2^13) code of the sector and nine FFh
        kPage16Bit,     // 81 7E, then little-endian 16-bit count and pairs over FFh; the
                        // Hamming code of main bytes 0-511 in spare bytes 6-8
    };
    // Where the areas lie.
    enum Geometry {
        kGeometryFixed,         // the Config's block numbers
        kGeometryTopPer1024,    // 32 reserved blocks per 1024 at the top, the table 32 (main
                                // areas above 2048 bytes: 16) below them, its duplicate just below
        kGeometryBelowLastTwo,  // 20 reserved blocks per 1024 below the last two, which hold
                                // the table; every block is a logical block
    };
    // Which list entries the walk replaces, and what it counts.
    enum Walk {
        kWalkUserArea,      // those below the reserved area; the count adds the skipped
                            // reserved blocks to the listed blocks below the count limit
        kWalkUpToTable,     // those up to the table block; the count is the replacements and
                            // the skipped reserved blocks; the reserved start is kept
        kWalkUpToReserved,  // those up to the reserved start, counted the same way
    };

    struct Config {
        const char* class_name;        // debug-console lines
        bbm::SchemeFileNameText file;  // error source
        u32 uba_start;                 // user area
        u32 uba_num;                   // (these four and prog_extra: kGeometryFixed only)
        u32 rba_start;                 // reserved area: rba_start .. N - 1
        u32 bbt_block;                 // logical table blocks
        u32 bbt_dup_block;             // (kTableWindow only)
        TableRule table;               // kTableWindow: the window is bbt_block .. rba_start - 1
        u32 prog_extra;                // NumBlocksProgGet = uba_num + prog_extra
        u32 signature;
        bool count_below_rba;          // first count: listed blocks below rba_start, else below bbt_block
        bool block0_allowed;           // base checks without the block-0 check
        PageLayout layout;
        Geometry geometry = kGeometryFixed;
        Walk walk = kWalkUserArea;
        bool fill_page = true;               // else the table blocks' other pages are image data
        bool reserved_in_total_line = true;  // the first line's second number
    };

    BBMgr_VRXTable(const Config& config, BBM_SCHEME_CTOR_PARAMS);
    void Initialize() override;
    void BlockNumTranslate(u32 logical, u32 phys[4]) override;
    u32 NumBlocksProgGet() override;
    u32 NumBlocksReadGet() override;
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    bool BadBlocksReadNotify() override;
    ~BBMgr_VRXTable() override;

    // True when the host answered stop for a socket whose list the reserved area cannot serve.
    bool MapBlocks();
    void BMPBufferGenerate();
    // BCH-4 parity of each 512-byte sector of main into spare bytes 16i + 9 .. 16i + 15; in
    // kPage16Bit the Hamming code of main bytes 0-511 into spare bytes 6-8.
    void SetSpareAreaValues(u8* main, u8* spare);
    // kPage16Bit: the complemented 3-byte Hamming code of data[0..511] into out[0..2];
    // otherwise the RS parity of one 528-byte sector: data[0..511], out = its spare[0..15].
    void Calculate_ECC(u8* data, u8* out);
    // The GF(2^13) sector code of kPageBch4Gf13 (called with 4224, 4172, 4, 521, 7).
    void CalculateECC(const u8* data, u8* parity, int n, int k, int t, int dataLen, int parityLen);

    struct BadBlkInfo {
        u32 dwSignature;
        u32 dwBadBlkCnt;
        u32 dwReDirectBlkIdx;
    };

    u32 m_usRBAStart = 0;
    u32 m_usRBANum = 0;
    u32 m_usUBAStart = 0;
    u32 m_usUBANum = 0;
    u8* m_pBBTPage[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};
    BadBlkInfo m_stBadBlkInfo[MAX_SOCKET_NUM] = {};
    u32* dwBlockMap[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};
    u32 m_usBBTBlock = 0;
    u32 m_usBBTDupBlock = 0;
    u8* m_PBankpage = nullptr;

private:
    bool Listed(int s, u32 blk) const;
    bool IsTableBlock(u32 blk) const;
    void GeometrySet();
    // The walk of kWalkUserArea into the socket's replacement words and header.
    void WalkUserArea(int s);
    // The counting walks; true when the host answered stop for the socket.
    bool WalkCounted(int s);
    void Place(int s);
    void PlaceSearch(int s);
    void PlaceLastTwo(int s);
    void TableAreaReport(int s, int copy);
    void Table16Bit(int s, u8* page);
    // n bytes of a socket's page on the debug console, 16 to a line.
    void DumpPage(int s, const u8* p, u32 n, const char* what);
    // Sectors of a page: main bytes / 512, rounded up.
    u32 Sectors() const { return (m_mainarea_sz_bytes + 511) / 512; }
    // Bytes a page holds for the table content.
    u32 TableCapacity() const;
    void* Alloc(u32 bytes, const char* text);
    void PageCode(u8* page);
    void BuffersFree();

    const Config& m_config;
    u32 m_page_buf_bytes = 0;
    u32 m_prog_blocks = 0;
    bool m_geometry_fits = true;
};

class BBMgrRBAVRX25 : public BBMgr_VRXTable {
public:
    BBMgrRBAVRX25(BBM_SCHEME_CTOR_PARAMS);

protected:
    BBMgrRBAVRX25(const Config& config, BBM_SCHEME_CTOR_PARAMS) : BBMgr_VRXTable(config, BBM_SCHEME_CTOR_ARGS) {}
};

class BBMgrRBAVRX22 : public BBMgrRBAVRX25 {
public:
    BBMgrRBAVRX22(BBM_SCHEME_CTOR_PARAMS);
};

class BBMgrRBAVRX14 : public BBMgr_VRXTable {
public:
    BBMgrRBAVRX14(BBM_SCHEME_CTOR_PARAMS);
};

class BBMgrRBA4BCM : public BBMgr_VRXTable {
public:
    BBMgrRBA4BCM(BBM_SCHEME_CTOR_PARAMS);
};

class BBMgrROSTANE : public BBMgr_VRXTable {
public:
    BBMgrROSTANE(BBM_SCHEME_CTOR_PARAMS);
};
