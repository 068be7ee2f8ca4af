// The 12-bit-correcting BCH code over GF(2^14) (x^14 + x^10 + x^6 + x + 1) that guards
// 1 KB chunks in the spare bytes: a 1033-byte message (1024 data bytes and 9 spare bytes),
// 168 parity bits in 21 bytes, shortened code length 8432.
#pragma once
#include <array>

#include "types.h"

// Generator coefficients g0 .. g168, each 0 or 1.
extern const std::array<int, 169> G14_12;

constexpr u32 kBch12Gf14DataBytes = 1024;
constexpr u32 kBch12Gf14SpareBytes = 9;
constexpr u32 kBch12Gf14ParityBytes = 21;

// Parity of data[0..1023] followed by spare[0..8]. Message bytes enter from byte 0, each
// from bit 0; the first bit is the highest power. Parity byte j bit b = r(167 - 8j - b).
void CalBch12Gf14Ecc(const u8* data, const u8* spare, u8* parity);
