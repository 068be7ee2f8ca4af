// The MediaTek schemes' Hamming codes: packings of one line and column parity computation
// (bbm/codes/Hamming.h) into the layouts the target's loader and flash driver check.
// P1/P1', P2/P2', P4/P4' are the column parities; P(8*2^m) / P(8*2^m)' the line parities
// of the bytes whose index has bit m set / clear; T the parity of every data bit.
#pragma once
#include <array>

#include "bbm/codes/Hamming.h"
#include "types.h"

// Entry b: 1 when b has an odd number of set bits.
inline constexpr std::array<u8, 256> XORTable = [] {
    std::array<u8, 256> t{};
    for (u32 b = 0; b < 256; ++b) t[b] = codes::kColumnParity[b] & 1;
    return t;
}();

// Four bytes over 512 bytes, not complemented: byte 0 = P1' P2' P4' P8' .. P128' (bit 0
// first), byte 1 bits 0-3 = P256' .. P2048', bytes 2-3 the same for the unprimed parities.
void GetECCVal(const u8* sector, u8* ecc);
// Three bytes over 256 bytes, every parity bit complemented: byte 0 = ~P16' .. ~P1024', 0;
// byte 1 = ~P256 ~P512 ~P1024 0 ~P1' ~P2' ~P4' ~P8'; byte 2 = ~P1 .. ~P128.
void make_ecc_256_ECC2(u8* ecc, const u8* data);
// Two bytes over 8 bytes, complemented, one index level more than 8 bytes need: byte 0 =
// ~P1' ~P2' ~P4' ~P8' ~P16' ~P32' ~T 0; byte 1 = ~P1 .. ~P32, 1, 0.
void make_ecc_8_ECC2(u8* ecc, const u8* data);
