// The two 4-bit-correcting BCH codes over GF(2^13) of the table sectors; each has 52 parity
// bits, data and parity most significant bit first, the first data bit the highest power.
#pragma once
#include "types.h"

// Over x^13 + x^11 + x^10 + x^9 + x^7 + x^4 + 1, generator 1381A10BDA2D8Fh. The data go in
// 16 bits at a time (an odd count leaves the last byte out) and the parity comes out 16
// bits at a time, parityBytes / 2 steps: 52 remainder bits, x^51 into bit 7 of byte 0,
// then zero bits. Negative counts count as 0.
void BCH_4bits_m13(const u8* data, u8* parity, int dataBytes, int parityBytes);

// Over x^13 + x^4 + x^3 + x + 1, generator 14523043AB86ABh: 7 code bytes of
// data[0 .. length-1], x^51 into bit 7 of byte 0, the last 4 bits of byte 6 zero.
void Bch4Gf13Ecc(u8* code, const u8* data, int length);

// The chunk code of the modem boot pages: over x^13 + x^10 + x^8 + x^7 + x^5 + x^3 + x^2 + x + 1,
// generator 1000061B19E2E9h. words[i] holds bytes 4i .. 4i + 3 of the chunk little-endian, and
// the chunk enters byte by byte, each byte from bit 0, the first bit the highest power; length
// is in bytes (whole words). parity[0] | parity[1] << 32 is the 52-bit remainder whose bit r is
// the coefficient of x^(51 - r).
void CalculateParity(const u32* words, int length, u32 parity[2]);

// The sector parity of the flash translation layer's pages: over x^13 + x^4 + x^3 + x + 1 with
// the roots alpha^0 .. alpha^7, generator (x + 1) x 14523043AB86ABh (degree 53); data most
// significant bit first, the first bit the highest power; the 53 parity bits from x^52 down,
// left-aligned in out[0..6] (the last three bits 0).
void enc_reg(u32 len, const u8* data, u8 out[7]);

// The sector code of the MediaTek V310 layout, over x^13 + x^4 + x^3 + x + 1 with generator
// 14523043AB86ABh, on one 528-byte device sector in place: the message is bytes 0 .. 519,
// each byte from bit 0, byte 0 bit 0 the highest power; the 52 parity bits from x^51 down go
// to byte 520 bit 0 up to byte 526 bit 3. No other bit changes.
void make_ecc_512_4bit_v31(u8* sector);
