// The KWF record: the boot structure at the start of page 0 of a boot copy, whose block
// numbers the boot-area schemes rewrite per socket. Its page is stored as sectors of 512
// data bytes followed by spare or code bytes, so record offsets past the first sector lie
// further into the raw page than their value. Numbers are little-endian u32.
#pragma once
#include "types.h"

namespace kwf {

constexpr u8 kSignature[4] = {0xB1, 0xB1, 0x0D, 0x40};
constexpr u32 kBlockField = 52;     // a block number
constexpr u32 kBadCountField = 68;  // listed bad blocks of the socket
constexpr u32 kEntries = 16;
constexpr u32 kEntryType = 4;       // within an entry; 0xFF = not used
constexpr u32 kEntryBlock = 8;
constexpr u32 kUnusedType = 0xFF;

constexpr u32 kSectorData = 512;
constexpr u32 kSectorCodeAt = 518;  // the 24-bit code within a sector

// Raw page offset of field `field` of entry i, with `gap` bytes after each 512 data bytes.
constexpr u32 EntryRaw(u32 i, u32 field, u32 gap) {
    const u32 base = 96 + 48 * i;
    return base + field + (base > kSectorData ? gap : 0);
}

inline u32 Get32(const u8* p) {
    return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
           static_cast<u32>(p[3]) << 24;
}

inline void Put32(u8* p, u32 v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}

// Index of the first byte that differs from the signature, 4 when it matches.
u32 SignatureMismatch(const u8* page);

// The sector code of sector[0..511] into sector[518..520].
void StoreSectorCode(u8* sector);

}  // namespace kwf
