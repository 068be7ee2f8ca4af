// The SmartMedia Hamming code of a 256-byte chunk (the 512-byte code of EccGen.h with 8 byte
// index bits), stored complemented: an erased chunk gives FF FF FF.
#pragma once
#include "types.h"

// ecc1 = LP15..LP8, ecc2 = LP7..LP0 (bit 7 first), ecc3 = CP5..CP0 followed by two 1 bits.
void SmartMediaEcc21(const u8* data, u8* ecc1, u8* ecc2, u8* ecc3);
