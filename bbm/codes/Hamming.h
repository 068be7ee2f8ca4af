// Line and column parities of a block of bytes, the engine of the Hamming codes that flash
// drivers keep next to 256- and 512-byte sectors.
#pragma once
#include <array>
#include <bit>

#include "types.h"

namespace codes {

// Column parity table: entry b has bit 0 = parity of the 8 bits of b; bits 2/3 = parity of
// bits 0,2,4,6 / 1,3,5,7; bits 4/5 = bits 0,1,4,5 / 2,3,6,7; bits 6/7 = bits 0-3 / 4-7
// (column parities CP0 .. CP5); bit 1 = 0.
constexpr std::array<u8, 256> MakeColumnParityTable() {
    constexpr u8 kGroups[6] = {0x55, 0xAA, 0x33, 0xCC, 0x0F, 0xF0};
    std::array<u8, 256> t{};
    for (u32 b = 0; b < 256; ++b) {
        auto parity = [](u32 v) { return std::popcount(v) & 1; };
        u32 e = static_cast<u32>(parity(b));
        for (int g = 0; g < 6; ++g) e |= static_cast<u32>(parity(b & kGroups[g])) << (g + 2);
        t[b] = static_cast<u8>(e);
    }
    return t;
}
inline constexpr std::array<u8, 256> kColumnParity = MakeColumnParityTable();

struct LineColumnParity {
    u8 col;   // XOR of the column parity entries of all bytes (bit 0: parity of every bit)
    u32 lp;   // bit j: parity of all bits of the bytes whose index has bit j set
    u32 lpp;  // bit j: the same for the bytes whose index has bit j clear
};

// Over data[0 .. count-1], the byte at position k counting as index k ^ index_xor;
// indices have index_bits bits.
LineColumnParity ComputeLineColumnParity(const u8* data, u32 count, u32 index_bits, u32 index_xor = 0);

// The 24-bit layout of the SmartMedia code with its 512-byte extension:
// byte 0 = LP7..LP0, byte 1 = LP15..LP8, byte 2 = CP5..CP0 LP17 LP16, where LP(2j+1) is
// lp bit j and LP(2j) is lpp bit j. With 8 index bits LP16/LP17 are 0.
void PackSmartMedia(const LineColumnParity& p, u8* out, bool complemented);

// Four-byte code of the 512 bytes from data: the odd and the even parities as two 12-bit
// words (column bits 0-2, line bits 3-11), each complemented, odd word first, high byte first.
// An erased sector gives FF FF FF FF.
void ComputeECC_V1(const u8* data, u8* out);
// Three-byte code of the 512 bytes from data, complemented when the bytes hold an even
// number of one bits. An erased sector gives FF FF FF.
void Compute512_Xil(const u8* data, u8* out);
// Three-byte code of the 512 bytes from data: the SmartMedia layout over 9 index bits,
// complemented. An erased sector gives FF FF FF.
void Compute512_MPC8313(const u8* data, u8* out);
// The check word of len bytes: not complemented, (c << 16) | (rh << 8) | rl with c = CP5..CP0,
// rh = LP13..LP08 and rl = LP07..LP00 over 7 index bits (2 when len <= 4; the LPs above are 0).
// Stored high byte first, its first byte is 00; erased and all-zero data give 0.
u32 tools_calculate_ecc(const u8* data, u32 len);

// The 24-bit software code of up to 512 bytes (9 index bits): bits 0-2 the column
// parities of bits 1,3,5,7 / 2,3,6,7 / 4-7, bits 3-11 the line parities of the set index
// bits, bits 12-14 those of bits 0,2,4,6 / 0,1,4,5 / 0-3, bits 15-23 the line parities of
// the clear index bits. 01h then 511 FFh give FFF000h.
u32 NANDCalcSwEcc(const unsigned char* data, unsigned long len);
// Its stored form: the three bytes complemented, least significant first.
void NANDSwEccStore(u32 code, u8* out);

// The HiFFS map pages' code of 512 bytes: L = the complement of rp0-rp17 (rp(2k) / rp(2k+1)
// the parity of the bytes whose index has bit k clear / set) in bits 0-17 and cp0-cp5 in
// bits 18-23; out[0] = L bits 4-11, out[1] = bits 12-19, out[2] = bits 20-23 in its low
// and bits 0-3 in its high nibble. 01h then 511 zero bytes give AA AA AA, zeros FF FF FF.
// wordBus: the form of a 16-bit bus, the data as 256 little-endian words, each 1 bit
// flipping in every output pair (bits 2j, 2j + 1 of out[0] << 16 | out[1] << 8 | out[2])
// the bit its word index or bit number selects: pairs 0-11 by bit number bit 2, word index
// bits 0, 1, 2, 7, 8, bit number bits 0, 1, word index bits 3, 4, 5, 6.
void MakeECC(const u8* data, u8* out, bool wordBus = false);

}  // namespace codes
