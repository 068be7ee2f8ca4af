#include "bbm/codes/AddressParity.h"

#include "bbm/codes/Hamming.h"

namespace codes {

AddressParities AddressParityValues(const u8* data, u32 bytes, u32 index_bits, u32 index_xor) {
    const LineColumnParity p = ComputeLineColumnParity(data, bytes, index_bits, index_xor);
    // Bit index bits 0-2 are the column pairs CP0/CP1 .. CP4/CP5; byte index bits come
    // from the line parities (lpp: index bit clear, lp: set).
    AddressParities a{0, 0};
    for (u32 k = 0; k < 3; ++k) {
        a.zero |= ((p.col >> (2 + 2 * k)) & 1u) << k;
        a.one |= ((p.col >> (3 + 2 * k)) & 1u) << k;
    }
    a.zero |= p.lpp << 3;
    a.one |= p.lp << 3;
    return a;
}

void Hamming3ByteWordCode(const u8* data, u8* ecc, u32 bytes_per_word) {
    // Word bit j of word k is address bit 16k + j: the data bits in address order once the
    // bytes of each pair are swapped on a high-byte-first bus.
    const AddressParities a = AddressParityValues(data, 512, 9, bytes_per_word == 2 ? 1 : 0);
    ecc[0] = static_cast<u8>(((a.zero >> 4) & 0x0f) << 4 | (a.zero & 0x0f));
    ecc[1] = static_cast<u8>(((a.one >> 4) & 0x0f) << 4 | (a.one & 0x0f));
    ecc[2] = static_cast<u8>(((a.one >> 8) & 0x0f) << 4 | ((a.zero >> 8) & 0x0f));
}

void AddressParityEncode(const AddressParityCode& code, const u8* data, u8* out) {
    const AddressParities a = AddressParityValues(data, code.bytes, code.index_bits);
    auto zero_one = [&a](u32 k, u32& z, u32& o) {
        z = (a.zero >> k) & 1u;
        o = (a.one >> k) & 1u;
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
