// The FOTA control pages of the MediaTek YBL images, rebuilt per socket: each builder copies
// the image page (main and spare bytes) into the socket's page buffer, writes the socket's
// block numbers into its fields and gives it fresh spare codes (MtkSpare.h). Offsets are
// those of an 8-bit device: on a 16-bit bus the buffer is pair-swapped after the copy and
// swapped back after the spare writer.
//
// Every number a page stores is the recorded number of a logical block: its table index
// under FMD 0x500, else its physical block on the socket; the boot page always stores
// physical blocks.
#pragma once
#include <vector>

#include "FlashProgAPI.h"
#include "bbm/mediatek/MtkSpare.h"
#include "types.h"

namespace mtk {

// "MTK Partition %d Start", "Size", "Attribute", "Max Blks".
struct Partition {
    u32 start, size, attribute, max_blks;
};

// Attribute bits.
const u32 kAttrListed = 0x01;        // the first block holds block-list pages ("ENFB")
const u32 kAttrReserve = 0x02;       // "RESB"
const u32 kAttrRecord0 = 0x08;       // record 0 of the partition table points here
const u32 kAttrUImage = 0x10;        // the U-Image (last code partition only)
const u32 kAttrListFromPage1 = 0x20; // format 1: the block lists start at page 1
const u32 kAttrRotate = 0x40;        // V306: the first block moves to the end (format 1: listed)
const u32 kAttrBImage = 0x80;        // V306: the B-Image (last code partition only)

const u32 kNotMapped = 0xFFFFFFFFu;
const u32 kExHeaderBytes = 128;

// What a socket's pages are built from.
struct FotaInputs {
    PageGeometry geometry;
    u32 ecc_version = 0;  // "ECC Version": 2 selects the version-2 writer
    u32 format = 2;       // "Feature set" & 3: 1, 2 or 3
    bool bus16 = false;
    const Partition* parts = nullptr;
    u32 num_parts = 0;
    u32 code_partitions = 0;         // K
    const u32* block_map = nullptr;  // the socket's physical block of each logical block
    const u32* table_index = nullptr;  // FMD 0x500: the table index of each logical block
    u32 blocks = 0;                  // entries of the two maps
    bool v306 = false;               // the V306 rules: B-Image, a U-Image before it, rotation
    int uimage = -1;                 // V306, format 1: the U-Image before the B-Image

    u32 PageBytes() const { return geometry.main_bytes + geometry.spare_bytes; }
    u32 Phys(u32 b) const { return b < blocks && block_map ? block_map[b] : kNotMapped; }
    u32 Rec(u32 b) const { return geometry.fmd_version == kFmd5 && table_index ? (b < blocks ? table_index[b] : kNotMapped) : Phys(b); }
    u32 Attr(u32 p) const { return p < num_parts ? parts[p].attribute : 0; }
    // The last code partition counted in the space and partition table pages.
    u32 CountedPartitions() const;
    bool BImage() const { return v306 && code_partitions > 0 && (Attr(code_partitions - 1) & kAttrBImage); }
    // V306: the U-Image before the B-Image, counted apart (format 1 only sets it).
    bool UImageApart(u32 e) const { return v306 && uimage > 0 && static_cast<u32>(uimage) < e; }
};

// Boot page (logical block H = S_0, page 0): in each of the 8 records of 64 bytes, LE16 at
// 64g + 50 + 2(u - 1) = the physical block of H + u (u = 1 .. 6) while H + u < S_1, else 0;
// format 1 also XORs the LE32 at 64g + 24 with the XOR of exHeader's 32 LE32 words.
void BuildBootPage(const FotaInputs& in, const u8* image, u8* buf, const u8* exHeader);
// List header page: "MTK_FOTA_SUPER_BLOCK_HEADER_V01" (31 characters, no terminator) at 0;
// the spare keeps the image's bytes.
void BuildListHeaderPage(const FotaInputs& in, const u8* image, u8* buf);
// Space page (formats 1 and 2): count, 14 partition entries from p = f with the U-Image
// entry before the eleventh, 76 zero bytes at 192, the sum of 67 LE32 words at 268.
void BuildSpacePage(const FotaInputs& in, const u8* image, u8* buf);
// Partition table page: 10 records of 16 bytes for p = f + k, the count at 160.
void BuildPartitionTablePage(const FotaInputs& in, const u8* image, u8* buf);
// Whether partition p's first block holds block-list pages.
bool IsListed(const FotaInputs& in, u32 p);
// Block-list page q of listed partition p: the recorded numbers of S_p + 1 + e0 .. on. False
// (buf untouched) for a page that stays the image's.
bool BuildBlockListPage(const FotaInputs& in, const u8* image, u8* buf, u32 p, u32 q);
// The 128 ex-header bytes of the image at main-data address addr of logical block block,
// read across a page end from the next page's main data; pair-swapped on a 16-bit bus.
// False when the image holds fewer bytes.
bool ReadExHeader(FlashProgAPI* api, const FotaInputs& in, u32 pagesPerBlock, u32 block, u32 addr, u8* out);
// The socket's ex-header: LE32 at 32 + 8k = rec(B + k) while B + k <= L, LE32 at 108 = rec(L),
// with B = S_1 (0 when firstBlock0 is set), L = S_1 + Z_1 - 1.
void BuildExHeader(const FotaInputs& in, const u8* image128, bool firstBlock0, u8* out128);
// Page page of an ex-header block: the part of the ex-header at main-data address addr that
// falls into it. False for a page that holds none of it (and is not the page after it).
bool BuildExHeaderPage(const FotaInputs& in, const u8* image, u8* buf, u32 page, u32 addr, const u8* exHeader);
// V306: page page of an ex-header block patched in place: the ex-header part of the block's
// own image page at main-data address addr gets the socket's numbers (BuildExHeader's
// fields), through shared when it crosses the page end. False for a page without part of it.
bool BuildExHeaderPageInPlace(const FotaInputs& in, const u8* image, u8* buf, u32 page, u32 addr, bool firstBlock0,
                              u8* shared);
// Pattern page of a region: the template page with v = bad blocks + 12 at 64 and 320, and
// the file-system spare with value v.
void BuildPatternPage(const FotaInputs& in, const u8* templatePage, u8* buf, u32 regionBadBlocks);

// One replacement record of the FMD 5 mapping table.
struct RemapRecord {
    u32 region, index, group, row;
};
// Page q of region r's mapping table of tableSize bytes: LE16 row at 2 * index, and the
// group slots (LE16 row + 1) in the table's last 16 bytes. False for a page past the table.
bool BuildMappingTablePage(const FotaInputs& in, const u8* image, u8* buf, u32 q, u32 tableSize, u32 region,
                           const std::vector<RemapRecord>& records);

}  // namespace mtk
