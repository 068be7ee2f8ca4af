// CRC-32 in the reflected form: the register's bit 0 holds the coefficient of x^31, each
// byte enters from its least significant bit.
#pragma once
#include "bbm/codes/SystematicEncoder.h"

namespace codes {

class ReflectedCrc32 {
public:
    // generator: x^32 + ..., as hex ("100011021"); initial: the register before the first
    // byte (bit 0 = x^31); complement: the final value is inverted.
    constexpr ReflectedCrc32(std::string_view generator, u32 initial, bool complement)
        : m_enc(BinaryPoly::FromHex(generator), {BitOrder::LsbFirst, CoefficientOrder::HighestFirst, BitOrder::LsbFirst}),
          m_initial(initial),
          m_complement(complement) {}

    u32 operator()(const u8* data, u32 length) const { return Compute(data, length, m_initial, m_complement); }
    // The same generator from another initial register and complement.
    u32 Compute(const u8* data, u32 length, u32 initial, bool complement) const;

private:
    SystematicEncoder m_enc;
    u32 m_initial;
    bool m_complement;
};

}  // namespace codes
