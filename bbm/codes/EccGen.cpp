/*
 * Takes line and column parities from one shared routine and packs them into several spare-area
 * layouts. EccGen_S is the base form, whose three bytes EccGen_SRotated rotates and EccGen_SParity
 * extends. EccGen3 and make_ecc_512 instead leave their result in the global ecc_gen, so it must
 * be read before the next call of either. The word form first splits a page into streams of odd
 * and even bits, then interleaves the parities of both.
 */
#include "bbm/codes/EccGen.h"

#include "bbm/codes/Hamming.h"

u8 ecc_gen[3];

namespace {

constexpr u32 kPageBytes = 512;
constexpr u32 kPageIndexBits = 9;
constexpr u32 kStreamBytes = 256;

codes::LineColumnParity PageParity(const u8* data, u32 index_xor = 0) {
    return codes::ComputeLineColumnParity(data, kPageBytes, kPageIndexBits, index_xor);
}

// Bits 0, 2, .., 14 of v as bits 0..7.
u8 EvenBits(u32 v) {
    // Each step halves the gaps between the kept bits: 0055h becomes 0033h, then 000Fh, and stays
    // 000Fh.
    v &= 0x5555;
    v = (v | (v >> 1)) & 0x3333;
    v = (v | (v >> 2)) & 0x0F0F;
    v = (v | (v >> 4)) & 0x00FF;
    return static_cast<u8>(v);
}

// Where each bit of spare bytes 8-13 comes from, bit 7 first: a bit of the odd stream's
// value and the same bit of the even stream's, one pair per two output bits.
enum Field : u8 { kCol, kLp, kLpp, kZero };
struct Source {
    Field field;
    u8 bit;
};
constexpr Source kSpareLayout[6][4] = {
    {{kLpp, 4}, {kLpp, 3}, {kLpp, 2}, {kLpp, 1}},
    {{kLpp, 0}, {kCol, 6}, {kCol, 4}, {kCol, 2}},
    {{kLp, 1}, {kLp, 0}, {kCol, 7}, {kCol, 5}},
    {{kCol, 3}, {kLpp, 7}, {kLpp, 6}, {kLpp, 5}},
    {{kZero, 0}, {kZero, 0}, {kLp, 7}, {kLp, 6}},
    {{kLp, 5}, {kLp, 4}, {kLp, 3}, {kLp, 2}},
};

u32 FieldBit(const codes::LineColumnParity& p, Source s) {
    switch (s.field) {
    case kCol: return (p.col >> s.bit) & 1u;
    case kLp: return (p.lp >> s.bit) & 1u;
    case kLpp: return (p.lpp >> s.bit) & 1u;
    case kZero: break;
    }
    return 0;
}

}  // namespace

int EccGen3(const u8* data, bool complemented) {
    codes::PackSmartMedia(PageParity(data), ecc_gen, complemented);
    return 0;
}

void EccGen_S(const u8* data, u8* out) { codes::PackSmartMedia(PageParity(data), out, true); }

void EccGen_SRotated(const u8* data, u8* out, u8 busBits) {
    u8 c[3];
    EccGen_S(data, c);
    const u32 v = c[0] | static_cast<u32>(c[1]) << 8 | static_cast<u32>(c[2]) << 16;
    // With r = 4 the value 123456h becomes 612345h, stored as 45 23 61.
    const u32 r = busBits == 16 ? 6 : 4;
    const u32 rotated = ((v >> r) | (v << (24 - r))) & 0xFFFFFFu;
    for (u32 i = 0; i < 3; ++i) out[i] = static_cast<u8>(rotated >> (8 * i));
}

void EccGen_SParity(const u8* data, u8* out) {
    EccGen_S(data, out);
    u8 x = 0;
    // XORing bytes together keeps the parity of the total number of ones, so one popcount of x
    // covers the whole sector.
    for (u32 i = 0; i < 512; ++i) x ^= data[i];
    out[3] = (__builtin_popcount(x) & 1) != 0 ? 0xA0 : 0xF0;
}

void ECC_GenM(const u8* data, u8* out) {
    // Bytes by 9 index bits: bit 0 picks the word's half, bits 1-8 are the word index.
    const codes::LineColumnParity p = codes::ComputeLineColumnParity(data, 512, 9);
    u32 line = 0;
    for (u32 n = 0; n < 8; ++n) {
        // Index bit 0 only tells the two bytes of a word apart, so the word index parities start
        // at bit 1.
        line |= ((p.lpp >> (n + 1)) & 1u) << (2 * n);
        line |= ((p.lp >> (n + 1)) & 1u) << (2 * n + 1);
    }
    // Bit positions 0-7 are the low (odd) bytes, 8-15 the high (even) ones.
    const u32 column = (static_cast<u32>(p.col) >> 2) | (p.lp & 1u) << 6 | (p.lpp & 1u) << 7;
    out[0] = static_cast<u8>(~line);
    out[1] = static_cast<u8>(~line >> 8);
    out[2] = static_cast<u8>(~column);
}

// The index XOR of 3 reverses the bytes of each group of four without copying the page: byte 0
// counts as 3 and byte 5 as 6.
void make_ecc_512(const u8* data) { codes::PackSmartMedia(PageParity(data, 3), ecc_gen, false); }

void stream_split(const u16* words, u8* odd, u8* even) {
    for (u32 i = 0; i < kStreamBytes; ++i) {
        // The word 0180h becomes 8001h here; its bit 15 gives odd[i] = 80h and its bit 0 gives
        // even[i] = 01h.
        const u32 w = ((words[i] & 0xFFu) << 8) | (words[i] >> 8);
        odd[i] = EvenBits(w >> 1);
        even[i] = EvenBits(w);
    }
}

void yaffs_ECCCalculate(const u8* odd, const u8* even, u8* out) {
    const codes::LineColumnParity o = codes::ComputeLineColumnParity(odd, kStreamBytes, 8);
    const codes::LineColumnParity e = codes::ComputeLineColumnParity(even, kStreamBytes, 8);
    for (u32 i = 0; i < 16; ++i) out[i] = 0xFF;
    for (u32 b = 0; b < 6; ++b) {
        u32 v = 0;
        // Four pairs fill a byte from the top: in out[8], bit 7 is lpp bit 4 of the odd stream and
        // bit 6 the same bit of the even stream.
        for (const Source& s : kSpareLayout[b]) v = (v << 2) | (FieldBit(o, s) << 1) | FieldBit(e, s);
        out[8 + b] = static_cast<u8>(v);
    }
}

void EccGen_OZU6B(const u16* words, u8* out) {
    u8 odd[kStreamBytes];
    u8 even[kStreamBytes];
    stream_split(words, odd, even);
    yaffs_ECCCalculate(odd, even, out);
}
