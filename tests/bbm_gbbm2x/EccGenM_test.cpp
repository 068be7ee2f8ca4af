// The 16-bit-word sector code: the given vectors, and random sectors against the parities
// computed word by word.
#include <gtest/gtest.h>

#include <random>

#include "bbm/codes/EccGen.h"
#include "tests/bbm_codes/CodeTestUtil.h"

namespace {

using codetest::Hex;

// LP over the word index, CP over the bit position, straight from the words.
std::string ByWords(const std::vector<u8>& s) {
    u32 lp[16] = {}, cp[8] = {};
    for (u32 m = 0; m < 256; ++m) {
        const u32 w = static_cast<u32>(s[2 * m]) << 8 | s[2 * m + 1];
        const u32 ones = static_cast<u32>(__builtin_popcount(w)) & 1u;
        for (u32 n = 0; n < 8; ++n) lp[2 * n + ((m >> n) & 1u)] ^= ones;
        for (u32 t = 0; t < 16; ++t)
            for (u32 n = 0; n < 4; ++n) cp[2 * n + ((t >> n) & 1u)] ^= (w >> t) & 1u;
    }
    u8 c[3] = {};
    for (u32 i = 0; i < 8; ++i) {
        c[0] |= static_cast<u8>(lp[i] << i);
        c[1] |= static_cast<u8>(lp[8 + i] << i);
        c[2] |= static_cast<u8>(cp[i] << i);
    }
    for (u8& b : c) b = static_cast<u8>(~b);
    return Hex(c, 3);
}

std::string Code(const std::vector<u8>& s) {
    u8 c[3];
    ECC_GenM(s.data(), c);
    return Hex(c, 3);
}

TEST(EccGenM, Vectors) {
    struct Case {
        const char* what;
        std::vector<u8> sector;
        const char* code;
    };
    std::vector<u8> abc(512, 0);
    abc[0] = 0x61;
    abc[1] = 0x62;
    abc[2] = 0x63;
    std::vector<u8> low(512, 0);
    low[1] = 0x01;  // word 0 bit 0
    std::vector<u8> high(512, 0);
    high[510] = 0x80;  // word 255 bit 15
    const Case cases[] = {
        {"61 62 63 and zeros", abc, "FF FF 30"},
        {"erased", std::vector<u8>(512, 0xFF), "FF FF FF"},
        {"zeros", std::vector<u8>(512, 0x00), "FF FF FF"},
        // One bit: the even LPs (word 0) and CP0, CP2, CP4, CP6 (bit 0), or all odd ones.
        {"word 0 bit 0", low, "AA AA AA"},
        {"word 255 bit 15", high, "55 55 55"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Code(c.sector), c.code);
        EXPECT_EQ(ByWords(c.sector), c.code);
    }
}

TEST(EccGenM, RandomSectorsMatchTheWordParities) {
    std::mt19937 rng(20261231);
    for (int i = 0; i < 50; ++i) {
        const std::vector<u8> s = codetest::RandomBytes(rng, 512);
        EXPECT_EQ(Code(s), ByWords(s)) << i;
    }
}

}  // namespace
