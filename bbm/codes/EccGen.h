// Hamming codes that the schemes write next to the pages they generate: the 24-bit code over
// 512 bytes in three forms, and the 16-byte spare image of a page of 16-bit words.
#pragma once
#include "types.h"

// Last result of EccGen3 or make_ecc_512; the schemes copy it into their spare areas.
extern u8 ecc_gen[3];

// The 512-byte code of data[0..511] into ecc_gen, complemented when asked (the SmartMedia
// form, in which erased and all-zero pages both give FF FF FF). The result is 0 and means nothing.
int EccGen3(const u8* data, bool complemented);

// The complemented 512-byte code into out[0..2]; ecc_gen is left alone.
void EccGen_S(const u8* data, u8* out);

// The complemented code as a 24-bit little-endian number rotated right by 4 bits (by 6 on a
// 16-bit bus), stored little-endian into out[0..2]. Erased sectors give FF FF FF.
void EccGen_SRotated(const u8* data, u8* out, u8 busBits);

// The complemented code into out[0..2] and out[3] = F0 when the 4096 data bits have even
// parity, A0 when odd.
void EccGen_SParity(const u8* data, u8* out);

// The 512-byte code of a 16-bit bus into out[0..2]: the sector as 256 words, byte 2m high,
// byte 2m + 1 low; out[0] = LP7..LP0 and out[1] = LP15..LP8 over the word index (LP(2n) the
// words whose index has bit n clear), out[2] = CP7..CP0 over the bit position, all
// complemented. Erased and all-zero sectors give FF FF FF.
void ECC_GenM(const u8* data, u8* out);

// The plain 512-byte code into ecc_gen, over the page taken as big-endian 32-bit words with
// each word's bytes reversed: byte i counts as data[i ^ 3].
void make_ecc_512(const u8* data);

// For each of 256 words w, its two bytes exchanged first: odd[i] = bits 15,13,..,1 of w,
// even[i] = bits 14,12,..,0 of w, each as bits 7..0.
void stream_split(const u16* words, u8* odd, u8* even);

// The 16-byte spare image of two 256-byte streams; bytes 0-7, 14 and 15 are FFh, the code
// bits are stored as computed.
void yaffs_ECCCalculate(const u8* odd, const u8* even, u8* out);

// stream_split of 256 words, then yaffs_ECCCalculate of the two streams into out[0..15].
void EccGen_OZU6B(const u16* words, u8* out);
