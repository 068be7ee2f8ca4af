// "BBM ICERA": header-copy blocks at the bottom of the device, then the boot-code copies,
// then up to five file-system partitions. Page 0 of every header-copy block is, per socket,
// a header pointing at that device's four boot-code copies; page 1 a bitmap of the socket's
// bad blocks. Both carry a 16-bit code per 528-byte chunk. Boot code and partition data skip
// bad blocks inside their own areas. The bitmaps are read back on reprogramming.
//
// The 4-bit ECC variant (bbm/filesystem/BBMgr_ICERA_4bitECC.cpp) is this class with another
// IceraLayout: another chunk code, the last boot block in the header, another setting order.
#pragma once
#include "bbm/BBSchemeGlue.h"
#include "bbm/BadBlockMgr.h"

// How an ICERA scheme differs from "BBM ICERA".
struct IceraLayout {
    enum ChunkCode : u8 {
        kLineParity,  // 2-byte chunk code (mphalnand_ECCCalculate) over 528 bytes, own code bytes 0
        kBch4         // 8-byte chunk code (CalculateParity) over 528 bytes, the last chunk 520
    };
    const char* file = "..\\BBMgr_ICERA";
    const char* class_name = "BBMgr_ICERA";
    // Debug line that starts Initialize (null: none).
    const char* init_line = nullptr;
    // "ICERA: Max BB in Header Area" read after the other four settings.
    bool tolerance_last = false;
    // "UBA area exceeds device size." and "UBA start block is in RBA area." checks.
    bool device_checks = true;
    // Header bytes 56-59: the physical block of the last block of boot copy 3.
    bool last_boot_block = false;
    ChunkCode code = kLineParity;
    // Error code of a refused page buffer.
    u32 memory_error = 553;
};

class BBMgr_ICERA : public BadBlockMgr {
public:
    explicit BBMgr_ICERA(BBM_SCHEME_CTOR_PARAMS);
    BBMgr_ICERA(const IceraLayout& layout, BBM_SCHEME_CTOR_PARAMS);
    ~BBMgr_ICERA() override;

    void Initialize() override;
    void BlockNumTranslate(u32 logical, u32 phys[4]) override;
    u32 NumBlocksProgGet() override;
    u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    bool BadBlocksReadNotify() override;
    int BBMDisturbBlankCheck() override { return m_dwMaxBBallowedWithinHeaderArea != 0; }
    int BB_QueryStyle() override { return BBMARK_TABLE; }
    int BB_InitialHandleBBMark() override;
    int BB_TableQueryPage(int index, int& blk, int& page) override;
    int BB_TableAnalyzeResult(int index, u16** socketPages) override;
    int BB_TableGetNumPages() override { return static_cast<int>(m_dwNumHeaderCpy); }
    bool BB_GetBadBlockInfo(u8* perBlock) override;

    // Index of the first valid partition whose data hold blk; -1 when none.
    int FindFSPartition(u32 blk) const;

    static constexpr int kPartitions = 5;

    const IceraLayout* m_layout;

    int m_iLastTablePage = -1;
    u8* m_BadBlockInfo_p = nullptr;
    u32 m_dwNumHeaderCpy = 4;
    u32 m_dwMaxBBallowedWithinHeaderArea = 0;
    u32 m_dwBootCodeBlocks = 1;
    u32 m_dwBootCodeCopies = 4;
    u32 m_dwImageFSStartBlock = 16;
    u32 m_dwFSPartStartBlock[kPartitions] = {};
    u32 m_dwFSPartDataBlocks[kPartitions] = {};
    u32 m_dwFSPartMaxBB[kPartitions] = {};
    u32 m_dwBootCodeSpareBlocks = 0;
    u8* m_HeaderPage_p[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};
    u8* m_BitmapPage_p[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};
    u8* m_CodedPage_p[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};

private:
    u32 ProgBlocks() const;
    bool Valid(int j) const;
    bool ListedBad(int s, u32 blk) const;
    u32 BootEnd() const { return m_dwNumHeaderCpy + m_dwBootCodeBlocks * m_dwBootCodeCopies; }
    void ReadPartitions();
    void BuildHeader(int s, u32 copy, const u8* image);
    void BuildBitmap(int s);
    // Chunk i of the page in target order: its bytes, its code's place and size.
    struct Chunk {
        u8* data;
        u32 length;
        u8* code;
        u32 code_bytes;
    };
    u32 Chunks() const;
    Chunk ChunkAt(u8* page, u32 i) const;
    // The code of a chunk into code (code_bytes bytes).
    void ChunkCode(const Chunk& c, u8* code) const;
    // dst = src in target order with the chunk codes added, back in bus order.
    void CodePage(const u8* src, u8* dst);
    // Each chunk's stored code against the code of the chunk; false at the first mismatch.
    bool ChunksMatch(u8* page, int index, int dut);
    void ToTargetOrder(u8* page);
    bool FailSocket(int s, const char* line);

    // DUTs whose bitmap pages carried data in this scan.
    u8 m_tabled_duts = 0;
};
