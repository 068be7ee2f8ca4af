// The Reed-Solomon codes: recorded vectors of each layout, and every random codeword checked
// against the code's definition (zero at alpha .. alpha^8, with the test's own field tables).
#include "bbm/codes/ReedSolomon.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "CodeTestUtil.h"
#include "bbm/codes/NfcSpareCode.h"
#include "bbm/codes/ReedSolomonCode.h"
#include "support/SimEnv.h"

using codetest::Bytes;
using codetest::Hex;

namespace {

// Bits first .. first + count - 1 of a stream taken lowest bit of byte 0 first.
u32 StreamBits(const std::vector<u8>& bytes, u32 first, u32 count) {
    u32 v = 0;
    for (u32 b = 0; b < count; ++b) {
        const u32 s = first + b;
        // Bits past the end read as zero, which supplies the padding of a last symbol that is only
        // partly filled.
        if (s / 8 < bytes.size() && ((bytes[s / 8] >> (s % 8)) & 1)) v |= 1u << b;
    }
    return v;
}

// ---- the sub-page spare code of the flash controller, GF(2^9)

std::vector<u8> NfcParity(const std::vector<u8>& message) {
    // Eight parity symbols of nine bits fill exactly 72 bits, nine bytes.
    std::vector<u8> parity(9, 0x5A);
    ImxNfcSpareCode(message.data(), parity.data());
    return parity;
}

// Builds the 519 bytes the code covers: 512 erased data bytes followed by seven spare bytes.
std::vector<u8> SubPage(const char* spare7) {
    std::vector<u8> m(512, 0xFF);
    for (u8 b : Bytes(spare7)) m.push_back(b);
    return m;
}

TEST(NfcSpareCode, RecordedVectors) {
    std::vector<u8> f3 = SubPage("42 62 74 30 01 FF FF");
    f3[1] = 0xF3;
    // The all-FFh message is zero once complemented, its parity is zero, and the final complement
    // turns that back into FFh.
    const std::pair<std::vector<u8>, const char*> cases[] = {
        {SubPage("42 62 74 30 01 FF FF"), "C8 7C A1 AC F5 D9 62 B7 EB"},
        {SubPage("31 74 62 42 01 FF FF"), "C8 2B 8B C6 30 9A EB 9B 35"},
        {std::vector<u8>(519, 0xFF), "FF FF FF FF FF FF FF FF FF"},
        {f3, "C3 E2 DF 9D 10 65 D1 FD FB"},
    };
    for (const auto& [message, parity] : cases) {
        ASSERT_EQ(message.size(), 519u);
        EXPECT_EQ(Hex(NfcParity(message)), parity);
    }
}

TEST(NfcSpareCode, SubPageByte519DoesNotEnter) {
    std::vector<u8> page = SubPage("42 62 74 30 01 FF FF");
    // A full 528-byte sub-page, so that byte 519, the first one after the coded message, exists
    // and can be changed.
    page.resize(528, 0xFF);
    std::vector<u8> a(9), b(9);
    ImxNfcSpareCode(page.data(), a.data());
    page[519] = 0x00;
    ImxNfcSpareCode(page.data(), b.data());
    EXPECT_EQ(Hex(a), "C8 7C A1 AC F5 D9 62 B7 EB");
    EXPECT_EQ(b, a);
}

// dec2gf turns an exponent into a field element and gf2dec goes back. The nonzero elements repeat
// with period 511, so exponents 0 and 511 both give 1.
TEST(NfcSpareCode, FieldTables) {
    EXPECT_EQ(dec2gf[0], 1u);
    EXPECT_EQ(dec2gf[1], 2u);
    EXPECT_EQ(dec2gf[9], 0x11u);  // x^9 = x^4 + 1
    EXPECT_EQ(dec2gf[510], 0x108u);  // alpha^-1 = x^8 + x^3
    EXPECT_EQ(dec2gf[511], 1u);
    EXPECT_EQ(gf2dec[0], 0u);
    // The logarithm of 1 is stored as 511 rather than 0, so the round trip below starts at
    // exponent 1.
    EXPECT_EQ(gf2dec[1], 511u);
    EXPECT_EQ(gf2dec[2], 1u);
    EXPECT_EQ(gf2dec[0x11], 9u);
    for (u32 i = 1; i <= 510; ++i) ASSERT_EQ(gf2dec[dec2gf[i]], i) << i;
}

// The 519 bytes are 4152 bits, which need 462 symbols of nine bits; the last symbol holds three
// message bits and six padding bits.
constexpr codes::RsSpec kNfcSpec{0x211, 8, 519,
                                 {codes::SymbolCut::LsbFirstStream, codes::CoefficientOrder::HighestFirst,
                                  codes::BitOrder::LsbFirst, codes::ParityUnit::LsbFirstBytes, true}};

TEST(NfcSpareCode, GeneratorExponents) {
    const codes::ReedSolomonEncoder e(kNfcSpec);
    // Listed as powers of alpha from the constant term up. The constant term is the product of the
    // roots alpha to alpha^8, and 1 + 2 + ... + 8 = 36.
    const u32 exponent[8] = {36, 427, 227, 130, 112, 121, 209, 400};
    for (u32 j = 0; j < 8; ++j) EXPECT_EQ(gf2dec[e.Generator(j)], exponent[j]) << j;
    EXPECT_EQ(e.Generator(8), 1u);
}

// The codeword before the final complement: the complemented message as 462 nine-bit
// symbols (symbol k the coefficient of x^(469 - k)) and r[j] of x^j.
TEST(NfcSpareCode, RandomCodewordsVanishAtTheRoots) {
    const codetest::PowerTable gf(0x211);
    std::mt19937 rng(9);
    for (int n = 0; n < 20; ++n) {
        std::vector<u8> m(519);
        for (u8& b : m) b = static_cast<u8>(rng());
        const std::vector<u8> parity = NfcParity(m);
        std::vector<u8> cm(m), cp(parity);
        // Message and parity must both be complemented before evaluation, since the relation to
        // the roots holds only for the uninverted symbols.
        for (u8& b : cm) b ^= 0xFF;
        for (u8& b : cp) b ^= 0xFF;
        std::vector<u32> c(470, 0);
        for (u32 k = 0; k < 462; ++k) c[469 - k] = StreamBits(cm, 9 * k, 9);
        // The parity stream starts with the highest coefficient: r[7] is at bit 0 and r[0] at bit
        // 63.
        for (u32 j = 0; j < 8; ++j) c[j] = StreamBits(cp, 9 * (7 - j), 9);
        for (u32 r = 1; r <= 8; ++r) EXPECT_EQ(gf.Evaluate(c, r), 0u) << "root " << r;
        // A zero could occur here by chance, at about one in 512 for each codeword; the fixed seed
        // makes the outcome the same on every run.
        EXPECT_NE(gf.Evaluate(c, 9), 0u);  // the random codeword is not a multiple of a larger code
    }
}

// ---- the 512-byte chunk code, GF(2^10)

std::vector<u8> ChunkParity(const std::vector<u8>& data) {
    // Built on the first call and shared by later ones, so encoding must not depend on what an
    // earlier call left behind.
    static const ReedSolomonCode code;
    std::vector<u8> parity(10, 0x5A);
    code.Encode(data.data(), parity.data());
    return parity;
}

TEST(ChunkCode, RecordedVectors) {
    std::vector<u8> fe(512, 0xFF);
    fe[0] = 0xFE;
    const std::pair<std::vector<u8>, const char*> cases[] = {
        {std::vector<u8>(512, 0x00), "00 00 00 00 00 00 00 00 00 00"},
        {std::vector<u8>(512, 0xFF), "3F 27 56 F5 29 D8 61 D9 9D 14"},
        {fe, "63 7B 8F 87 EE 4B 66 78 20 67"},
    };
    for (const auto& [data, parity] : cases) EXPECT_EQ(Hex(ChunkParity(data)), parity);
}

// The 512 data symbols and eight parity symbols make N = 520, and eight parity symbols correct T =
// 4 symbol errors.
TEST(ChunkCode, ParametersAndGenerator) {
    const ReedSolomonCode code;
    EXPECT_EQ(code.N(), 520u);
    EXPECT_EQ(code.K(), 512u);
    EXPECT_EQ(code.T(), 4u);
    const u32 g[9] = {0x344, 0x24B, 0x03A, 0x3A0, 0x297, 0x143, 0x033, 0x1FE, 0x001};
    for (u32 i = 0; i < 9; ++i) EXPECT_EQ(code.Generator(i), g[i]) << i;
    EXPECT_EQ(code.Field().Polynomial(), 0x409u);
    EXPECT_EQ(code.Field().Size(), 1024u);
}

// Data byte k is the coefficient of x^(519 - k), P[i] (stream bits 10i .. 10i + 9) of x^i.
TEST(ChunkCode, RandomCodewordsVanishAtTheRoots) {
    const codetest::PowerTable gf(0x409);
    std::mt19937 rng(17);
    for (int n = 0; n < 20; ++n) {
        std::vector<u8> d(512);
        for (u8& b : d) b = static_cast<u8>(rng());
        const std::vector<u8> parity = ChunkParity(d);
        std::vector<u32> c(520, 0);
        // Each data byte is a ten-bit symbol of its own with the top two bits zero, so 512 bytes
        // are 512 symbols.
        for (u32 k = 0; k < 512; ++k) c[519 - k] = d[k];
        // Here the parity stream starts with the lowest coefficient, the reverse of the nine-bit
        // code above.
        for (u32 i = 0; i < 8; ++i) c[i] = StreamBits(parity, 10 * i, 10);
        for (u32 r = 1; r <= 8; ++r) EXPECT_EQ(gf.Evaluate(c, r), 0u) << "root " << r;
    }
}

TEST(BinaryGaloisField, OrderMultiplyAndPowers) {
    // Order is the index of the highest set bit; an input of 0 has none and gives 0, the same as
    // an input of 1.
    EXPECT_EQ(BinaryGaloisField::Order(0), 0);
    EXPECT_EQ(BinaryGaloisField::Order(1), 0);
    EXPECT_EQ(BinaryGaloisField::Order(2), 1);
    EXPECT_EQ(BinaryGaloisField::Order(0x409), 10);
    EXPECT_EQ(BinaryGaloisField::Order(0x80000000u), 31);
    EXPECT_EQ(BinaryGaloisField::Order(0xFFFFFFFFu), 31);

    const BinaryGaloisField f(10);
    EXPECT_EQ(f.Alpha(), 2u);
    EXPECT_EQ(f.Multiply(0x200, 2), 0x9u);  // x^10 = x^3 + 1
    EXPECT_EQ(f.Multiply(0x3FF, 0), 0u);
    EXPECT_EQ(f.Multiply(0x3FF, 1), 0x3FFu);
    EXPECT_EQ(f.AlphaFromIndex(0), 1u);
    EXPECT_EQ(f.AlphaFromIndex(10), 0x9u);
    // The nonzero elements repeat with period 1023, so index 1023 is back at 1 and 1024 at alpha.
    EXPECT_EQ(f.AlphaFromIndex(1023), 1u);
    EXPECT_EQ(f.AlphaFromIndex(1024), 2u);
    // Multiplying by 2 is one step of the power table, so this ties Multiply to AlphaFromIndex
    // over the full cycle, including the step back to 1.
    for (u32 i = 0; i < 1023; ++i) ASSERT_EQ(f.Multiply(f.AlphaFromIndex(i), 2), f.AlphaFromIndex(i + 1)) << i;

    const BinaryGaloisField copy(f);
    EXPECT_EQ(copy.Polynomial(), 0x409u);
    EXPECT_EQ(copy.Size(), 1024u);
    for (u32 i = 0; i < 1024; ++i) ASSERT_EQ(copy.AlphaFromIndex(i), f.AlphaFromIndex(i));
}

TEST(BinaryGaloisField, PolynomialTable) {
    const u32 table[17] = {0, 0, 0x7, 0xB, 0x13, 0x25, 0x43, 0x89, 0x11D, 0x211, 0x409, 0x805, 0x1053, 0x201B, 0x4443, 0x8003, 0x1100B};
    // The bound on m keeps the lookup inside the 17 entries; degree 17 is expected to give 0, as
    // degrees 0 and 1 do.
    for (int m = 0; m <= 17; ++m) EXPECT_EQ(BinaryGaloisField::PolynomialOf(m), m <= 16 ? table[m] : 0u) << m;
    EXPECT_EQ(BinaryGaloisField(16).AlphaFromIndex(65535), 1u);
    EXPECT_EQ(BinaryGaloisField(2).Size(), 4u);
}

TEST(BinaryGaloisField, DegreeOutsideTheTableIsRaised) {
    testsupport::SimEnv env;
    env.Register();
    // The nearest degrees on each side of the accepted range.
    for (int m : {1, 17}) {
        auto e = testsupport::ExpectHostError([&] { BinaryGaloisField f(m); });
        EXPECT_EQ(e.code, 32u);
        EXPECT_EQ(e.text, "assert failed: field degree 2 to 16");
    }
}

// ---- the engine's other layout: 528-byte sectors, 518 symbols of byte-swapped 16-bit words,
// P7 .. P0 most significant bit first in five little-endian words

constexpr codes::RsSpec kSectorSpec{0x409, 8, 518,
                                    {codes::SymbolCut::SwappedBytePairs, codes::CoefficientOrder::HighestFirst,
                                     codes::BitOrder::MsbFirst, codes::ParityUnit::MsbFirstLeWords, false}};

TEST(ReedSolomonEncoder, SwappedWordSectors) {
    // Eight symbols of ten bits are 80 bits, which fill the five 16-bit words exactly.
    static_assert(kSectorSpec.Valid() && kSectorSpec.ParityBytes() == 10);
    const codes::ReedSolomonEncoder e(kSectorSpec);
    // The same coefficients as in the chunk code: the generator depends on the field and the
    // roots, not on how symbols are cut or stored.
    const u32 g[9] = {0x344, 0x24B, 0x03A, 0x3A0, 0x297, 0x143, 0x033, 0x1FE, 0x001};
    for (u32 i = 0; i < 9; ++i) EXPECT_EQ(e.Generator(i), g[i]) << i;
    std::vector<u8> zero_data(518, 0x00);
    // The last six bytes are set while the 512 before them are zero, so the nonzero parity comes
    // from the tail of the message alone.
    for (u32 i = 512; i < 518; ++i) zero_data[i] = 0xFF;
    const std::pair<std::vector<u8>, const char*> cases[] = {
        {zero_data, "83 5D 1B FB F9 E3 C5 0A D1 CA"},
        {std::vector<u8>(518, 0xFF), "56 05 C9 71 3F 71 03 6B 1D 14"},
        {std::vector<u8>(518, 0x00), "00 00 00 00 00 00 00 00 00 00"},
    };
    for (const auto& [message, parity] : cases) {
        std::vector<u8> out(10, 0x5A);
        e.Encode(message.data(), out.data());
        EXPECT_EQ(Hex(out), parity);
    }
}

TEST(RsSpec, Validity) {
    EXPECT_TRUE(kNfcSpec.Valid());
    EXPECT_EQ(kNfcSpec.MessageSymbols(), 462u);
    EXPECT_EQ(kNfcSpec.ParityBytes(), 9u);
    codes::RsSpec s = kSectorSpec;
    s.message_bytes = 517;  // a pair cut needs whole words
    EXPECT_FALSE(s.Valid());
    s.message_bytes = 1016;  // 1016 + 8 symbols pass 1023
    EXPECT_FALSE(s.Valid());
    // 1014 + 8 = 1022 symbols fit within 1023, and the count is even. The length stays valid for
    // the next check, so only the polynomial can make that one fail.
    s.message_bytes = 1014;
    EXPECT_TRUE(s.Valid());
    // An even number of terms means that x + 1 divides it, so it is not even irreducible.
    s.field_poly = 0x40D;  // x^10 + x^3 + x^2 + 1 is not primitive
    EXPECT_FALSE(s.Valid());
    codes::RsSpec small = kNfcSpec;
    small.field_poly = 0x13;  // four-bit symbols hold no byte
    small.map.data = codes::SymbolCut::Bytes;
    // 4 + 8 = 12 symbols fit the 15 nonzero elements of this field, so the length is not what
    // makes the spec invalid.
    small.message_bytes = 4;
    EXPECT_FALSE(small.Valid());
}

}  // namespace
