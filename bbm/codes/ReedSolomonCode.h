// The GF(2^10) Reed-Solomon code of 512-byte chunks: x^10 + x^3 + 1, n = 520, t = 4. Data
// byte 0 is the coefficient of x^519; the parity symbols P[0] .. P[7] (P[i] of x^i) are
// packed lowest bit first into 10 bytes. No complement: 512 zero bytes give 10 zero bytes.
#pragma once
#include <vector>

#include "bbm/codes/Galois.h"

// Arithmetic of GF(2^m), m = 2 .. 16, with the field polynomial of the table below.
class BinaryGaloisField {
public:
    // Raises 32 for a degree outside 2 .. 16.
    explicit BinaryGaloisField(int degree);
    BinaryGaloisField(const BinaryGaloisField&) = default;
    BinaryGaloisField& operator=(const BinaryGaloisField&) = default;

    // The primitive polynomial of degree m, 0 outside 2 .. 16.
    static u32 PolynomialOf(int degree);

    u32 Polynomial() const { return m_polynomial; }
    u32 Alpha() const { return m_alpha; }
    u32 Size() const { return m_size; }
    // Of two field elements.
    u32 Multiply(u32 a, u32 b) const { return codes::GfMul(a, b, m_polynomial); }
    u32 AlphaFromIndex(u32 i) const { return m_power[i % (m_size - 1)]; }
    // Position of the highest set bit: 0 for 0 and 1, 31 with bit 31 set.
    static int Order(u32 a) { return codes::FieldDegree(a); }

private:
    u32 m_polynomial;
    u32 m_alpha = 2;
    u32 m_size;
    std::vector<u16> m_power;  // alpha^i, i = 0 .. size - 1 (the last is 1 again)
};

class ReedSolomonCode {
public:
    static const u32 kDataBytes = 512;
    static const u32 kParityBytes = 10;

    ReedSolomonCode();

    u32 N() const { return m_n; }
    u32 K() const { return m_k; }
    u32 T() const { return m_t; }
    // Coefficient of x^i of g(x), i = 0 .. 2t.
    u32 Generator(u32 i) const { return m_generator[i]; }
    const BinaryGaloisField& Field() const { return m_field; }

    // data[0..511] -> parity[0..9].
    void Encode(const u8* data, u8* parity) const;

private:
    u32 m_n = 520;
    u32 m_k = 512;
    u32 m_t = 4;
    u32 m_generator[9];
    BinaryGaloisField m_field;
};
