// The 18-bit-correcting BCH code over GF(2^14) (x^14 + x^5 + x^3 + x + 1) of the 1 KB table
// chunks: 1024 data bytes, 252 parity bits in 32 bytes, shortened code length 8444.
#pragma once
#include <array>

#include "types.h"

constexpr u32 kBch18Gf14DataBytes = 1024;
constexpr u32 kBch18Gf14ParityBytes = 32;

// Generator coefficients, each 0 or 1, the highest power first: g_1 (t = 18) byte i is the
// coefficient of x^(252 - i), g_2 (t = 30, alpha^1 .. alpha^60) byte i that of x^(420 - i).
extern const std::array<u8, 253> g_1;
extern const std::array<u8, 421> g_2;

// Parity of data[0..1023]. Each byte enters from bit 0, the first bit being the highest
// power; parity byte q bit k = coefficient of x^(251 - 8q - k), bits 4-7 of byte 31 are 0.
void Ecc_bch_1kIn_Out32Byte(const u8* data, u8* parity);

// The same code on arrays of one byte per bit (nonzero = 1): codeword gets the first
// min(k, n) data bits, then n - k parity bits, x^(deg - 1) first; parity bits past the
// generator's degree are 0. Selector 1 takes g_2, any other g_1.
void bch_encoder(char* codeword, const char* dataBits, int selector, int k, int n);

// count bytes to 8 x count bits and back, least significant bit first.
void data_expand_to_bit(const u8* bytes, u8* bits, int count);
void data_contract_to_byte(const u8* bits, u8* bytes, int count);
