// Helpers of the code tests: hex strings, the syndromes of a binary BCH codeword and the values
// of a Reed-Solomon codeword computed from the field alone (its own tables, no part of the
// encoders), and the remainder of a polynomial division done one bit at a time.
#pragma once
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bbm/codes/SystematicEncoder.h"
#include "types.h"

namespace codetest {

inline std::vector<u8> Bytes(std::string_view hex) {
    std::vector<u8> out;
    int hi = -1;
    for (char c : hex) {
        int v = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (v < 0) continue;
        if (hi < 0) {
            hi = v;
        } else {
            out.push_back(static_cast<u8>(hi << 4 | v));
            hi = -1;
        }
    }
    return out;
}

inline std::vector<u8> RandomBytes(std::mt19937& rng, std::size_t n) {
    std::vector<u8> v(n);
    for (u8& b : v) b = static_cast<u8>(rng());
    return v;
}

inline std::string Hex(const u8* p, std::size_t n) {
    static const char* d = "0123456789ABCDEF";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        if (i) s += ' ';
        s += d[p[i] >> 4];
        s += d[p[i] & 15];
    }
    return s;
}
inline std::string Hex(const std::vector<u8>& v) { return Hex(v.data(), v.size()); }

// GF(2^m) by repeated multiplication by x modulo the field polynomial.
class PowerTable {
public:
    explicit PowerTable(u32 field_poly) {
        int m = 0;
        while (field_poly >> (m + 1)) ++m;
        m_order = (1u << m) - 1;
        m_pow.resize(m_order);
        m_log.resize(m_order + 1);
        u32 a = 1;
        for (u32 i = 0; i < m_order; ++i) {
            m_pow[i] = a;
            m_log[a] = i;
            a <<= 1;
            if (a >> m) a ^= field_poly;
        }
    }
    u32 Mul(u32 a, u32 b) const { return a == 0 || b == 0 ? 0 : m_pow[(m_log[a] + m_log[b]) % m_order]; }
    // The polynomial with coefficient[i] of x^i (field elements), at alpha^r.
    u32 Evaluate(const std::vector<u32>& coefficient, u32 r) const {
        const u32 x = m_pow[r % m_order];
        u32 v = 0;
        for (std::size_t i = coefficient.size(); i-- > 0;) v = Mul(v, x) ^ coefficient[i];
        return v;
    }
    // Syndromes S_1 .. S_count of the codeword whose nonzero coefficients are at `positions`.
    std::vector<u32> Syndromes(const std::vector<u32>& positions, int count) const {
        std::vector<u32> s(count, 0);
        for (int i = 1; i <= count; ++i)
            for (u32 p : positions) s[i - 1] ^= m_pow[(static_cast<u64>(i) * p) % m_order];
        return s;
    }

private:
    u32 m_order;
    std::vector<u32> m_pow;
    std::vector<u32> m_log;
};

// Where each message and parity bit lies in the codeword, from the mapping's definition:
// message stream bit s is x^(deg + bits - 1 - s), parity stream bit s is x^(deg - 1 - s)
// (highest first) or x^s (lowest first).
inline std::vector<u32> CodewordOnes(const std::vector<u8>& msg, const std::vector<u8>& parity, u32 deg,
                                     codes::BitMapping map) {
    std::vector<u32> ones;
    const u32 top = deg + 8 * static_cast<u32>(msg.size()) - 1;
    for (u32 s = 0; s < 8 * msg.size(); ++s) {
        const int bit = map.data == codes::BitOrder::MsbFirst ? 7 - s % 8 : s % 8;
        if ((msg[s / 8] >> bit) & 1) ones.push_back(top - s);
    }
    for (u32 s = 0; s < deg; ++s) {
        const int bit = map.parity_bits == codes::BitOrder::MsbFirst ? 7 - s % 8 : s % 8;
        if ((parity[s / 8] >> bit) & 1)
            ones.push_back(map.parity == codes::CoefficientOrder::HighestFirst ? deg - 1 - s : s);
    }
    return ones;
}

// Data and parity most significant bit first, or least, the parity's highest power first.
inline constexpr codes::BitMapping kMsbFirst{codes::BitOrder::MsbFirst, codes::CoefficientOrder::HighestFirst,
                                             codes::BitOrder::MsbFirst};
inline constexpr codes::BitMapping kLsbFirst{codes::BitOrder::LsbFirst, codes::CoefficientOrder::HighestFirst,
                                             codes::BitOrder::LsbFirst};

// Remainder of x^deg(g) m(x) mod g(x), the message given as bits, highest power first, and
// g as hex digits (bit d = coefficient of x^d). Answers r[d] = coefficient of x^d, d < deg.
inline std::vector<u8> BitSerialRemainder(const std::vector<u8>& message, std::string_view generator_hex) {
    std::vector<u8> g;  // coefficient of x^d
    for (auto it = generator_hex.rbegin(); it != generator_hex.rend(); ++it) {
        const std::vector<u8> digit = Bytes(std::string("0") + *it);
        for (int b = 0; b < 4; ++b) g.push_back((digit[0] >> b) & 1);
    }
    while (!g.empty() && !g.back()) g.pop_back();
    const std::size_t deg = g.size() - 1;
    std::vector<u8> r(deg, 0);
    for (u8 bit : message) {
        const u8 feedback = (bit & 1) ^ r[deg - 1];
        for (std::size_t d = deg - 1; d > 0; --d) r[d] = r[d - 1] ^ (feedback & g[d]);
        r[0] = feedback & g[0];
    }
    return r;
}

}  // namespace codetest
