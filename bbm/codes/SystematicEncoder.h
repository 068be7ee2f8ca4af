// Systematic encoder of a binary cyclic code: parity = m(x) * x^deg(g) mod g(x), computed
// several bytes a step from remainder tables (slicing: one table per byte position of the
// step). The bit mapping between bytes and coefficients is part of the code, so one engine
// serves every byte and bit order.
#pragma once
#include "bbm/codes/BinaryPoly.h"

namespace codes {

// Which bit of a byte comes first in the bit stream.
enum class BitOrder : u8 { MsbFirst, LsbFirst };
// Which parity coefficient comes first in the parity bit stream.
enum class CoefficientOrder : u8 { HighestFirst, LowestFirst };

// The message bytes enter in order, the first stream bit being the highest power of m(x).
// The parity coefficients form a stream in `parity` order, packed into bytes in
// `parity_bits` order; the bits after the last coefficient of the last byte are 0.
struct BitMapping {
    BitOrder data;
    CoefficientOrder parity;
    BitOrder parity_bits;
};

class SystematicEncoder {
public:
    static constexpr u32 kMaxWords = BinaryPoly::kMaxDegree / 64;
    // Table space in register words: wider registers get fewer bytes a step.
    static constexpr u32 kTableWords = 256 * 2 * kMaxWords;

    // Bytes a step for a register of `words` words: a power of two up to 8 whose tables fit.
    static constexpr u32 StepBytes(u32 words) {
        u32 n = 8;
        while (n > 1 && n * 256 * words > kTableWords) n /= 2;
        return n;
    }

    // The remainder register, left-aligned: the top bit of w[0] is the coefficient of
    // x^(deg-1), the bits after x^0 are 0.
    struct Register {
        u64 w[kMaxWords] = {};
    };

    // The generator's degree is 8 to kMaxDegree.
    constexpr SystematicEncoder(const BinaryPoly& generator, BitMapping mapping)
        : m_degree(generator.Degree()), m_words((m_degree + 63) / 64), m_map(mapping) {
        Register low;  // g(x) - x^deg
        for (u32 i = 0; i < m_degree; ++i)
            if (generator.Coefficient(i)) low.w[Slot(i) / 64] |= u64{1} << (63 - Slot(i) % 64);
        // Table 0: v(x) * x^deg mod g for each byte v.
        for (u32 v = 0; v < 256; ++v) {
            Register r;
            for (int b = 7; b >= 0; --b) {
                const bool feedback = (((v >> b) & 1) != 0) != ((r.w[0] >> 63) != 0);
                ShiftLeft(r, 1);
                if (feedback)
                    for (u32 k = 0; k < m_words; ++k) r.w[k] ^= low.w[k];
            }
            for (u32 k = 0; k < m_words; ++k) m_table[v * m_words + k] = r.w[k];
        }
        // Table s: the entries of table s - 1 times x^8, for a byte s places before the
        // step's last.
        for (u32 s = 1; s < StepBytes(m_words); ++s)
            for (u32 v = 0; v < 256; ++v) {
                Register r;
                const u64* prev = m_table + ((s - 1) * 256 + v) * m_words;
                for (u32 k = 0; k < m_words; ++k) r.w[k] = prev[k];
                const u64* e = m_table + (r.w[0] >> 56) * m_words;
                ShiftLeft(r, 8);
                for (u32 k = 0; k < m_words; ++k) m_table[(s * 256 + v) * m_words + k] = r.w[k] ^ e[k];
            }
    }

    // A register holding the low coefficients x^0 .. x^63 of value (those below the degree):
    // the initial value of a CRC, fed on from there.
    constexpr Register Preset(u64 value) const {
        Register r;
        for (u32 i = 0; i < m_degree && i < 64; ++i)
            if ((value >> i) & 1) r.w[Slot(i) / 64] |= u64{1} << (63 - Slot(i) % 64);
        return r;
    }

    u32 ParityBits() const { return m_degree; }
    u32 ParityBytes() const { return (m_degree + 7) / 8; }

    void Encode(const u8* data, u32 length, u8* parity) const {
        Register r;
        Feed(r, data, length);
        Finish(r, parity);
    }

    // For messages in several pieces: Feed each piece in order into a zeroed register, then Finish.
    void Feed(Register& r, const u8* data, u32 length) const;
    void Finish(const Register& r, u8* parity) const;

private:
    u32 m_degree;
    u32 m_words;
    BitMapping m_map;
    // Table s, entry v, word k at (s * 256 + v) * m_words + k.
    u64 m_table[kTableWords] = {};

    // Bit position of coefficient x^i in the left-aligned register.
    constexpr u32 Slot(u32 i) const { return m_degree - 1 - i; }

    constexpr void ShiftLeft(Register& r, u32 n) const {
        for (u32 k = 0; k + 1 < m_words; ++k) r.w[k] = (r.w[k] << n) | (r.w[k + 1] >> (64 - n));
        r.w[m_words - 1] <<= n;
    }
};

}  // namespace codes
