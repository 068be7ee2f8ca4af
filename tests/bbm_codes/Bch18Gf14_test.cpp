// The 1 KB BCH-18 code: recorded vectors, the generator tables, random chunks that give
// codewords of the t = 18 code, and the bit-array encoder against the byte-wide one.
#include "bbm/codes/Bch18Gf14.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "CodeTestUtil.h"

using codetest::Bytes;
using codetest::Hex;

namespace {

constexpr const char* kG1 = "1B86700B33D15040EABE7CBE946C122DB5D0F52D3A106833230DD45006C2F2DB";

std::vector<u8> Parity(const std::vector<u8>& d) {
    std::vector<u8> p(kBch18Gf14ParityBytes, 0xA5);
    Ecc_bch_1kIn_Out32Byte(d.data(), p.data());
    return p;
}

// The code by its definition: data bits LSB first, x^252 m(x) mod g one bit at a time,
// p[i] = r(251 - i) packed LSB first.
std::vector<u8> BitSerialParity(const std::vector<u8>& d) {
    std::vector<u8> bits;
    for (u8 byte : d)
        for (int k = 0; k < 8; ++k) bits.push_back((byte >> k) & 1);
    const std::vector<u8> r = codetest::BitSerialRemainder(bits, kG1);
    std::vector<u8> p(32, 0);
    for (u32 i = 0; i < 252; ++i) p[i / 8] |= static_cast<u8>(r[251 - i] << (i % 8));
    return p;
}

struct Vector {
    const char* name;
    std::vector<u8> data;
    const char* parity;
};

std::vector<u8> Block(u8 fill, std::vector<std::pair<u32, u8>> patch = {}) {
    std::vector<u8> d(1024, fill);
    for (auto [at, v] : patch) d[at] = v;
    return d;
}

TEST(Ecc_bch_1kIn_Out32Byte, RecordedVectors) {
    const Vector cases[] = {
        {"zeros", Block(0), "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
        {"last bit", Block(0, {{1023, 0x80}}),
         "1D E6 00 CD BC A8 20 70 D5 E7 D3 97 62 83 44 DB BA F0 4A CB 85 60 C1 4C 0C BB A2 00 36 F4 B4 0D"},
        {"abc", Block(0, {{0, 'a'}, {1, 'b'}, {2, 'c'}}),
         "6E F1 FB A9 FA 49 4A 0C CD 11 7A 85 EB D8 8F A4 13 5C 91 1E 15 83 82 5C 71 F1 BE 7A 0A AA 10 0E"},
        {"FFh", Block(0xFF),
         "4E 58 0C 7D 69 8F 04 46 3C 7C C2 8E 2A 3E E1 BA EF 92 DD EC E5 65 8C C8 8E F1 65 C0 03 33 D9 00"},
    };
    for (const Vector& c : cases) {
        EXPECT_EQ(Hex(Parity(c.data)), c.parity) << c.name;
        EXPECT_EQ(Hex(BitSerialParity(c.data)), c.parity) << c.name;  // the recorded bytes follow the definition
    }
}

// Only the last data bit: the parity is g(x) - x^252, x^251 first.
TEST(Ecc_bch_1kIn_Out32Byte, LastBitGivesTheGeneratorsLowCoefficients) {
    const std::vector<u8> p = Parity(Block(0, {{1023, 0x80}}));
    const std::vector<u8> g = Bytes(kG1);  // g[0] holds x^255 .. x^248
    for (u32 i = 0; i < 252; ++i) {
        const u32 d = 251 - i;
        const u32 byte = 31 - d / 8;
        EXPECT_EQ((p[i / 8] >> (i % 8)) & 1, (g[byte] >> (d % 8)) & 1) << i;
    }
}

TEST(Ecc_bch_1kIn_Out32Byte, RandomChunksAreCodewordsAndLeaveTheData) {
    const codetest::PowerTable gf(0x402B);
    std::mt19937 rng(163);
    for (int n = 0; n < 3; ++n) {
        std::vector<u8> d = codetest::RandomBytes(rng, 1024);
        const std::vector<u8> copy = d;
        const std::vector<u8> p = Parity(d);
        EXPECT_EQ(d, copy);
        EXPECT_EQ(p[31] & 0xF0, 0);
        EXPECT_EQ(gf.Syndromes(codetest::CodewordOnes(d, p, 252, codetest::kLsbFirst), 36), std::vector<u32>(36, 0)) << n;
    }
}

std::vector<u32> Ones(const u8* coefficients, u32 count) {  // coefficients[i] of x^(count - 1 - i)
    std::vector<u32> ones;
    for (u32 i = 0; i < count; ++i)
        if (coefficients[i]) ones.push_back(count - 1 - i);
    return ones;
}

TEST(GeneratorTables, G1IsTheT18GeneratorAndG2TheT30One) {
    EXPECT_EQ(g_1[0], 1);
    EXPECT_EQ(g_1[252], 1);
    const std::vector<u8> g = Bytes(kG1);
    for (u32 d = 0; d <= 252; ++d) EXPECT_EQ(g_1[252 - d], (g[31 - d / 8] >> (d % 8)) & 1) << d;
    for (u8 c : g_2) ASSERT_LE(c, 1);
    EXPECT_EQ(g_2[0], 1);
    EXPECT_EQ(g_2[420], 1);
    const codetest::PowerTable gf(0x402B);
    EXPECT_EQ(gf.Syndromes(Ones(g_2.data(), 421), 60), std::vector<u32>(60, 0));
    // alpha^61 is no root: g_2 is not the generator of a larger t.
    EXPECT_NE(gf.Syndromes(Ones(g_2.data(), 421), 61)[60], 0u);
}

TEST(bch_encoder, BitArraysGiveTheSameParityAsTheByteEncoder) {
    std::mt19937 rng(8444);
    std::vector<u8> d = codetest::RandomBytes(rng, 1024);
    std::vector<u8> bits(8192);
    data_expand_to_bit(d.data(), bits.data(), 1024);
    EXPECT_EQ(bits[0], d[0] & 1);
    EXPECT_EQ(bits[7], d[0] >> 7);
    std::vector<char> codeword(8448, 7);
    bch_encoder(codeword.data(), reinterpret_cast<const char*>(bits.data()), 0, 8192, 8444);
    for (u32 i = 8444; i < 8448; ++i) EXPECT_EQ(codeword[i], 7);  // nothing past n
    for (u32 i = 8444; i < 8448; ++i) codeword[i] = 0;
    std::vector<u8> packed(1056);
    data_contract_to_byte(reinterpret_cast<const u8*>(codeword.data()), packed.data(), 1056);
    EXPECT_EQ(std::vector<u8>(packed.begin(), packed.begin() + 1024), d);
    EXPECT_EQ(Hex(packed.data() + 1024, 32), Hex(Parity(d)));
}

// Message lengths that are no whole bytes, and the t = 30 table: still codewords.
TEST(bch_encoder, AnyLengthAndEitherGeneratorGivesCodewords) {
    const codetest::PowerTable gf(0x402B);
    std::mt19937 rng(30);
    struct Case {
        int selector, k, parity, t;
    };
    for (const Case c : {Case{0, 8191, 252, 18}, Case{0, 13, 252, 18}, Case{1, 8192, 420, 30}, Case{1, 1001, 420, 30}}) {
        std::vector<char> data(c.k);
        for (char& b : data) b = static_cast<char>(rng() & 1);
        const int n = c.k + c.parity;
        std::vector<char> codeword(n, 5);
        bch_encoder(codeword.data(), data.data(), c.selector, c.k, n);
        EXPECT_EQ(std::vector<char>(codeword.begin(), codeword.begin() + c.k), data);
        std::vector<u8> coefficients(codeword.begin(), codeword.end());
        for (u8 v : coefficients) ASSERT_LE(v, 1);
        EXPECT_EQ(gf.Syndromes(Ones(coefficients.data(), n), 2 * c.t), std::vector<u32>(2 * c.t, 0)) << c.k;
    }
}

}  // namespace
