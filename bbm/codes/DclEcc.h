// The 32-bit Hamming code of the FlashFX block-map pages: the SmartMedia column parities
// and the line parities of 16 index bits, all inverted. Bits 0-5: CP0-CP5; bits 6 + 2j and
// 7 + 2j: the parities of the bytes whose index has bit j clear and set (j = 0 .. 12). An
// all-FFh sector gives FFFFFFFFh.
#pragma once
#include "types.h"

u32 DclEccGenerate(const u8* data, u32 count);
