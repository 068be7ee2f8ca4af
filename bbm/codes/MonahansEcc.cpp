#include "bbm/codes/MonahansEcc.h"

#include <cstring>

#include "bbm/codes/EccGen.h"
#include "bbm/codes/Hamming.h"
#include "bbm/codes/SmartMediaEcc.h"

namespace {

constexpr u32 kWords = 256;
constexpr u32 kHalfBytes = 256;

// The 22 parities of one stream in output order: CP0 CP2 CP4 LP0 LP2 .. LP14 CP1 CP3 CP5
// LP1 LP3 .. LP15. CPn is column-parity bit n + 2; LP(2j) is lpp bit j, LP(2j + 1) lp bit j.
enum Field : u8 { kCol, kLp, kLpp };
struct Source {
    Field field;
    u8 bit;
};
constexpr Source kOrder[22] = {
    {kCol, 2}, {kCol, 4}, {kCol, 6}, {kLpp, 0}, {kLpp, 1}, {kLpp, 2}, {kLpp, 3}, {kLpp, 4},
    {kLpp, 5}, {kLpp, 6}, {kLpp, 7}, {kCol, 3}, {kCol, 5}, {kCol, 7}, {kLp, 0},  {kLp, 1},
    {kLp, 2},  {kLp, 3},  {kLp, 4},  {kLp, 5},  {kLp, 6},  {kLp, 7},
};

u32 FieldBit(const codes::LineColumnParity& p, Source s) {
    switch (s.field) {
    case kCol: return (p.col >> s.bit) & 1u;
    case kLp: return (p.lp >> s.bit) & 1u;
    case kLpp: return (p.lpp >> s.bit) & 1u;
    }
    return 0;
}

}  // namespace

void ECC_Monahans_6BYTE(const u8* sector, u8* code, u8 wordSize) {
    // stream_split exchanges each word's bytes first, so hand it the words byte-swapped.
    u16 words[kWords];
    for (u32 k = 0; k < kWords; ++k) {
        const u32 lo = wordSize == 2 ? sector[2 * k + 1] : sector[2 * k];
        const u32 hi = wordSize == 2 ? sector[2 * k] : sector[2 * k + 1];
        words[k] = static_cast<u16>(lo << 8 | hi);
    }
    u8 odd[kWords];
    u8 even[kWords];
    stream_split(words, odd, even);
    const codes::LineColumnParity e = codes::ComputeLineColumnParity(even, kWords, 8);
    const codes::LineColumnParity o = codes::ComputeLineColumnParity(odd, kWords, 8);
    for (u32 i = 0; i < 6; ++i) code[i] = 0;
    for (u32 m = 0; m < 22; ++m) {
        const u32 bit = 2 * m;
        code[bit / 8] |= static_cast<u8>(FieldBit(e, kOrder[m]) << (bit % 8) | FieldBit(o, kOrder[m]) << (bit % 8 + 1));
    }
}

void Compute256(const u8* data, u8* code) { SmartMediaEcc21(data, &code[0], &code[1], &code[2]); }

void Byte256Swap(u8* data) {
    for (u32 i = 0; i < kHalfBytes; i += 2) {
        const u8 t = data[i];
        data[i] = data[i + 1];
        data[i + 1] = t;
    }
}

void ECC_Monahans_2_3BByte(const u8* sector, u8* code) {
    u8 half[kHalfBytes];
    for (u32 h = 0; h < 2; ++h) {
        std::memcpy(half, sector + h * kHalfBytes, kHalfBytes);
        Byte256Swap(half);
        Compute256(half, code + 3 * h);
    }
}
