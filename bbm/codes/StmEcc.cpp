#include "bbm/codes/StmEcc.h"

#include "bbm/codes/Hamming.h"

namespace {

u32 Log2(u32 v) {
    u32 n = 0;
    while (v >> (n + 1)) ++n;
    return n;
}

u8 OddParity(const u8* data, u32 count) {
    u8 x = 0;
    for (u32 i = 0; i < count; ++i) x ^= data[i];
    return codes::kColumnParity[x] & 1;
}

}  // namespace

void stm_ecc_gen(const u8* data, u8* code, ecc_size size, WordByteOrder order) {
    code[0] = code[1] = code[2] = 0;
    if (size != ECC_SIZE_128 && size != ECC_SIZE_256 && size != ECC_SIZE_512) return;
    // A byte's index with its word's bytes counted from the most significant: bits 0-1 name
    // t0 .. t3, the bits above the word.
    const u32 bits = Log2(size);
    const codes::LineColumnParity p =
        codes::ComputeLineColumnParity(data, size, bits, order == WordByteOrder::LsbFirst ? 3 : 0);
    u32 v = ((p.lp & 1) << 0) | ((p.lpp & 1) << 1) | (((p.lp >> 1) & 1) << 2) | (((p.lpp >> 1) & 1) << 3);
    for (u32 k = 0; k + 2 < bits; ++k) v |= ((p.lpp >> (k + 2)) & 1) << (4 + 2 * k) | ((p.lp >> (k + 2)) & 1) << (5 + 2 * k);
    // The column parity entry's bits 2-7 are those of F under 55h .. F0h.
    v |= static_cast<u32>(p.col >> 2) << 18;
    code[0] = static_cast<u8>(v);
    code[1] = static_cast<u8>(v >> 8);
    code[2] = static_cast<u8>(v >> 16);
}

u8 stm_afm_lp1617(const u8* data) {
    return static_cast<u8>(OddParity(data, 256) | OddParity(data + 256, 256) << 1);
}
