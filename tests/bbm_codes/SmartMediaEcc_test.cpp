// The 256-byte SmartMedia code: recorded vectors, and random chunks against the register
// algorithm that defines it.
#include "bbm/codes/SmartMediaEcc.h"

#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <vector>

#include "CodeTestUtil.h"

using codetest::Hex;

namespace {

// ecc2, ecc1, ecc3: the order the boot-loader page stores them in.
std::vector<u8> Stored(const std::vector<u8>& chunk) {
    std::vector<u8> c(3, 0x5A);
    SmartMediaEcc21(chunk.data(), &c[1], &c[0], &c[2]);
    return c;
}

// Column parities in bits 0-5, the byte's parity in bit 6; interleave reg3 and reg2, invert.
std::vector<u8> RegisterCode(const std::vector<u8>& d) {
    const u8 groups[6] = {0x55, 0xAA, 0x33, 0xCC, 0x0F, 0xF0};
    u32 reg1 = 0, reg2 = 0, reg3 = 0;
    for (u32 i = 0; i < 256; ++i) {
        u32 t = static_cast<u32>(std::popcount(static_cast<u32>(d[i])) & 1) << 6;
        for (int g = 0; g < 6; ++g) t |= static_cast<u32>(std::popcount(static_cast<u32>(d[i] & groups[g])) & 1) << g;
        reg1 ^= t & 0x3F;
        if (t & 0x40) {
            reg3 ^= i;
            reg2 ^= ~i & 0xFF;
        }
    }
    auto interleave = [&](int top) {
        u32 v = 0;
        for (int b = top; b > top - 4; --b) v = (v << 2) | ((reg3 >> b) & 1) << 1 | ((reg2 >> b) & 1);
        return static_cast<u8>(~v);
    };
    return {interleave(3), interleave(7), static_cast<u8>((~reg1 << 2) | 3)};
}

TEST(SmartMediaEcc21, RecordedVectors) {
    std::vector<u8> ones(256, 0xFF);
    EXPECT_EQ(Hex(Stored(ones)), "FF FF FF");
    std::vector<u8> first(256, 0x00);
    first[0] = 0x01;
    EXPECT_EQ(Hex(Stored(first)), "AA AA AB");
    ones[255] = 0xFE;
    EXPECT_EQ(Hex(Stored(ones)), "55 55 AB");
}

TEST(SmartMediaEcc21, RandomChunksFollowTheRegisterAlgorithm) {
    std::mt19937 rng(21);
    for (int n = 0; n < 50; ++n) {
        std::vector<u8> d = codetest::RandomBytes(rng, 256);
        EXPECT_EQ(Stored(d), RegisterCode(d));
    }
}

}  // namespace
