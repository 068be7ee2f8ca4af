#include "bbm/codes/Hamming.h"

#include <bit>

namespace codes {

LineColumnParity ComputeLineColumnParity(const u8* data, u32 count, u32 index_bits, u32 index_xor) {
    u8 col = 0;
    u32 lp = 0;
    for (u32 k = 0; k < count; ++k) {
        const u8 e = kColumnParity[data[k]];
        col ^= e;
        lp ^= (k ^ index_xor) & (0u - (e & 1u));
    }
    // A byte of odd parity adds its index to lp and the complement of its index to lpp.
    const u32 mask = (1u << index_bits) - 1;
    return {col, lp, lp ^ ((col & 1) ? mask : 0)};
}

namespace {

// Four line parity pairs as one byte: lp bit j at bit 2(j-first)+1, lpp bit j below it.
u8 LinePairs(const LineColumnParity& p, u32 first) {
    u32 v = 0;
    for (u32 j = 0; j < 4; ++j)
        v |= (((p.lp >> (first + j)) & 1) << (2 * j + 1)) | (((p.lpp >> (first + j)) & 1) << (2 * j));
    return static_cast<u8>(v);
}

}  // namespace

u32 tools_calculate_ecc(const u8* data, u32 len) {
    const u32 bits = len <= 4 ? 2 : 7;
    const LineColumnParity p = ComputeLineColumnParity(data, len, bits);
    const u32 c = p.col >> 2;
    const u32 rl = LinePairs(p, 0) & (bits == 2 ? 0x0Fu : 0xFFu);
    const u32 rh = bits == 2 ? 0 : LinePairs(p, 4) & 0x3Fu;
    return c << 16 | rh << 8 | rl;
}

void PackSmartMedia(const LineColumnParity& p, u8* out, bool complemented) {
    const u8 flip = complemented ? 0xFF : 0x00;
    out[0] = LinePairs(p, 0) ^ flip;
    out[1] = LinePairs(p, 4) ^ flip;
    out[2] = static_cast<u8>((p.col & 0xFC) | (((p.lp >> 8) & 1) << 1) | ((p.lpp >> 8) & 1)) ^ flip;
}

namespace {

// Column parity CPk of a parity entry (k = 0 .. 5).
u32 Cp(const LineColumnParity& p, u32 k) { return (p.col >> (k + 2)) & 1u; }

}  // namespace

void ComputeECC_V1(const u8* data, u8* out) {
    const LineColumnParity p = ComputeLineColumnParity(data, 512, 9);
    const u32 even = Cp(p, 0) | Cp(p, 2) << 1 | Cp(p, 4) << 2 | p.lpp << 3;
    const u32 odd = Cp(p, 1) | Cp(p, 3) << 1 | Cp(p, 5) << 2 | p.lp << 3;
    out[0] = static_cast<u8>(~(odd >> 8));
    out[1] = static_cast<u8>(~odd);
    out[2] = static_cast<u8>(~(even >> 8));
    out[3] = static_cast<u8>(~even);
}

void Compute512_Xil(const u8* data, u8* out) {
    const LineColumnParity p = ComputeLineColumnParity(data, 512, 9);
    const u32 re = p.lpp, ro = p.lp;
    const u32 b0 = (re & 0x1F) << 3 | Cp(p, 4) << 2 | Cp(p, 2) << 1 | Cp(p, 0);
    const u32 b1 = (ro & 1) << 7 | Cp(p, 5) << 6 | Cp(p, 3) << 5 | Cp(p, 1) << 4 | ((re >> 5) & 0xF);
    const u32 b2 = (ro >> 1) & 0xFF;
    const u8 flip = (p.col & 1) ? 0x00 : 0xFF;
    out[0] = static_cast<u8>(b0 ^ flip);
    out[1] = static_cast<u8>(b1 ^ flip);
    out[2] = static_cast<u8>(b2 ^ flip);
}

void Compute512_MPC8313(const u8* data, u8* out) { PackSmartMedia(ComputeLineColumnParity(data, 512, 9), out, true); }

u32 NANDCalcSwEcc(const unsigned char* data, unsigned long len) {
    const LineColumnParity p = ComputeLineColumnParity(data, static_cast<u32>(len), 9);
    // Column table bits 3, 5, 7 go to code bits 0-2, bits 2, 4, 6 to code bits 12-14.
    u32 code = 0;
    for (u32 k = 0; k < 3; ++k) {
        code |= static_cast<u32>((p.col >> (3 + 2 * k)) & 1u) << k;
        code |= static_cast<u32>((p.col >> (2 + 2 * k)) & 1u) << (12 + k);
    }
    return code | (p.lp & 0x1FFu) << 3 | (p.lpp & 0x1FFu) << 15;
}

void NANDSwEccStore(u32 code, u8* out) {
    for (u32 k = 0; k < 3; ++k) out[k] = static_cast<u8>(~(code >> (8 * k)));
}

namespace {

// Each pair's selector in the word form: a bit of the word index or of the bit number.
struct WordSelector {
    bool of_index;
    u8 bit;
};
constexpr WordSelector kWordSelectors[12] = {{false, 2}, {true, 0}, {true, 1}, {true, 2}, {true, 7}, {true, 8},
                                             {false, 0}, {false, 1}, {true, 3}, {true, 4}, {true, 5}, {true, 6}};

void StoreCode24(u32 v, u8* out) {
    out[0] = static_cast<u8>(v >> 16);
    out[1] = static_cast<u8>(v >> 8);
    out[2] = static_cast<u8>(v);
}

// Each set bit (word w, bit d) flips one bit of every output pair: the index selectors' part
// depends on w only, the bit selectors' part on d only. So the code is the index part of every
// word with an odd number of ones, and the bit part of all words XORed together.
struct WordBusTables {
    u32 index[256];
    u32 low[256];   // bit part of a word's low byte
    u32 high[256];  // and of its high byte
};

constexpr WordBusTables MakeWordBusTables() {
    WordBusTables t{};
    u32 bit_part[16] = {};
    for (u32 d = 0; d < 16; ++d)
        for (u32 j = 0; j < 12; ++j)
            if (!kWordSelectors[j].of_index) bit_part[d] ^= 1u << (2 * j + ((d >> kWordSelectors[j].bit) & 1));
    for (u32 b = 0; b < 256; ++b) {
        for (u32 j = 0; j < 12; ++j)
            if (kWordSelectors[j].of_index) t.index[b] ^= 1u << (2 * j + ((b >> kWordSelectors[j].bit) & 1));
        for (u32 d = 0; d < 8; ++d) {
            if (!((b >> d) & 1)) continue;
            t.low[b] ^= bit_part[d];
            t.high[b] ^= bit_part[d + 8];
        }
    }
    return t;
}

constexpr WordBusTables kWordBus = MakeWordBusTables();

}  // namespace

void MakeECC(const u8* data, u8* out, bool wordBus) {
    if (wordBus) {
        u32 v = 0;
        u32 all = 0;
        for (u32 w = 0; w < 256; ++w) {
            const u32 word = data[2 * w] | static_cast<u32>(data[2 * w + 1]) << 8;
            all ^= word;
            if (std::popcount(word) & 1) v ^= kWordBus.index[w];
        }
        v ^= kWordBus.low[all & 0xFF] ^ kWordBus.high[all >> 8];
        StoreCode24(~v & 0xFFFFFF, out);
        return;
    }
    const LineColumnParity p = ComputeLineColumnParity(data, 512, 9);
    u32 l = 0;
    for (u32 k = 0; k < 9; ++k) l |= ((p.lpp >> k) & 1) << (2 * k) | ((p.lp >> k) & 1) << (2 * k + 1);
    l |= static_cast<u32>(p.col >> 2) << 18;
    l = ~l & 0xFFFFFF;
    StoreCode24((l >> 4 & 0xFF) << 16 | (l >> 12 & 0xFF) << 8 | (l >> 20 & 0x0F) | (l & 0x0F) << 4, out);
}

}  // namespace codes
