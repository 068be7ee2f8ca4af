// The 3-byte Hamming code over 32-bit words and the two half-sector parity bits that the
// "AFM" spare layout carries per 512-byte sector.
#pragma once
#include "types.h"

enum ecc_size : u32 { ECC_SIZE_128 = 128, ECC_SIZE_256 = 256, ECC_SIZE_512 = 512 };

// Which byte of each 4-byte group is the word's most significant.
enum class WordByteOrder : u8 { MsbFirst, LsbFirst };

// Code of the size / 4 words w_i; T = XOR of all words, t0 .. t3 its bytes from the most
// significant, F = t0 ^ t1 ^ t2 ^ t3. Code bit j is bit j % 8 of code byte j / 8:
// 0 parity(t1 ^ t3), 1 parity(t0 ^ t2), 2 parity(t2 ^ t3), 3 parity(t0 ^ t1);
// 4 + 2k / 5 + 2k the parity of the words whose index has bit k clear / set (k below 7, 6
// or 5 for 512, 256 or 128 bytes, the bits above 0); 18 .. 23 the parities of F under
// 55h, AAh, 33h, CCh, 0Fh, F0h. Other sizes give 00 00 00.
void stm_ecc_gen(const u8* data, u8* code, ecc_size size, WordByteOrder order);

// Bit 0 = parity of bytes 0 .. 255, bit 1 = parity of bytes 256 .. 511.
u8 stm_afm_lp1617(const u8* data);
