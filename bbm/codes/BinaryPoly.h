// A polynomial over GF(2) of degree up to 512, bit i of the words = coefficient of x^i.
#pragma once
#include <string_view>

#include "types.h"

namespace codes {

struct BinaryPoly {
    static constexpr u32 kMaxDegree = 512;
    static constexpr u32 kWords = kMaxDegree / 64 + 1;

    u64 bits[kWords] = {};

    constexpr bool Coefficient(u32 i) const { return i <= kMaxDegree && ((bits[i / 64] >> (i % 64)) & 1); }
    constexpr void Flip(u32 i) { bits[i / 64] ^= u64{1} << (i % 64); }

    // Degree of the highest nonzero coefficient; 0 for the zero polynomial.
    constexpr u32 Degree() const {
        for (u32 w = kWords; w-- > 0;)
            for (int b = 63; b >= 0; --b)
                if ((bits[w] >> b) & 1) return w * 64 + static_cast<u32>(b);
        return 0;
    }

    static constexpr BinaryPoly One() {
        BinaryPoly p;
        p.bits[0] = 1;
        return p;
    }

    // From hexadecimal digits, the highest power's digit first (as the polynomial is written
    // as a number). Characters other than hexadecimal digits are skipped.
    static constexpr BinaryPoly FromHex(std::string_view hex) {
        BinaryPoly p;
        u32 pos = 0;
        for (auto it = hex.rbegin(); it != hex.rend(); ++it) {
            char c = *it;
            int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (v < 0) continue;
            for (int b = 0; b < 4; ++b, ++pos)
                if ((v >> b) & 1) p.Flip(pos);
        }
        return p;
    }

    friend constexpr bool operator==(const BinaryPoly&, const BinaryPoly&) = default;
};

// Product; the caller keeps the sum of the degrees within kMaxDegree.
constexpr BinaryPoly Multiply(const BinaryPoly& a, const BinaryPoly& b) {
    BinaryPoly r;
    const u32 da = a.Degree(), db = b.Degree();
    for (u32 i = 0; i <= db; ++i)
        if (b.Coefficient(i))
            for (u32 j = 0; j <= da; ++j)
                if (a.Coefficient(j)) r.Flip(i + j);
    return r;
}

}  // namespace codes
