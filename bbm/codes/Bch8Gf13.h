// The 8-bit-correcting BCH code over GF(2^13) (x^13 + x^4 + x^3 + x + 1): 104 parity bits
// in 13 bytes. One generator, three bit mappings.
#pragma once
#include "types.h"

constexpr u32 kBch8Gf13DataBytes = 512;
constexpr u32 kBch8Gf13ParityBytes = 13;

// Parity of sector[0..511]. The sector enters from byte 0, each byte from bit 7; the first
// bit is the highest power. Parity byte j bit 7 - b = coefficient of x^(103 - 8j - b).
void Bch8Gf13Sector(const u8* sector, u8* parity);
// The same for data[0 .. length-1].
void Bch8Gf13Parity(const u8* data, u32 length, u8* parity);

// Code of a sector followed by its covered spare bytes, data[0 .. length-1] (512 + 3): the
// first length - 3 bytes enter with the bytes of every pair exchanged (an odd count leaves
// its last byte in place), then the last three bytes in reverse order; each byte from bit 0,
// the first bit the highest power. Code byte q bit k = coefficient of x^(8q + k). Below
// three bytes the message is empty.
void Ecc_13B_BCH(const u8* data, u8* code, int length);

// Parity of a chunk of page: the 512 bytes at offset, or with flag 0 the 522 bytes from
// offset - 10 (the chunk's metadata first; bytes before the page count as 0). Each byte from
// bit 0, the first bit the highest power; parity byte j bit b = coefficient of x^(103 - 8j - b).
void BCH_8bits_m13(const u8* page, u32 offset, u8* parity, int flag);
