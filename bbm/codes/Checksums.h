// Sums and small parity codes of the boot headers and tables.
#pragma once
#include "types.h"

// Sum over the len / 4 groups b0 b1 b2 b3 of (b0 << 8) | (b1 << 16) | b2 (b3 unused), modulo
// 2^32, folded with OR to 16 bits ((sum & FFFFh) | (sum >> 16) while above FFFFh), then
// inverted: the upper half is always FFFFh. "abcd" gives FFFF9E9Ch, under four bytes FFFFFFFFh.
u32 CalculateChecksumI4(const unsigned char* data, int len);

// NOT of the 32-bit sum of buf[start .. start+length-1] into out[0..3], little-endian.
void ComputeCheckSum_IMX28(const unsigned char* buf, unsigned char* out, int start, int length);

// Chunk code of the len / 4 little-endian 32-bit words at data: p0 | p1 << 1 | p2 << 2 |
// p3 << 3 | line << 4, where line is the XOR of the indexes of the bytes of odd parity and
// p0 .. p3 are parities of the XOR c of all those bytes: p0 = c0^c1^c5^c6^c7,
// p1 = c1^c3^c4^c7, p2 = c0^c1^c2^c4^c6, p3 = c0^c2^c3^c5.
u32 mphalnand_ECCCalculate(const unsigned char* data, unsigned long len);

// Hamming parity of an FCB data byte d: p0 = d6^d5^d3^d2, p1 = d7^d5^d4^d2^d1,
// p2 = d7^d6^d5^d1^d0, p3 = d7^d4^d3^d0, p4 = d6^d4^d3^d2^d1^d0, as bits 0-4.
u8 FcbHammingParity(u8 d);
