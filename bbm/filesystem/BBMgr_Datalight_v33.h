// The dBBM5.00 bad-block map: good blocks keep their number, each bad image
// block is replaced per socket by a good block of a reserved area of R = M + 2
// blocks at the device top (M = "BB: max allowed"), taken from the top down
// past the two header blocks. Each socket's header block receives, in place of
// the image's header logical block, a header of 4R + 48 bytes (little-endian):
//
//   0 "dBBM5.00", 8 serial number, 12 the value 12, 16 pages per block (16
//   bits), 18 log2 of the main bytes, 20 R (16 bits), 24 D - R, 28 R, 32 the
//   value 1, 36 the second header block (24 bits), 44 CRC-32 (taken with
//   bytes 44..47 zero), 48 the map: the word at 44 + 4k is device block D - k
//   (FFFFFFFFh unused, b: replaces bad block b, its own number: a listed bad
//   block above D - M, block | 10000000h: a header block).
//
// BBMgrDbbm5 is the engine of "Datalight FlashFX Pro 3.3" (BBMgrDatalight_v33,
// and through it its BCM5892 variant) and of "Datalight FlashFX Tera"; a
// Dbbm5Layout tells them apart.
#pragma once
#include "bbm/BBSchemeGlue.h"

struct Dbbm5Layout {
    const char* file;
    // Default "BB: max allowed" is D x this / 1024.
    u32 bad_max_per_1024;
    // The header's logical block is I - this.
    u32 header_below_image_end;
    // True: the header goes to the top good block and the second header block
    // lies below it; false: the second header block is the top good block.
    bool header_on_top;
};

class BBMgrDbbm5 : public BadBlockMgr {
public:
    BBMgrDbbm5(BBM_SCHEME_CTOR_PARAMS, const Dbbm5Layout& layout);
    ~BBMgrDbbm5() override;

    void Initialize() override;
    void BlockNumTranslate(u32 logical, u32 phys[4]) override;
    u32 NumBlocksProgGet() override { return m_img_blocks; }
    u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    bool BadBlocksReadNotify() override;
    void NewImageDataNotify() override {}
    // Builds every socket's header; 0.
    virtual u32 BMPBufferGenerate();

    u32 m_HeaderLength = 0;
    u8* m_HeaderBuf[4] = {nullptr, nullptr, nullptr, nullptr};
    u8* m_PageBuf[4] = {nullptr, nullptr, nullptr, nullptr};
    u32 m_ReservedAreaBlocks = 0;
    u32 m_SerialNumber = 0;
    u32 m_HeaderPhyBlock[4];
    u32 m_HeaderPhyBlockNext[4];

protected:
    // Settings a variant reads after "Serial Number", before the framework's
    // Initialize.
    virtual void VariantSettingsRead() {}
    u32 HeaderLogicalBlock() const { return m_img_blocks - m_layout.header_below_image_end; }
    // A page of the header's logical block that carries header bytes.
    bool IsHeaderPage(u32 blk, u32 page) const {
        return blk == HeaderLogicalBlock() && page <= m_HeaderLength / m_mainarea_sz_bytes;
    }
    // The stored software code of each 512-byte sector of page's main area, from
    // spare offset from on, three bytes each.
    void SectorCodesPut(u8* page, u32 from) const;
    u32 Sectors() const { return m_mainarea_sz_bytes / 512; }
    [[noreturn]] void Raise(u32 code, u16 line, const char* text) const { ErrorRaise(code, line, m_layout.file, text); }

private:
    // The passes over socket s's list that move value down past listed blocks;
    // another pass runs while value stays above floor (at or above with
    // inclusive). False on failure.
    bool HeaderSearch(int s, u32& value, bool inclusive) const;
    // Logs line with the DUT and reports socket s; true when the host said stop.
    bool FailDut(int s, const char* format);
    // Socket s's replacement blocks; true when the host said stop.
    bool Replace(int s);
    // Writes v at map offset 44 + 4 x (D - block) when block lies in the reserved
    // area.
    void MapPut(u8* header, u32 block, u32 v) const;

    Dbbm5Layout m_layout;
};

class BBMgrDatalight_v33 : public BBMgrDbbm5 {
public:
    BBMgrDatalight_v33(BBM_SCHEME_CTOR_PARAMS);
    BBMgrDatalight_v33(BBM_SCHEME_CTOR_PARAMS, const Dbbm5Layout& layout) : BBMgrDbbm5(BBM_SCHEME_CTOR_ARGS, layout) {}
    ~BBMgrDatalight_v33() override;
};
