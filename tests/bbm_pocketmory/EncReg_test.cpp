// The 53-bit sector parity of the flash translation layer's pages: the vectors of its
// description and vanishing syndromes (roots alpha^0 .. alpha^7) of random codewords.
#include <gtest/gtest.h>

#include <random>

#include "bbm/codes/Bch4Gf13.h"
#include "tests/bbm_codes/CodeTestUtil.h"

namespace {

using codetest::Hex;

std::vector<u8> Parity(const std::vector<u8>& data) {
    std::vector<u8> out(7, 0xA5);
    enc_reg(static_cast<u32>(data.size()), data.data(), out.data());
    return out;
}

TEST(EncReg, Vectors) {
    EXPECT_EQ(Hex(Parity(std::vector<u8>(512, 0xFF))), "D7 EC 33 C6 69 53 80");
    std::vector<u8> one(512, 0x00);
    one[511] = 0x01;
    EXPECT_EQ(Hex(Parity(one)), "E7 B2 86 27 E4 5F E8");
    EXPECT_EQ(Hex(Parity(std::vector<u8>(512, 0x00))), "00 00 00 00 00 00 00");
}

TEST(EncReg, RandomCodewordsHaveVanishingSyndromes) {
    std::mt19937 rng(11);
    const codetest::PowerTable gf(0x201B);
    for (u32 n : {512u, 44u, 1u}) {
        const std::vector<u8> msg = codetest::RandomBytes(rng, n);
        const std::vector<u8> p = Parity(msg);
        EXPECT_EQ(p[6] & 0x07, 0) << n;
        const std::vector<u32> ones = codetest::CodewordOnes(msg, p, 53, codetest::kMsbFirst);
        // alpha^0 is a root: an even number of ones.
        EXPECT_EQ(ones.size() % 2, 0u) << n;
        EXPECT_EQ(gf.Syndromes(ones, 8), std::vector<u32>(8, 0)) << n;
        std::vector<u8> bad = msg;
        bad[0] ^= 0x80;
        EXPECT_NE(gf.Syndromes(codetest::CodewordOnes(bad, p, 53, codetest::kMsbFirst), 8), std::vector<u32>(8, 0)) << n;
    }
}

}  // namespace
