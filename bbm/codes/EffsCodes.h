// Codes of the EFFS bad-block page: its CRC and its spare code.
#pragma once
#include "types.h"

// Reflected CRC-32 of x^32 + x^16 + x^12 + x^5 + 1 (register constant 84088000h), initial
// value 1, no final complement. "abc" gives 03794644h.
u32 EffsCrc(const u8* data, u32 length);

// XOR, over every 1 bit of data[0 .. length-1] with n = 8 x byte index + bit number, of
// (n << 16) | (n ^ FFFFh). Zeros give 0; bit 0 of byte 0 alone gives 0000FFFFh.
u32 EffsSpareCode(const u8* data, u32 length);
