// The HiFFS map sector: 512 little-endian bytes describing up to 120 blocks of the reserved
// area at the device top, kept in the first pages of the map blocks.
#pragma once
#include "types.h"

namespace hiffs {

const u32 kSectorBytes = 512;
const u32 kEntries = 120;
const u32 kFree = 0x00FFFFFFu;      // free reserved block
const u32 kBad = 0x00FFFFF9u;       // bad block of the reserved area
const u32 kMapBlock = 0x00FFFFFCu;  // map block
const u32 kPastEnd = 0xFFFFFFFFu;   // past the reserved area
// Any other value below 01000000h: the bad block this reserved block replaces.

// 0E C7 B3 5D, sequence, page index, entries[0 .. count-1] then kPastEnd up to 120, 16 zero
// bytes, and at 508 the sum of the 127 words before it.
void WriteMapSector(u8* out, u32 sequence, u32 pageIndex, const u32* entries, u32 count);
// The sum modulo 2^32 of the 127 little-endian words at 0 .. 507.
u32 MapSectorSum(const u8* sector);

}  // namespace hiffs
