// "Skip VKT": the skip placement; the pages of up to eight small image areas named by
// settings are programmed from a copy whose spare bytes carry a BCH-12 code per 1 KB
// chunk (1056-byte chunks: 1024 data bytes, spare bytes 0..8 FF, 9..29 parity, 30..31 FF).
#pragma once
#include "bbm/BBMgr_Skip.h"

class BBMgr_Skip_VKT : public BBMgr_Skip {
public:
    static const int kAreas = 8;
    // An area in blocks and pages, ends included; all four ~0 = not used.
    struct SnArea {
        u32 StartBlock, EndBlock, StartPage, EndPage;
    };

    using BBMgr_Skip::BBMgr_Skip;
    void Initialize() override;
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    ~BBMgr_Skip_VKT() override;

    const SnArea& Area(int p) const { return SnUpdateinfo[p]; }

private:
    static const u32 kChunkBytes = 1056;
    static const u32 kChunkData = 1024;
    static const char* const kStartNames[kAreas];
    static const char* const kSizeNames[kAreas];

    u8* m_page_buf = nullptr;
    // Start and size in main-area words of the image.
    u32 m_start[kAreas] = {};
    u32 m_size[kAreas] = {};
    SnArea SnUpdateinfo[kAreas] = {};

    static bool Used(const SnArea& a) { return a.StartBlock != ~0u; }
    static bool Holds(const SnArea& a, u32 blk, u32 page);
    u32 Chunks() const { return (m_mainarea_sz_bytes + kChunkData - 1) / kChunkData; }
    bool Blank(const u8* page) const;
    void SetSpareAreaValues(u8* page);
    void iGenBch(const u8* data, u8* spare);
};
