#include "bbm/codes/Bch12Gf14.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "CodeTestUtil.h"

using codetest::Hex;

namespace {

constexpr u32 kMsgBytes = kBch12Gf14DataBytes + kBch12Gf14SpareBytes;

std::vector<u8> Parity(const std::vector<u8>& msg) {
    std::vector<u8> p(kBch12Gf14ParityBytes, 0xA5);
    CalBch12Gf14Ecc(msg.data(), msg.data() + kBch12Gf14DataBytes, p.data());
    return p;
}

TEST(G14_12, GeneratorHasDegree168AndRootsAlpha1To24) {
    const int low[12] = {1, 0, 1, 1, 0, 0, 0, 0, 0, 1, 1, 0};
    for (u32 i = 0; i < 12; ++i) EXPECT_EQ(G14_12[i], low[i]) << i;
    EXPECT_EQ(G14_12[168], 1);
    std::vector<u32> ones;
    for (u32 i = 0; i < G14_12.size(); ++i) {
        ASSERT_LE(G14_12[i], 1);
        if (G14_12[i]) ones.push_back(i);
    }
    EXPECT_EQ(codetest::PowerTable(0x4443).Syndromes(ones, 24), std::vector<u32>(24, 0));
}

struct Vector {
    const char* name;
    u8 data, spare;
    const char* parity;
};

TEST(CalBch12Gf14Ecc, KnownChunks) {
    const Vector cases[] = {
        {"zero data, erased spare", 0x00, 0xFF, "14 9E 3E 5C 77 4E 20 95 0B FC D4 21 62 D5 C6 31 A2 22 D1 F4 58"},
        {"all zero", 0x00, 0x00, "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    };
    for (const Vector& c : cases) {
        std::vector<u8> msg(kMsgBytes, c.data);
        for (u32 i = kBch12Gf14DataBytes; i < kMsgBytes; ++i) msg[i] = c.spare;
        EXPECT_EQ(Hex(Parity(msg)), Hex(codetest::Bytes(c.parity))) << c.name;
    }
}

// The last message bit is x^168: its remainder is g(x) - x^168, so the parity shows the
// generator's low coefficients in the output order.
TEST(CalBch12Gf14Ecc, LastMessageBitGivesTheGenerator) {
    std::vector<u8> msg(kMsgBytes, 0);
    msg[kMsgBytes - 1] = 0x80;
    const std::vector<u8> p = Parity(msg);
    for (u32 j = 0; j < kBch12Gf14ParityBytes; ++j)
        for (int b = 0; b < 8; ++b) EXPECT_EQ((p[j] >> b) & 1, G14_12[167 - 8 * j - b]) << j << ":" << b;
}

// Random messages: the codeword in the documented bit order has 24 zero syndromes.
TEST(CalBch12Gf14Ecc, RandomChunksAreCodewords) {
    std::mt19937 rng(124);
    const codetest::PowerTable gf(0x4443);
    for (int n = 0; n < 3; ++n) {
        std::vector<u8> msg = codetest::RandomBytes(rng, kMsgBytes);
        const std::vector<u8> p = Parity(msg);
        EXPECT_EQ(gf.Syndromes(codetest::CodewordOnes(msg, p, 168, codetest::kLsbFirst), 24), std::vector<u32>(24, 0)) << n;
    }
}

}  // namespace
