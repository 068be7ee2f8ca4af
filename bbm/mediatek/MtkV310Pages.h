// The control pages of the MediaTek V310 layout that hold physical positions: the boot layout
// (BRLYT) page, the CBR page, the list and space pages of the CBR block and the mapping table
// pages. Each patches one socket's copy of the image page (image layout, main bytes first) at
// byte offsets of the main area; what it does not name keeps the image's bytes.
//
// Values are 32-bit: little-endian on an 8-bit bus; on a 16-bit bus the page is 16-bit words,
// each high byte first, and a value's low half comes first.
#pragma once
#include "types.h"

namespace mtk {

// One record of the IM file's boot table or image table.
struct V310Record {
    u32 start;  // first logical block
    u32 count;  // logical blocks
    u32 attributes;
    u32 limit;  // bad blocks tolerated, positions reserved; 0 = none
};

// Image table attributes.
constexpr u32 kV310MappingTable = 0x01;
constexpr u32 kV310FirstFsImage = 0x04;
constexpr u32 kV310UImage = 0x10;
constexpr u32 kV310TableFromPage1 = 0x20;
constexpr u32 kV310MappingTableLast = 0x40;
constexpr u32 kV310BImage = 0x80;

// A record's place on one socket, in pages (position x pages per block).
struct V310Remap {
    u32 w0;  // first page
    u32 w1;
    u32 w2;  // last block's page
};

void PutV310Value(u8* page, u32 at, u32 value, bool wideBus);
u32 GetV310Value(const u8* page, u32 at, bool wideBus);

// A = w0 of boot record 1 at byte 12, B = w1 of the last boot record at 16; boot record i >= 1
// puts its w0 at byte 28 + 20 (i - 1) and w1 at 32 + 20 (i - 1).
void MakeBRLYTPage(u8* page, bool wideBus, u32 a, u32 b, const V310Remap* boot, u32 bootCount);
// p0 at byte 64.
void MakeCBRPage(u8* page, bool wideBus, u32 p0);

// The code images, records 0 .. codeCount - 1 of the image table, and their remap entries.
struct V310CodeImages {
    const V310Record* records;
    const V310Remap* remap;
    u32 count;
    int uImage;  // index of the U-Image, -1 without one
};

// p0 - 1 at byte 20, p0 at 24, p0 + limit0 - 1 at 28; code image i from 1, the B-Image left
// out, unless a U-Image: w0 at byte 16 i + 36, w1 at 16 i + 40.
void MakeListPage(u8* page, bool wideBus, u32 p0, u32 limit0, const V310CodeImages& code);
// Blocks (pages / pagesPerBlock) of the U-Image at words 32-33 and of the B-Image at 34-35
// (FFFFFFFF without), then first, last and reserved-end block of code images 1 to 20 (neither
// U- nor B-Image) at words 2 + 3j (j < 10) or 36 + 3 (j - 10); word 67 the sum of words 0-66.
void MakeSpacePage(u8* page, bool wideBus, u32 pagesPerBlock, const V310CodeImages& code);

// Page pageNo of the mapping table of image record `image` (first block holds the table):
// the positions of logical blocks start + 1 + k, main bytes / 4 to a page, from page 1 with
// attribute 0x20. Answers 0 when it wrote the page, 1 when the page lies beyond the table.
int MakeMappingTablePage(u8* page, u32 mainBytes, bool wideBus, const V310Record& image, const u32* positions,
                         u32 pageNo);

// A 16-bit remap word into a disk buffer of raw pages (main and spare, pageBytes each) at
// position x of the disk data, which counts main bytes only: page x / mainBytes, byte
// x mod mainBytes rounded down to even. Little-endian; on a 16-bit bus high byte first.
void PutV310DiskWord(u8* buffer, u32 pageBytes, u32 mainBytes, u32 x, u16 value, bool wideBus);

}  // namespace mtk
