// CRC-16 of the block-0 list and status pages: polynomial x^16 + x^15 + x^2 + 1 (8005h),
// initial value 4F4Eh, bits taken most significant first, not reflected, no final XOR.
#pragma once
#include "types.h"

// The CRC value; the pages store its low byte first.
u16 Crc16_4F4E(const u8* data, u32 length);
