// The 4-bit-correcting BCH code over GF(2^14) (x^14 + x^12 + x^11 + x + 1) of 512-byte
// sectors with their 16-byte spare chunks: the message is the sector and the chunk's first
// 9 bytes (521 bytes), the 56 parity bits go into the chunk's last 7 bytes. Code length
// 4224, message 4168 bits.
#pragma once
#include <array>

#include "types.h"

// Generator coefficients g0 .. g56, each 0 or 1.
extern const std::array<int, 57> G14_4;

constexpr u32 kBch4Gf14SectorBytes = 512;
constexpr u32 kBch4Gf14ChunkBytes = 16;
constexpr u32 kBch4Gf14CoveredSpareBytes = 9;
constexpr u32 kBch4Gf14MessageBytes = kBch4Gf14SectorBytes + kBch4Gf14CoveredSpareBytes;
constexpr u32 kBch4Gf14ParityBytes = 7;

// Parity of data[0 .. dataLen-1] into ecc[0 .. eccLen-1]. Byte 0 bit 7 enters first, as the
// highest power; ecc byte 0 = x^55 .. x^48, nothing inverted; ecc bytes past the 7th are 0.
// Only this code: m 14, n 4224, k 4168, t 4 and at most 521 data bytes, else error 32.
void nand_calculate_ecc_BRCM_bch(const u8* data, u8* ecc, int m, int n, int k, int t, int dataLen, int eccLen);
// The same for a whole 521-byte message.
void nand_calculate_ecc_BRCM(const u8* data, u8* ecc);
