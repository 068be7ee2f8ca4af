// Generator polynomials of binary BCH codes: g(x) = product of the distinct minimal
// polynomials of alpha^1 .. alpha^2t over GF(2^m). Built at compile time where the code is fixed.
#pragma once
#include <array>
#include <cstddef>

#include "bbm/codes/BinaryPoly.h"
#include "bbm/codes/Galois.h"

namespace codes {

struct BchSpec {
    u32 field_poly;  // primitive, with its x^m term
    int t;           // correctable bits

    constexpr int M() const { return FieldDegree(field_poly); }
    // Upper bound of the generator's degree.
    constexpr u32 MaxParityBits() const { return static_cast<u32>(M() * t); }
    constexpr bool Valid() const {
        return M() >= 2 && M() <= 16 && t >= 1 && static_cast<u32>(2 * t) < FieldOrder(M()) &&
               MaxParityBits() <= BinaryPoly::kMaxDegree && IsPrimitive(field_poly);
    }
};

// Minimal polynomial of alpha^r: the product of (x + alpha^c) over the coset of r; its
// coefficients lie in GF(2).
constexpr BinaryPoly MinimalPolynomial(u32 r, u32 field_poly) {
    const int m = FieldDegree(field_poly);
    u32 c[17] = {1};  // coefficients of x^0 .. x^16 in GF(2^m)
    int deg = 0;
    u32 e = r;
    u32 root = GfAlphaPow(r, field_poly);
    do {
        ++deg;
        for (int k = deg; k > 0; --k) c[k] = c[k - 1] ^ GfMul(c[k], root, field_poly);
        c[0] = GfMul(c[0], root, field_poly);
        e = CosetNext(e, m);
        root = GfMul(root, root, field_poly);  // alpha^(2e)
    } while (e != r && deg < 16);
    BinaryPoly p;
    for (int k = 0; k <= deg; ++k)
        if (c[k]) p.Flip(static_cast<u32>(k));
    return p;
}

// For a Valid() code description.
constexpr BinaryPoly BchGenerator(BchSpec code) {
    const int m = code.M();
    BinaryPoly g = BinaryPoly::One();
    for (u32 i = 1; i <= static_cast<u32>(2 * code.t); ++i)
        if (CosetMin(i, m) == i) g = Multiply(g, MinimalPolynomial(i, code.field_poly));
    return g;
}

// The generator as a table of its coefficients g0 .. g(N-1), each 0 or 1.
template <std::size_t N>
constexpr std::array<int, N> BchGeneratorCoefficients(BchSpec code) {
    const BinaryPoly g = BchGenerator(code);
    std::array<int, N> t{};
    for (u32 i = 0; i < N; ++i) t[i] = g.Coefficient(i) ? 1 : 0;
    return t;
}

}  // namespace codes
