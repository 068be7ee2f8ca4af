/*
 * Computes five parity formats over 13-bit fields, each public function wrapping its own encoder
 * built at compile time. The formats differ in field polynomial, generator or bit order, so parity
 * from one function cannot stand in for another's. Lengths given as int pass through Count, which
 * turns negatives into 0 instead of a huge unsigned value.
 */
#include "bbm/codes/Bch4Gf13.h"

#include "bbm/codes/Bch.h"
#include "bbm/codes/SystematicEncoder.h"

namespace {

constexpr codes::BchSpec kTableCode{0x2E91, 4};
constexpr codes::BchSpec kSpareCode{0x201B, 4};
static_assert(kTableCode.Valid() && kSpareCode.Valid());
static_assert(codes::BchGenerator(kTableCode) == codes::BinaryPoly::FromHex("1381A10BDA2D8F"));
static_assert(codes::BchGenerator(kSpareCode) == codes::BinaryPoly::FromHex("14523043AB86AB"));

constexpr codes::BitMapping kMsbFirst{codes::BitOrder::MsbFirst, codes::CoefficientOrder::HighestFirst,
                                      codes::BitOrder::MsbFirst};

constinit const codes::SystematicEncoder kTableEncoder(codes::BchGenerator(kTableCode), kMsbFirst);
constinit const codes::SystematicEncoder kSpareEncoder(codes::BchGenerator(kSpareCode), kMsbFirst);

constexpr u32 kCodeBytes = 7;

u32 Count(int n) { return n > 0 ? static_cast<u32>(n) : 0; }

}  // namespace

void BCH_4bits_m13(const u8* data, u8* parity, int dataBytes, int parityBytes) {
    u8 code[kCodeBytes];
    kTableEncoder.Encode(data, Count(dataBytes) & ~1u, code);
    // Odd counts round down: parityBytes 9 writes 8 bytes, the seven code bytes and a 0, and an
    // odd last data byte stays out of the parity.
    const u32 out = Count(parityBytes) & ~1u;
    for (u32 i = 0; i < out; ++i) parity[i] = i < kCodeBytes ? code[i] : 0;
}

void Bch4Gf13Ecc(u8* code, const u8* data, int length) { kSpareEncoder.Encode(data, Count(length), code); }

namespace {

constexpr codes::BchSpec kChunkCode{0x25AF, 4};
static_assert(kChunkCode.Valid());
static_assert(codes::BchGenerator(kChunkCode) == codes::BinaryPoly::FromHex("1000061B19E2E9"));

constinit const codes::SystematicEncoder kChunkEncoder(codes::BchGenerator(kChunkCode),
                                                      {codes::BitOrder::LsbFirst, codes::CoefficientOrder::HighestFirst,
                                                       codes::BitOrder::LsbFirst});

}  // namespace

void CalculateParity(const u32* words, int length, u32 parity[2]) {
    codes::SystematicEncoder::Register r;
    // length counts bytes, and a remainder below 4 is ignored. For 100 bytes, 25 words go in as
    // feeds of 64 and 36 bytes, with r carrying the division state between them.
    const u32 n = Count(length) / 4;
    u8 piece[64];
    for (u32 at = 0; at < n; at += sizeof piece / 4) {
        const u32 k = n - at < sizeof piece / 4 ? n - at : static_cast<u32>(sizeof piece / 4);
        for (u32 i = 0; i < k; ++i)
            for (u32 b = 0; b < 4; ++b) piece[4 * i + b] = static_cast<u8>(words[at + i] >> (8 * b));
        kChunkEncoder.Feed(r, piece, 4 * k);
    }
    u8 code[kCodeBytes];
    kChunkEncoder.Finish(r, code);
    // Widening code[3] first keeps a set bit 7 out of an int's sign bit.
    parity[0] = static_cast<u32>(code[0] | code[1] << 8 | code[2] << 16) | static_cast<u32>(code[3]) << 24;
    parity[1] = static_cast<u32>(code[4] | code[5] << 8 | code[6] << 16);
}

namespace {

// The minimal polynomial of alpha^0 is x + 1: it raises the degree from 52 to 53, still within 7
// bytes, and gives every codeword an even number of ones.
constinit const codes::SystematicEncoder kTranslationLayerEncoder(
    codes::Multiply(codes::BchGenerator(kSpareCode), codes::MinimalPolynomial(0, kSpareCode.field_poly)), kMsbFirst);

}  // namespace

void enc_reg(u32 len, const u8* data, u8 out[7]) { kTranslationLayerEncoder.Encode(data, len, out); }

namespace {

constinit const codes::SystematicEncoder kSectorEncoder(codes::BchGenerator(kSpareCode),
                                                       {codes::BitOrder::LsbFirst, codes::CoefficientOrder::HighestFirst,
                                                        codes::BitOrder::LsbFirst});

constexpr u32 kSectorMessageBytes = 520;

}  // namespace

void make_ecc_512_4bit_v31(u8* sector) {
    u8 code[kCodeBytes];
    kSectorEncoder.Encode(sector, kSectorMessageBytes, code);
    for (u32 i = 0; i + 1 < kCodeBytes; ++i) sector[kSectorMessageBytes + i] = code[i];
    // The 52 parity bits are six bytes and a nibble: the upper half of byte 526 is kept as the
    // caller left it, so the buffer needs 527 bytes.
    u8& last = sector[kSectorMessageBytes + kCodeBytes - 1];
    last = static_cast<u8>((last & 0xF0) | (code[kCodeBytes - 1] & 0x0F));
}
