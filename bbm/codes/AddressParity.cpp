#include "bbm/codes/AddressParity.h"

#include "bbm/codes/Hamming.h"

namespace codes {

void AddressParityEncode(const AddressParityCode& code, const u8* data, u8* out) {
    const LineColumnParity p = ComputeLineColumnParity(data, code.bytes, code.index_bits);
    // Bit index bits 0-2 are the column pairs CP0/CP1 .. CP4/CP5; byte index bits come
    // from the line parities (lpp: index bit clear, lp: set).
    auto zero_one = [&p](u32 k, u32& z, u32& o) {
        if (k < 3) {
            z = (p.col >> (2 + 2 * k)) & 1u;
            o = (p.col >> (3 + 2 * k)) & 1u;
        } else {
            z = (p.lpp >> (k - 3)) & 1u;
            o = (p.lp >> (k - 3)) & 1u;
        }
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
