#include "bbm/codes/ReedSolomon.h"

namespace codes {

ReedSolomonEncoder::ReedSolomonEncoder(const RsSpec& rs)
    : m_spec(rs), m_order(FieldOrder(rs.M())), m_pow(2 * m_order + 1), m_log(m_order + 1), m_generator(rs.parity_symbols + 1),
      m_generator_log(rs.parity_symbols + 1) {
    GfPowerTable(rs.field_poly, m_pow.data(), static_cast<u32>(m_pow.size()));
    GfLogTable(rs.field_poly, m_log.data());
    // g = product of (x + alpha^(f + i - 1)), one root at a time.
    m_generator[0] = 1;
    for (u32 i = 1; i <= rs.parity_symbols; ++i) {
        const u32 root = m_pow[(rs.first_root + i - 1) % m_order];
        m_generator[i] = m_generator[i - 1];
        for (u32 j = i - 1; j > 0; --j) m_generator[j] = m_generator[j - 1] ^ GfMul(m_generator[j], root, rs.field_poly);
        m_generator[0] = GfMul(m_generator[0], root, rs.field_poly);
    }
    for (u32 j = 0; j <= rs.parity_symbols; ++j) m_generator_log[j] = m_log[m_generator[j]];
}

// One division step: r holds the remainder, r[j] the coefficient of x^j.
void ReedSolomonEncoder::Feed(u16* r, u32 symbol) const {
    const u32 p = m_spec.parity_symbols;
    const u32 f = symbol ^ r[p - 1];
    const u32 lf = m_log[f];
    for (u32 j = p - 1; j > 0; --j) {
        const u32 lg = m_generator_log[j];
        r[j] = static_cast<u16>(r[j - 1] ^ (lf != 0 && lg != 0 ? m_pow[lf + lg] : 0));
    }
    r[0] = static_cast<u16>(lf != 0 && m_generator_log[0] != 0 ? m_pow[lf + m_generator_log[0]] : 0);
}

void ReedSolomonEncoder::Encode(const u8* message, u8* parity) const {
    const RsSpec& s = m_spec;
    const u32 m = static_cast<u32>(s.M());
    const u8 flip = s.map.complement ? 0xFF : 0x00;
    u16 r[RsSpec::kMaxParitySymbols] = {};

    if (s.map.data == SymbolCut::LsbFirstStream) {
        u32 acc = 0, held = 0;
        for (u32 i = 0; i < s.message_bytes; ++i) {
            acc |= static_cast<u32>(message[i] ^ flip) << held;
            held += 8;
            while (held >= m) {
                Feed(r, acc & ((1u << m) - 1));
                acc >>= m;
                held -= m;
            }
        }
        if (held != 0) Feed(r, acc);
    } else if (s.map.data == SymbolCut::ReversedBytesHigh) {
        for (u32 i = 0; i < s.message_bytes; ++i) {
            u32 v = static_cast<u8>(message[i] ^ flip), rev = 0;
            for (int b = 0; b < 8; ++b, v >>= 1) rev = rev << 1 | (v & 1);
            Feed(r, rev << (m - 8));
        }
    } else {
        const u32 swap = s.map.data == SymbolCut::SwappedBytePairs ? 1 : 0;
        for (u32 i = 0; i < s.message_bytes; ++i) Feed(r, static_cast<u8>(message[i ^ swap] ^ flip));
    }

    const u32 bytes = s.ParityBytes();
    for (u32 q = 0; q < bytes; ++q) parity[q] = 0;
    u32 bit = s.map.units == ParityUnit::MsbFirstBytesRightAligned ? 8 * bytes - s.ParityBits() : 0;
    for (u32 c = 0; c < s.parity_symbols; ++c) {
        const u32 sym = r[s.map.parity == CoefficientOrder::HighestFirst ? s.parity_symbols - 1 - c : c];
        for (u32 b = 0; b < m; ++b, ++bit) {
            const u32 v = (sym >> (s.map.parity_bits == BitOrder::LsbFirst ? b : m - 1 - b)) & 1;
            if (v == 0) continue;
            if (s.map.units == ParityUnit::LsbFirstBytes) {
                parity[bit / 8] |= static_cast<u8>(1u << (bit % 8));
            } else if (s.map.units == ParityUnit::MsbFirstBytesRightAligned) {
                parity[bit / 8] |= static_cast<u8>(0x80u >> (bit % 8));
            } else {
                const u32 word_bit = 15 - bit % 16;  // low byte of word w at byte 2w
                parity[bit / 16 * 2 + word_bit / 8] |= static_cast<u8>(1u << (word_bit % 8));
            }
        }
    }
    for (u32 q = 0; q < bytes; ++q) parity[q] ^= flip;
}

}  // namespace codes
