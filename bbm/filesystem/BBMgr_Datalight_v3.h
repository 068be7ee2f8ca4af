// "Datalight FlashFX Pro 3.0" (id 0x4c): a user block area (UBA) below a reserved block area
// (RBA) of R = D x 24 / 1024 blocks at the top. Image block b goes to device block b; a bad
// UBA block is replaced by a free RBA block from the top down. Per socket the replacements
// go into a block map, written to page 0 of two BMP blocks taken from the RBA; they are the
// logical blocks n and n + 1 right after the n = I - R placed image blocks.
//
// BMP page (8-bit layout, little-endian fields; on a 16-bit bus the bytes of every word
// are exchanged): signature DB C0 95 77 7A 5C F7 2C, D - R, the block-size code, the copy
// marker, both again, the page-size word, R twice, then from byte 32 the map entries: entry
// i describes block D - 1 - i (FFFFFFFFh free, 7FFFFFFEh bad RBA block, 7FFFFFFFh BMP block,
// 80000000h | b the replacement of b). The header fields carry an odd-parity top bit.
#pragma once
#include "bbm/BBSchemeGlue.h"

class BBMgrDatalight_v3 : public BadBlockMgr {
public:
    static const u32 kFree = 0xFFFFFFFFu;
    static const u32 kBadRba = 0x7FFFFFFEu;
    static const u32 kBmp = 0x7FFFFFFFu;
    static const u32 kReplaces = 0x80000000u;

    BBMgrDatalight_v3(BBM_SCHEME_CTOR_PARAMS);
    ~BBMgrDatalight_v3() override;

    void Initialize() override;
    void BlockNumTranslate(u32 logical, u32 phys[4]) override;
    u32 NumBlocksProgGet() override { return m_bmp_start + 2; }
    u32 NumBlocksReadGet() override { return m_bmp_start; }
    u32 NumWordsProgPerPageGet(u32 blk, u32 page) override;
    u32 NumWordsReadPerPageGet(u32 blk, u32 page) override;
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    bool BadBlocksReadNotify() override;
    void NewImageDataNotify() override {}
    int HasSpecialBBmark() override { return m_dev_word_size == 2 ? 1 : 0; }
    u16* GetSpecialBBmark() override { return m_special_mark; }

    // True when the host asked to stop.
    virtual bool BMPBufferGenerate();
    // Socket s's map into map; answers the upper BMP block.
    virtual u32 BlockMapGenerate(int s, u32* map, bool fromTop);

    // Odd (parityType 1) or even parity in bit of value.
    void InsertParityBit(u16& value, int parityType, int bit) const;
    void InsertParityBit(u32& value, int parityType, int bit) const;

    u32 m_rba_start = 0;
    u32 m_rba_size = 0;
    u32 m_bmp_start = 0;
    // Per socket the device blocks of copy 0 and copy 1.
    u32 m_bmp_block[4][2] = {};
    u8* m_bmp_page[4][2] = {};
    u8* m_ff_page = nullptr;
    u16* m_special_mark = nullptr;
    // Set by a composite scheme that drives this one over its area from device block
    // m_select_offset on: the BMP blocks are announced there, and the required-good area and
    // the block-0 check are left to the composite.
    u32 m_select_offset = 0;
    bool m_inner_of_composite = false;

protected:
    // The lists emptied, the page buffers, the areas with R = m_blk_bad_max, the two BMP
    // blocks announced.
    void InitializeAreas();
    // The header's values before their parity bits: UBA blocks, block-size code, RBA blocks.
    virtual void HeaderValues(u32& uba, u32& sizeCode, u32& reserved) const;
    // The top stage of the Marvell-style maps: from the highest listed block down, a bad
    // candidate block (or the block below it) pushes the BMP pair down. Leaves x at the next
    // entry and u at the entries from the top through the pair; sets the socket's BMP blocks
    // and answers whether they lie in the RBA.
    bool MapTopStage(int s, u32* map, u32& x, u32& u);
    // The replacement stage of the Marvell-style maps: the listed blocks up to D - R in
    // ascending order take the blocks below the entries u from the top, passing over bad
    // ones, and entries from x on; blocks below first are passed over. Entries hold b or-ed
    // with 80000000h, or, with a first block, b - first with its odd-parity bit 31. Answers
    // whether every replacement lies in the RBA.
    bool MapReplacements(int s, u32* map, u32 x, u32 u, u32 first);
    // Every socket's map (MapSocket), its checks (CheckSocket; checksFirst: before the map)
    // and both pages (FinishBmpPage after each); true when the host said stop.
    bool GenerateBmpPages(bool checksFirst);
    // Socket s's map; false when it needs blocks below the RBA.
    virtual bool MapSocket(int s, u32* map);
    virtual void FinishBmpPage(u8* /*page*/) {}
    bool CheckSocket(int s, bool inRba);
    // Writes map entry at when the page holds it.
    void PutEntry(u32* map, u32 at, u32 v) const {
        if (at < MapEntries()) map[at] = v;
    }
    // Map entries a page holds.
    u32 MapEntries() const { return (m_mainarea_sz_bytes - 32) / 4; }
    // The BMP page of socket s's copy from its map.
    void BuildBmpPage(u8* page, const u32* map, int copy);
    // The socket's BMP page of the copy that logical block blk carries.
    u32 BmpCopy(u32 blk) const;
    u8* HostBuffer(u32 bytes);
    void Raise(u32 code, u16 line, const char* text) const;
    // The file name of this scheme's errors (derived schemes report their own).
    virtual const char* FileName() const;
    // Posts line, reports socket s; true when the host said stop.
    bool FailSocket(int s, const char* line);

private:
    u32 BlockSizeCode() const;
};
