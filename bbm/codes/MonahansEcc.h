// The six-byte spare codes the Monahans-family table pages carry per 512-byte sector: two
// Hamming codes interleaved over the even and odd bits of the sector's 16-bit words, and
// the inverted 256-byte code of each pair-swapped half.
#pragma once
#include "types.h"

// code[0..5] of sector[0..511] read as 256 words: wordSize 1 low byte first, 2 high byte
// first. Output bit 2m comes from the even bits, 2m + 1 from the odd bits; bits 44-47 are 0.
// Not inverted: an erased and an all-zero sector both give 00 x 6.
void ECC_Monahans_6BYTE(const u8* sector, u8* code, u8 wordSize);

// code[0..2] of data[0..255], inverted: code[0] the line parities of the high index bits,
// code[1] those of the low ones, code[2] the column parities above two 1 bits.
void Compute256(const u8* data, u8* code);

// Exchanges the two bytes of each of the 128 pairs of data[0..255].
void Byte256Swap(u8* data);

// code[3h..3h+2] = Compute256 of half h of sector[0..511] after Byte256Swap, on a copy.
void ECC_Monahans_2_3BByte(const u8* sector, u8* code);
