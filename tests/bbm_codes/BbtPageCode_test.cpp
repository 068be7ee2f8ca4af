// The check value of the "BBT\0" table pages: recorded vectors, and random pieces against the
// bit-by-bit definition.
#include "bbm/codes/BbtPageCode.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

u16 Code(const std::vector<u8>& piece) {
    u16 v = 0x5A5A;
    NAND_m_Ecc1Calculate(piece.data(), &v, 256);
    return v;
}

// Each bit as the exclusive or of the data bits it names.
u16 Definition(const std::vector<u8>& d) {
    u32 v = 0;
    for (u32 i = 0; i < 256; ++i)
        for (u32 j = 0; j < 8; ++j) {
            if (((d[i] >> j) & 1) == 0) continue;
            if (j & 1) v ^= 1u << 0;
            if (j & 2) v ^= 1u << 1;
            if (j & 4) v ^= 1u << 2;
            for (u32 k = 0; k < 8; ++k)
                if ((i >> k) & 1) v ^= 1u << (3 + k);
            if (!(j & 1)) v ^= 1u << 12;
            if (!(j & 2)) v ^= 1u << 13;
        }
    u32 p = 0;
    for (u32 b : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 13u}) p ^= (v >> b) & 1;
    return static_cast<u16>(v | p << 15);
}

TEST(BbtPageCode, RecordedVectors) {
    struct Case {
        u8 fill;
        std::vector<std::pair<u32, u8>> patch;
        u16 value;
    };
    const Case cases[] = {
        {0x00, {}, 0x0000},
        {0xFF, {}, 0x0000},
        {0x00, {{0, 'a'}, {1, 'b'}, {2, 'c'}}, 0xB00B},
        {0x00, {{0, 0x01}}, 0xB000},
        {0x00, {{1, 0x10}}, 0xB00C},
    };
    for (const Case& c : cases) {
        std::vector<u8> d(256, c.fill);
        for (auto [at, v] : c.patch) d[at] = v;
        EXPECT_EQ(Code(d), c.value);
    }
}

TEST(BbtPageCode, RandomPiecesFollowTheDefinition) {
    std::mt19937 rng(3);
    for (int n = 0; n < 50; ++n) {
        std::vector<u8> d(256);
        for (u8& b : d) b = static_cast<u8>(rng());
        EXPECT_EQ(Code(d), Definition(d));
    }
}

// 512 bytes give one value per half; the slot after them is not written.
TEST(BbtPageCode, OneValuePerPiece) {
    std::vector<u8> d(512, 0x00);
    d[256] = 'a';
    d[257] = 'b';
    d[258] = 'c';
    u16 out[3] = {0x5A5A, 0x5A5A, 0x5A5A};
    NAND_m_Ecc1Calculate(d.data(), out, 512);
    EXPECT_EQ(out[0], 0x0000);
    EXPECT_EQ(out[1], 0xB00B);
    EXPECT_EQ(out[2], 0x5A5A);
}

}  // namespace
