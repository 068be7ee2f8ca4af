// The BCH-8 code of 512-byte sectors: recorded vectors, and random sectors that give
// codewords of the t = 8 code (all 16 syndromes vanish).
#include "bbm/codes/Bch8Gf13.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "CodeTestUtil.h"

using codetest::Hex;

namespace {

std::vector<u8> Parity(const std::vector<u8>& sector) {
    std::vector<u8> p(kBch8Gf13ParityBytes, 0x5A);
    Bch8Gf13Sector(sector.data(), p.data());
    return p;
}

TEST(Bch8Gf13, RecordedVectors) {
    EXPECT_EQ(Hex(Parity(std::vector<u8>(512, 0xFF))), "10 AE D1 F6 12 6C 65 3D 68 86 1A DB 4A");
    EXPECT_EQ(Hex(Parity(std::vector<u8>(512, 0x00))), "00 00 00 00 00 00 00 00 00 00 00 00 00");
    // Only the last data bit set: x^104 mod g, the generator's low 104 coefficients.
    std::vector<u8> last(512, 0);
    last[511] = 0x01;
    EXPECT_EQ(Hex(Parity(last)), "15 F9 14 E0 7B 0C 13 87 41 C5 C4 FB 23");
}

// Byte 0 bit 7 is the highest data power; parity byte 0 bit 7 is x^103.
TEST(Bch8Gf13, RandomSectorsGiveCodewords) {
    const codetest::PowerTable gf(0x201B);
    std::mt19937 rng(8);
    for (int n = 0; n < 8; ++n) {
        std::vector<u8> d(512);
        for (u8& b : d) b = static_cast<u8>(rng());
        const std::vector<u8> p = Parity(d);
        std::vector<u32> ones;
        for (u32 s = 0; s < 4096; ++s)
            if ((d[s / 8] >> (7 - s % 8)) & 1) ones.push_back(104 + 4095 - s);
        for (u32 s = 0; s < 104; ++s)
            if ((p[s / 8] >> (7 - s % 8)) & 1) ones.push_back(103 - s);
        for (u32 syndrome : gf.Syndromes(ones, 16)) EXPECT_EQ(syndrome, 0u);
    }
}

}  // namespace
