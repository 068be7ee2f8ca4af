// The 16-bit check value that "BBT\0" table pages keep in their spare area for every 256
// bytes of main area: column parities over the bit position, line parities over the byte
// index, two complementary column parities and a summary bit. Linear, no complement.
#pragma once
#include "types.h"

// One value per 256 bytes of data[0 .. length - 1] (length a multiple of 256, the bytes in
// memory order) into out[0 ..]. Bits: 0 = bits 1,3,5,7 of every byte; 1 = bits 2,3,6,7;
// 2 = bits 4-7; 3 + k = every bit of the bytes whose index has bit k set; 12 = bits 0,2,4,6;
// 13 = bits 0,1,4,5; 11 and 14 = 0; 15 = XOR of bits 1-10 and 13. The pages store each
// value low byte first.
void NAND_m_Ecc1Calculate(const u8* data, u16* out, u32 length);
