// Arithmetic in GF(2^m), m <= 16, on elements held as m-bit integers (bit i = coefficient of
// alpha^i). Bitwise, with no tables, so it works at compile time and for any field polynomial;
// the code builders only need it once per code. Coders that multiply per symbol fill power and
// logarithm tables from it (GfPowerTable, GfLogTable).
#pragma once
#include <bit>

#include "types.h"

namespace codes {

// The field polynomial includes its x^m term (x^15 + x + 1 is 0x8003). Also the degree of
// any binary polynomial held as bits: 0 for 0 and 1.
constexpr int FieldDegree(u32 field_poly) { return field_poly > 1 ? std::bit_width(field_poly) - 1 : 0; }

constexpr u32 FieldOrder(int m) { return (1u << m) - 1; }

// a * alpha. Reducing clears bit m exactly when the shift set it, so it makes a smaller.
constexpr u32 GfTimesAlpha(u32 a, u32 field_poly) {
    a <<= 1;
    return (a ^ field_poly) < a ? a ^ field_poly : a;
}

constexpr u32 GfMul(u32 a, u32 b, u32 field_poly) {
    u32 r = 0;
    for (; b; b >>= 1, a = GfTimesAlpha(a, field_poly))
        if (b & 1) r ^= a;
    return r;
}

// alpha^e.
constexpr u32 GfAlphaPow(u64 e, u32 field_poly) {
    u32 r = 1;
    u32 base = 2;
    for (e %= FieldOrder(FieldDegree(field_poly)); e; e >>= 1, base = GfMul(base, base, field_poly))
        if (e & 1) r = GfMul(r, base, field_poly);
    return r;
}

// pow[i] = alpha^i for i = 0 .. count - 1 (past 2^m - 2 the powers repeat, so a table of
// 2^m entries ends in 1 again).
template <class T>
constexpr void GfPowerTable(u32 field_poly, T* pow, u32 count) {
    u32 a = 1;
    for (u32 i = 0; i < count; ++i, a = GfTimesAlpha(a, field_poly)) pow[i] = static_cast<T>(a);
}

// log[alpha^i] = i for i = 1 .. 2^m - 1, over 2^m entries: log[1] = 2^m - 1 and log[0] = 0,
// so a logarithm of 0 stands for the zero element.
template <class T>
constexpr void GfLogTable(u32 field_poly, T* log) {
    const u32 n = FieldOrder(FieldDegree(field_poly));
    log[0] = 0;
    u32 a = 1;
    for (u32 i = 1; i <= n; ++i) {
        a = GfTimesAlpha(a, field_poly);
        log[a] = static_cast<T>(i);
    }
}

// alpha = x generates all 2^m - 1 nonzero elements.
constexpr bool IsPrimitive(u32 field_poly) {
    const u32 n = FieldOrder(FieldDegree(field_poly));
    u32 a = 1;
    for (u32 i = 1; i < n; ++i)
        if ((a = GfTimesAlpha(a, field_poly)) == 1) return false;
    return GfTimesAlpha(a, field_poly) == 1;
}

// Doubling an exponent modulo 2^m - 1 rotates its m bits left by one.
constexpr u32 CosetNext(u32 r, int m) { return ((r << 1) | (r >> (m - 1))) & FieldOrder(m); }

// Smallest exponent in the cyclotomic coset of r modulo 2^m - 1.
constexpr u32 CosetMin(u32 r, int m) {
    u32 lo = r;
    for (u32 c = CosetNext(r, m); c != r; c = CosetNext(c, m))
        if (c < lo) lo = c;
    return lo;
}

// alpha^r is a root of the t-error-correcting binary BCH generator (roots alpha^1 .. alpha^2t
// and their conjugates).
constexpr bool IsBchRoot(u32 r, int m, int t) {
    return r != 0 && r < FieldOrder(m) && CosetMin(r, m) <= static_cast<u32>(2 * t);
}

}  // namespace codes
