#include "bbm/codes/Hamming.h"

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

void PackSmartMedia(const LineColumnParity& p, u8* out, bool complemented) {
    const u8 flip = complemented ? 0xFF : 0x00;
    out[0] = LinePairs(p, 0) ^ flip;
    out[1] = LinePairs(p, 4) ^ flip;
    out[2] = static_cast<u8>((p.col & 0xFC) | (((p.lp >> 8) & 1) << 1) | ((p.lpp >> 8) & 1)) ^ flip;
}

}  // namespace codes
