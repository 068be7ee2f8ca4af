// Codes of the reserved-area table pages, built on the plain bit-address parities (Zk over
// the bits whose address A = 8 x byte + bit has bit k clear, Ok over those with it set).
#pragma once
#include "types.h"

// 512 bytes: code bit j (0-2) = column parity O(j), bit 3 + b = line parity O(3 + b),
// bits 16 + j and 19 + b the Z parities; bits 12-15 and 28-31 are 0; nothing inverted.
// *crc = the low byte of the CRC-16 (reflected 1021h, initial FFFFh, no final XOR).
void GenerateECCandCRC_512(const u8* data, u32* code, u8* crc);

// The CRC-16 above over length bytes.
u16 Crc16_Mcrf4xx(const u8* data, u32 length);

// A 256-byte chunk: odd = the 11 O parities, even = the 11 Z parities (bits 11-15 are 0).
void ChunkParity256(const u8* chunk, u16* odd, u16* even);
