// The 4-bit chunk code of the modem boot pages: the vectors of its description and vanishing
// syndromes of random codewords, computed from the field alone.
#include <gtest/gtest.h>

#include <random>

#include "bbm/codes/Bch4Gf13.h"
#include "tests/bbm_codes/CodeTestUtil.h"

namespace {

using codetest::Bytes;
using codetest::Hex;

std::vector<u8> ParityOf(const std::vector<u8>& chunk) {
    std::vector<u32> words(chunk.size() / 4);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = chunk[4 * i] | chunk[4 * i + 1] << 8 | chunk[4 * i + 2] << 16 | static_cast<u32>(chunk[4 * i + 3]) << 24;
    u32 p[2] = {0xDEADBEEF, 0xDEADBEEF};
    CalculateParity(words.data(), static_cast<int>(chunk.size()), p);
    std::vector<u8> out;
    for (u32 w : p)
        for (int b = 0; b < 4; ++b) out.push_back(static_cast<u8>(w >> (8 * b)));
    return out;
}

TEST(IceraChunkCode, Vectors) {
    EXPECT_EQ(Hex(ParityOf(std::vector<u8>(528, 0xFF))), "F8 1F 48 9E F8 77 0C 00");
    EXPECT_EQ(Hex(ParityOf(std::vector<u8>(520, 0xFF))), "B5 1F 3D 12 0A 4C 05 00");
    EXPECT_EQ(Hex(ParityOf(std::vector<u8>(528, 0x00))), "00 00 00 00 00 00 00 00");
}

// Bit r of the 64-bit parity is the coefficient of x^(51 - r): bytes little-endian, bits from 0.
TEST(IceraChunkCode, RandomCodewordsHaveVanishingSyndromes) {
    std::mt19937 rng(7);
    const codetest::PowerTable gf(0x25AF);
    for (u32 n : {520u, 528u, 4u, 64u}) {
        const std::vector<u8> msg = codetest::RandomBytes(rng, n);
        const std::vector<u8> p = ParityOf(msg);
        EXPECT_EQ(p[7], 0) << n;
        EXPECT_EQ(p[6] >> 4, 0) << n;
        const std::vector<u32> ones = codetest::CodewordOnes(msg, p, 52, codetest::kLsbFirst);
        EXPECT_EQ(gf.Syndromes(ones, 8), std::vector<u32>(8, 0)) << n;
        // One flipped message bit is seen.
        std::vector<u8> bad = msg;
        bad[n / 2] ^= 0x10;
        EXPECT_NE(gf.Syndromes(codetest::CodewordOnes(bad, p, 52, codetest::kLsbFirst), 8), std::vector<u32>(8, 0)) << n;
    }
}

}  // namespace
