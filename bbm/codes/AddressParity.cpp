#include "bbm/codes/AddressParity.h"

#include "bbm/codes/Hamming.h"

namespace codes {

void AddressParityPlain(const u8* data, u32 bytes, u32 index_bits, u32& zeros, u32& ones) {
    const LineColumnParity p = ComputeLineColumnParity(data, bytes, index_bits);
    // Bit index bits 0-2 are the column pairs CP0/CP1 .. CP4/CP5; byte index bits come
    // from the line parities (lpp: index bit clear, lp: set).
    zeros = 0;
    ones = 0;
    for (u32 k = 0; k < 3; ++k) {
        zeros |= ((p.col >> (2 + 2 * k)) & 1u) << k;
        ones |= ((p.col >> (3 + 2 * k)) & 1u) << k;
    }
    const u32 mask = index_bits >= 32 ? ~0u : (1u << index_bits) - 1;
    zeros |= (p.lpp & mask) << 3;
    ones |= (p.lp & mask) << 3;
}

void AddressParityEncode(const AddressParityCode& code, const u8* data, u8* out) {
    u32 zeros = 0, ones = 0;
    AddressParityPlain(data, code.bytes, code.index_bits, zeros, ones);
    auto zero_one = [&](u32 k, u32& z, u32& o) {
        z = (zeros >> k) & 1u;
        o = (ones >> k) & 1u;
    };
    const u32 out_bytes = (2 * code.pairs + 7) / 8;
    for (u32 i = 0; i < out_bytes; ++i) out[i] = 0;
    for (u32 i = 0; i < code.pairs; ++i) {
        u32 z = 0, o = 0;
        zero_one(code.order[i], z, o);
        const u32 bit = 2 * i;
        out[bit / 8] |= static_cast<u8>((z ^ 1u) << (bit % 8));
        out[(bit + 1) / 8] |= static_cast<u8>((o ^ 1u) << ((bit + 1) % 8));
    }
}

}  // namespace codes
