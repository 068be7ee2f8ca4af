// The 8-bit-correcting BCH code over GF(2^13) (x^13 + x^4 + x^3 + x + 1) of a 512-byte
// sector: 104 parity bits in 13 bytes, shortened code length 4200.
#pragma once
#include "types.h"

constexpr u32 kBch8Gf13DataBytes = 512;
constexpr u32 kBch8Gf13ParityBytes = 13;

// Parity of sector[0..511]. The sector enters from byte 0, each byte from bit 7; the first
// bit is the highest power. Parity byte j bit 7 - b = coefficient of x^(103 - 8j - b).
void Bch8Gf13Sector(const u8* sector, u8* parity);
