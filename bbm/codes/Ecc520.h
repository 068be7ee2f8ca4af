// The GF(2^10) Reed-Solomon code (x^10 + x^3 + 1, generator roots alpha^0 .. alpha^5) of the
// 520 stored bytes of a 528-byte sector: symbol i is byte i with its bits reversed, in bits
// 9 .. 2 (the first byte is the coefficient of x^525). P5 .. P0, each bit 0 first, follow four
// zero bits in eight bytes filled from bit 7 down. 520 erased bytes give 0A DD C5 F4 61 41 F2 CB.
#pragma once
#include "types.h"

constexpr u32 kEcc520DataBytes = 520;
constexpr u32 kEcc520ParityBytes = 8;

// data[0 .. 519] -> parity[0 .. 7].
void shm_gen_ecc520(const u8* data, u8* parity);
