// The two-bit bad-block table: two bits per device block (11 good, 00 bad; 01 and 10 read as
// good), written into page 0 of the last logical block with the signature "Bbt0" and into
// the block below it with "1tbB", each socket's table from its own bad-block list. Where a
// bitmap byte and the signature lie in the page is the layout's; the code bytes and the
// placement of the table blocks are the scheme's.
//
// Read-back: Begin, then Decode for each page read from each active DUT, then End. Bits of
// several pages of one DUT accumulate; a table that marks the block it was read from leaves
// that block out and tells the caller.
#pragma once
#include "FlashProgAPI.h"
#include "types.h"

namespace bbm {

struct TwoBitLayout {
    enum Gaps : u8 {
        kSubPageGaps,    // byte i at i + 16 x (i / 512): 512 + 16-byte sub-pages
        kOneGapFrom512,  // byte i at i below 512, i + 16 from 512 on
        kNoGaps          // byte i at i
    };
    Gaps gaps = kNoGaps;
    u32 signature_at = 512;
    // Signature, version 01, then FFh up to this many bytes in all.
    u32 signature_bytes = 7;
    // The read-back also takes a mirror ("1tbB" 01) from a DUT without a table yet.
    bool accept_mirror = false;
    // The read-back wants FFh behind the version.
    bool check_fill = true;
};

class TwoBitTable {
public:
    explicit TwoBitTable(const TwoBitLayout& layout) : m_layout(&layout) {}

    // Page offset of bitmap byte i.
    u32 ByteOffset(u32 i) const;
    // The signature area of the main ("Bbt0") or the mirror ("1tbB") copy.
    void WriteSignature(u8* page, bool main) const;
    // Clears the two bits of block b; answers the page offset of their byte.
    u32 MarkBad(u8* page, u32 b) const;
    // 42 62 74 30 01 FF at the signature (its last byte is not looked at).
    bool HasMainSignature(const u8* page) const;
    // For layouts of their own: the four bytes "Bbt0" (main) or "1tbB" (mirror) at at, and
    // which of them at holds (1 main, 2 mirror, 0 neither).
    static void PutSignature(u8* at, bool main);
    static int SignatureKind(const u8* at);
    // 31 74 62 42 01 FF, the mirror's.
    bool HasMirrorSignature(const u8* page) const;

    // Starts a read-back into info (blocks bytes), cleared.
    void Begin(u8* info, u32 blocks);
    struct Decoded {
        bool table = false;  // the page carried the main signature
        int self_byte = -1;  // bitmap byte that marks the block read from, or -1
    };
    // DUT dut's page of read index, read from device block blk, main area mainBytes;
    // mirrorToo: a mirror's page counts as a table too.
    Decoded Decode(int dut, int index, u32 blk, const u8* page, u32 mainBytes, bool mirrorToo = false);
    // True (array filled) when some DUT carried a table; an active DUT without one fails
    // with address 0x4242. False leaves array untouched.
    bool End(u8* array, u16 activeDuts, FlashProgAPI* api) const;

    // Layouts whose signature lies on another page than the bitmap: every 00 pair of the
    // first mainBytes bitmap bytes marks its block bad on DUT dut, and Drop takes back all
    // of a DUT's marks.
    void DecodeBitmap(int dut, const u8* page, u32 mainBytes) { Accumulate(dut, kNoBlock, page, mainBytes); }
    void Drop(int dut);

    int m_found_index = -1;
    u32 m_found_block[4] = {0, 0, 0, 0};

private:
    static constexpr u32 kNoBlock = 0xFFFFFFFFu;
    bool HasSignature(const u8* page, const u8* signature) const;
    // Marks the 00 pairs but blk's; answers the bitmap byte of blk's, or -1.
    int Accumulate(int dut, u32 blk, const u8* page, u32 mainBytes);

    const TwoBitLayout* m_layout;
    u8* m_info = nullptr;
    u32 m_blocks = 0;
};

}  // namespace bbm
