// The GF(2^10) Reed-Solomon code (x^10 + x^3 + 1, generator roots alpha .. alpha^8) of
// 528-byte sectors: 512 data bytes and 16 spare bytes. The message is the data and spare
// bytes 0 .. 5, read as little-endian 16-bit words, each high byte first (b1, b0, b3, b2, ..);
// symbol 0 is the coefficient of x^525. P7 .. P0, 10 bits each most significant bit first,
// form five 16-bit words stored low byte first at spare bytes 6 .. 15.
#pragma once
#include "types.h"

constexpr u32 kRsSector528DataBytes = 512;
constexpr u32 kRsSector528SpareBytes = 16;
constexpr u32 kRsSector528CoveredSpareBytes = 6;
constexpr u32 kRsSector528ParityBytes = 10;

// Writes spare[6 .. 15]; spare[0 .. 5] are read, not changed.
void RsSector528Ecc(const u8* data, u8* spare);
