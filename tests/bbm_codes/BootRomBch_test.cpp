#include "bbm/codes/BootRomBch.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <random>
#include <vector>

#include "CodeTestUtil.h"
#include "bbm/codes/Bch.h"
#include "sim/os/DebugConsole.h"

using codetest::Hex;

namespace {

constexpr u32 kData = 2080;
constexpr u32 kParity = 30;
constexpr int kDataTop = 16879;  // coefficient of data byte 0 bit 0

using Block = std::vector<u8>;

std::array<u8, kParity> Parity(const Block& d) {
    std::array<u8, kParity> p;
    CalBootRomEcc(d.data(), p.data());
    return p;
}

// Parity bytes from remainder coefficients r[0..239]: byte j bit k = r[8j + 7 - k].
std::array<u8, kParity> Layout(const int* r) {
    std::array<u8, kParity> p{};
    for (u32 j = 0; j < kParity; ++j)
        for (int k = 0; k < 8; ++k) p[j] |= static_cast<u8>((r[8 * j + 7 - k] & 1) << k);
    return p;
}

TEST(CalBootRomEcc, ZeroBlockGivesZeroParity) {
    EXPECT_EQ(Parity(Block(kData, 0)), (std::array<u8, kParity>{}));
}

TEST(CalBootRomEcc, LastDataBitGivesTheGeneratorsLowCoefficients) {
    Block d(kData, 0);
    d[2079] = 0x80;  // x^240
    const std::array<u8, kParity> p = Parity(d);
    EXPECT_EQ(p[0], 0x82);
    EXPECT_EQ(p, Layout(BCH::Instance().Generator()));
}

TEST(CalBootRomEcc, FirstDataBitGivesTheRemainderOfTheHighestPower) {
    Block d(kData, 0);
    d[0] = 0x01;
    std::vector<int> dividend(kDataTop + 1, 0);
    dividend[kDataTop] = 1;
    int r[BCH::kParityBits];
    BCH::Instance().findRemainderGF2(dividend.data(), kDataTop, BCH::Instance().Generator(), BCH::kParityBits, r);
    EXPECT_EQ(Parity(d), Layout(r));
}

// Random blocks: the codeword's 32 syndromes vanish, and the one-int-per-coefficient coder
// gives the same parity.
TEST(CalBootRomEcc, RandomBlocksAreCodewordsAndAgreeWithTheBchClass) {
    std::mt19937 rng(2104);
    const codetest::PowerTable gf(0x8003);
    std::vector<int> message(BCH::kMessageBits);
    for (int n = 0; n < 3; ++n) {
        Block d(kData);
        for (u8& b : d) b = static_cast<u8>(rng());
        const std::array<u8, kParity> p = Parity(d);

        std::vector<u32> ones;
        for (u32 j = 0; j < kData; ++j)
            for (int k = 0; k < 8; ++k) {
                const int bit = (d[j] >> k) & 1;
                message[kDataTop - (8 * j + k)] = bit;
                if (bit) ones.push_back(kDataTop - (8 * j + k));
            }
        for (u32 j = 0; j < kParity; ++j)
            for (int k = 0; k < 8; ++k)
                if ((p[j] >> k) & 1) ones.push_back(8 * j + 7 - k);
        const std::vector<u32> s = gf.Syndromes(ones, 32);
        EXPECT_EQ(s, std::vector<u32>(32, 0)) << "block " << n;

        int r[BCH::kParityBits];
        BCH::Instance().encode(message.data(), r);
        EXPECT_EQ(p, Layout(r)) << "block " << n;
    }
}

TEST(BCH, TablesHoldTheFieldAndTheRoots) {
    EXPECT_EQ(BCH::exp2IntConversionTable[0], 1);
    EXPECT_EQ(BCH::exp2IntConversionTable[1], 2);
    EXPECT_EQ(BCH::exp2IntConversionTable[15], 3);
    EXPECT_EQ(BCH::exp2IntConversionTable[32767], 1);
    EXPECT_EQ(BCH::pp, (std::array<int, 16>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1}));
    for (int i = 0; i < 32; ++i) EXPECT_EQ(BCH::root[i], i + 1);
    EXPECT_EQ(BCH::root[32], 34);
    EXPECT_EQ(BCH::root[33], 36);
    EXPECT_EQ(BCH::root[239], 31744);
    for (int i = 1; i < BCH::kParityBits; ++i) EXPECT_LT(BCH::root[i - 1], BCH::root[i]);
}

TEST(BCH, FieldOperationsInExponentForm) {
    const BCH& b = BCH::Instance();
    EXPECT_EQ(b.multiply(BCH::kZero, 5), 32767);
    EXPECT_EQ(b.multiply(5, BCH::kZero), 32767);
    EXPECT_EQ(b.multiply(32766, 2), 1);
    EXPECT_EQ(b.multiply(0, 0), 0);
    EXPECT_EQ(b.add(7, 7), BCH::kZero);
    EXPECT_EQ(b.add(BCH::kZero, 9), 9);
    EXPECT_EQ(b.add(0, 1), 15);  // 1 + alpha = alpha^15
}

TEST(BCH, ConstructionBuildsTheBinaryGeneratorSilently) {
    sim::DebugConsole::Get().Clear();
    auto bch = std::make_unique<BCH>();
    EXPECT_FALSE(sim::DebugConsole::Get().Contains("BCH constructor error!"));
    const codes::BinaryPoly g = codes::BchGenerator({0x8003, 16});
    ASSERT_EQ(g.Degree(), 240u);
    for (u32 i = 0; i <= 240; ++i) EXPECT_EQ(bch->Generator()[i], g.Coefficient(i) ? 1 : 0) << i;
}

TEST(BCH, EncodeClearsTheParityCoefficientsFirst) {
    std::vector<int> message(BCH::kMessageBits, 1);
    int r[BCH::kParityBits];
    BCH::Instance().encode(message.data(), r);
    for (int i = 0; i < BCH::kParityBits; ++i) ASSERT_EQ(message[i], 0);
    EXPECT_EQ(Layout(r), Parity(Block(kData, 0xFF)));
}

TEST(BCH12, GeneratorHasRootsAlpha1To24AndRegistersStartZeroed) {
    ASSERT_EQ(BCH12::gen_poly_12b.size(), 157u);
    EXPECT_EQ(BCH12::gen_poly_12b[0], 1);
    EXPECT_EQ(BCH12::gen_poly_12b[156], 1);
    std::vector<u32> ones;
    for (u32 i = 0; i < 157; ++i) {
        ASSERT_LE(BCH12::gen_poly_12b[i], 1);
        if (BCH12::gen_poly_12b[i]) ones.push_back(i);
    }
    EXPECT_EQ(codetest::PowerTable(0x201B).Syndromes(ones, 24), std::vector<u32>(24, 0));

    const u8* regs[] = {BCH12::R_12b,  BCH12::R0_12b, BCH12::R1_12b, BCH12::R2_12b, BCH12::R3_12b,
                        BCH12::R4_12b, BCH12::R5_12b, BCH12::R6_12b, BCH12::R7_12b};
    for (const u8* r : regs)
        for (int i = 0; i < BCH12::kParityBits; ++i) EXPECT_EQ(r[i], 0);
    for (u8 s : BCH12::synd) EXPECT_EQ(s, 0);
}

}  // namespace
