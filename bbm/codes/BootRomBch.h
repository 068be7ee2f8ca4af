// The boot-ROM BCH code: t = 16 over GF(2^15) with x^15 + x + 1, 30 parity bytes for a
// 2080-byte block; with it the tables of the t = 12 code over GF(2^13) that one table
// scheme's encoder works in.
#pragma once
#include <array>

#include "types.h"

// 30 parity bytes of data[0..2079]. Data byte j bit k (0 = least significant) is the
// coefficient of x^(16879 - 8j - k); parity byte j bit k is the coefficient of x^(8j + 7 - k)
// of the remainder.
void CalBootRomEcc(const u8* data, u8* parity);

// The coder one coefficient per int, with field elements in exponent form. CalBootRomEcc
// gives the same parity from the byte-wide engine.
class BCH {
public:
    static constexpr int kOrder = 32767;             // 2^15 - 1
    static constexpr int kZero = 0x7fff;             // exponent of the zero element
    static constexpr int kParityBits = 240;          // degree of the generator
    static constexpr int kMessageBits = 16880;       // 16640 data and 240 parity coefficients

    static const std::array<int, 32768> exp2IntConversionTable;  // alpha^i as an integer
    static const std::array<int, kParityBits> root;              // root exponents, ascending
    static const std::array<int, 16> pp;                         // x^15 + x + 1, x^15 first

    // Builds the inverse table and the generator.
    BCH();
    // The one object, built on first use.
    static BCH& Instance();

    // message[i] = coefficient of x^i, kMessageBits of them; coefficients 0..239 are
    // cleared first. remainder gets kParityBits coefficients, x^0 first.
    void encode(int* message, int* remainder) const;
    // Remainder of dividend (dividendDegree + 1 coefficients) by the monic divisor, into
    // divisorDegree coefficients; the dividend is left as it is.
    void findRemainderGF2(const int* dividend, int dividendDegree, const int* divisor, int divisorDegree,
                          int* remainder) const;
    // Product in exponent form, degA + degB + 1 coefficients.
    void polyMult(const int* a, int degA, const int* b, int degB, int* product) const;
    int add(int a, int b) const;
    int multiply(int a, int b) const;

    // The generator's coefficients (0 or 1), x^0 first.
    const int* Generator() const { return m_generator; }

private:
    int m_inverse[32768];
    int m_generator[kParityBits + 1];
};

// Tables of the t = 12 encoder over GF(2^13) with x^13 + x^4 + x^3 + x + 1.
struct BCH12 {
    static constexpr int kParityBits = 156;
    static constexpr u32 kMessageBytes = 518;
    static constexpr u32 kParityBytes = 20;

    // Parity of message[0 .. 517]: byte 0 bit 7 is the highest power; parity byte l holds
    // x^(155 - 8l) in bit 7 down to x^(148 - 8l), byte 19 x^3 .. x^0 in bits 7-4 and 0 below.
    // Each call starts from a zero register.
    static void Encode(const u8* message, u8* parity);
    // The same for message[0 .. length-1].
    static void Encode(const u8* message, u32 length, u8* parity);

    // The bit-serial form of the same division: one byte into the register kept in synd
    // (cell 13c + e in bit e of word c, word c low byte first at synd[2c]).
    static void encode_ecc_byte(u8 byte);
    static int ToBit(u16 value, int k);

    // Generator coefficients of x^0 .. x^156, each 0 or 1.
    static const std::array<u8, kParityBits + 1> gen_poly_12b;

    // Work registers of the encoder, zero until it runs.
    static u8 R_12b[kParityBits];
    static u8 R0_12b[kParityBits];
    static u8 R1_12b[kParityBits];
    static u8 R2_12b[kParityBits];
    static u8 R3_12b[kParityBits];
    static u8 R4_12b[kParityBits];
    static u8 R5_12b[kParityBits];
    static u8 R6_12b[kParityBits];
    static u8 R7_12b[kParityBits];
    static u8 synd[24];
};
