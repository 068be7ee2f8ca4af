// Codes of the boot-area schemes: the 24-bit sector code and the 10-bit spare code of the
// KWF boot pages (also the codes of the i.MX table pages, over their 512 bitmap bytes and the
// first three signature bytes), and the i.MX51 controller's BCH-8 and BCH-4 codes.
#pragma once
#include "types.h"

// 24-bit code of a 512-byte sector into code[0..2] (value bits 0-7, 8-15, 16-23):
// value bits 2m, 2m + 1 = inverted Z, O of address bit m + 4 (m = 0..7), bits 16 + 2k,
// 17 + 2k = those of address bit k (k = 0..3). Erased and all-zero sectors give FF FF FF.
void make_ecc_512byte(const u8* sector, u8* code);
// The same code; the KWF scheme's name for it (it folds the sector as 16-bit words, the
// bit addresses are the same).
inline void make_ecc_256word(const u8* sector, u8* code) { make_ecc_512byte(sector, code); }

// 10-bit code of three spare bytes into code[0..1]: value bits 0, 1 = inverted Z4, O4;
// bits 2-7 = Z0, O0, Z1, O1, Z2, O2; bits 8, 9 = Z3, O3; bits 10-15 = 0.
void make_ecc_3byte(const u8* spare, u8* code);

// BCH code correcting 8 bits over GF(2^13), x^13 + x^4 + x^3 + x + 1: 14 code bytes of
// data[0..523]. The data enter as little-endian 16-bit words, bit 15 first, each bit
// inverted; the 104 parity bits, inverted and followed by eight 1 bits, form seven 16-bit
// words (first bit most significant) stored little-endian. All-FFh data give 14 bytes FFh.
void ECC_Skip_MX51_14BYTE(const u8* data, u8* code);

// The controller's BCH-4 code (Bch4Gf13Ecc's generator): 8 code bytes of data[0..519] in
// the same form, 52 parity bits followed by twelve 1 bits. All-FFh data give 8 bytes FFh.
void ECC_Skip_iMX51_8BYTE(const u8* data, u8* code);
