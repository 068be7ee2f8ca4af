/*
 * Checks a three-byte code over 512-byte pages and a six-byte code over two 256-byte bit streams,
 * using recorded vectors and, for the page code, a slow bitwise model. EccGen3 and make_ecc_512
 * leave their result in the shared ecc_gen, so EccGenHex has to run after the call it judges and
 * before the next one. EccGen_S writes to the caller's buffer instead. The stream tests check the
 * split and the code separately, then EccGen_OZU6B as both in one call.
 */
#include "bbm/codes/EccGen.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

#include "bbm/codes/Hamming.h"
#include "CodeTestUtil.h"

using codetest::Hex;

namespace {

using Page = std::array<u8, 512>;

std::string EccGenHex() { return Hex(ecc_gen, 3); }

// The 512-byte code straight from its definition, one data bit at a time.
std::array<u8, 3> ReferenceCode(const Page& d) {
    int lp[18] = {};
    int cp[6] = {};
    for (u32 i = 0; i < 512; ++i)
        for (int k = 0; k < 8; ++k) {
            if (!((d[i] >> k) & 1)) continue;
            // Each of the nine index bits picks one parity of a pair: lp[2j] takes bytes whose
            // index has bit j clear, lp[2j + 1] those with it set. Bit 0 of byte 1 flips lp[1],
            // lp[2], lp[4] and so on, which makes the first code byte 56h.
            for (int j = 0; j < 9; ++j) lp[2 * j + ((i >> j) & 1)] ^= 1;
            cp[(k & 1) ? 1 : 0] ^= 1;
            cp[(k & 2) ? 3 : 2] ^= 1;
            cp[(k & 4) ? 5 : 4] ^= 1;
        }
    std::array<u8, 3> c{};
    for (int b = 0; b < 8; ++b) {
        c[0] |= static_cast<u8>(lp[b] << b);
        c[1] |= static_cast<u8>(lp[8 + b] << b);
    }
    // Two line parities are left over for the third byte, so the six column parities start at bit
    // 2.
    c[2] = static_cast<u8>(lp[16] | lp[17] << 1);
    for (int b = 0; b < 6; ++b) c[2] |= static_cast<u8>(cp[b] << (b + 2));
    return c;
}

Page RandomPage(u32 seed) {
    std::mt19937 rng(seed);
    Page p;
    // Only the low byte of each draw is kept. The C++ standard fixes the mt19937 sequence, so a
    // seed gives the same page on every platform.
    for (u8& b : p) b = static_cast<u8>(rng());
    return p;
}

struct SingleBit {
    u32 byte;
    u8 value;
    const char* plain;
};

class EccGen3Bits : public ::testing::TestWithParam<SingleBit> {};

TEST_P(EccGen3Bits, PlainComplementedAndSmartMediaForms) {
    const SingleBit& c = GetParam();
    Page p{};
    p[c.byte] = c.value;
    EccGen3(p.data(), false);
    EXPECT_EQ(EccGenHex(), c.plain);
    const std::vector<u8> plain = codetest::Bytes(c.plain);
    // The ~ operator promotes a u8 to int, so each result is cut back to a byte before it is
    // compared.
    const std::string complemented = Hex(std::vector<u8>{u8(~plain[0]), u8(~plain[1]), u8(~plain[2])});
    EccGen3(p.data(), true);
    EXPECT_EQ(EccGenHex(), complemented);

    // A marker that neither earlier code left behind, so a stray write to the global would show.
    ecc_gen[0] = ecc_gen[1] = ecc_gen[2] = 0x5A;
    u8 out[3];
    EccGen_S(p.data(), out);
    EXPECT_EQ(Hex(out, 3), complemented);
    EXPECT_EQ(EccGenHex(), "5A 5A 5A") << "EccGen_S leaves ecc_gen alone";
}

// Against bit 0 of byte 0, index 1 swaps the first line pair (55h to 56h), index 256 the last line
// pair in the third byte, and bit 7 all three column pairs (55h to A9h).
INSTANTIATE_TEST_SUITE_P(Pages, EccGen3Bits,
                         ::testing::Values(SingleBit{0, 0x00, "00 00 00"}, SingleBit{0, 0x01, "55 55 55"},
                                           SingleBit{1, 0x01, "56 55 55"}, SingleBit{256, 0x01, "55 55 56"},
                                           SingleBit{0, 0x80, "55 55 A9"}, SingleBit{511, 0x80, "AA AA AA"}));

TEST(EccGen3, ErasedPageGivesAllOnesInTheSmartMediaForm) {
    Page p;
    // Each parity covers 2048 ones here, an even number, so the plain code is zero and its
    // complement all ones.
    p.fill(0xFF);
    EccGen3(p.data(), true);
    EXPECT_EQ(EccGenHex(), "FF FF FF");
}

TEST(EccGen3, RandomPagesMatchTheBitwiseDefinition) {
    for (u32 seed = 1; seed <= 8; ++seed) {
        const Page p = RandomPage(seed);
        const std::array<u8, 3> ref = ReferenceCode(p);
        EccGen3(p.data(), false);
        EXPECT_EQ(EccGenHex(), Hex(ref.data(), 3)) << "seed " << seed;
        u8 s[3];
        EccGen_S(p.data(), s);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(s[i], static_cast<u8>(~ref[i])) << "seed " << seed;
    }
}

TEST(MakeEcc512, ReadsEachWordsBytesReversed) {
    Page p{};
    p[3] = 0x01;
    make_ecc_512(p.data());
    EXPECT_EQ(EccGenHex(), "55 55 55");

    const Page r = RandomPage(99);
    Page swapped;
    // i ^ 3 reverses the index inside each group of four: 0, 1, 2, 3 reads 3, 2, 1, 0. That is why
    // the bit set in p[3] above gets the code of byte 0.
    for (u32 i = 0; i < 512; ++i) swapped[i] = r[i ^ 3];
    make_ecc_512(r.data());
    const std::array<u8, 3> ref = ReferenceCode(swapped);
    EXPECT_EQ(EccGenHex(), Hex(ref.data(), 3));
}

TEST(ColumnParityTable, EntriesFollowTheirBitGroupsAndBit1IsClear) {
    for (u32 b = 0; b < 256; ++b) {
        const u8 e = codes::kColumnParity[b];
        // The groups for bits 2 to 7 are the column parities in the positions ReferenceCode gives
        // them in the third code byte; bit 0 is the parity of the whole byte.
        auto par = [&](std::initializer_list<int> bits) {
            int p = 0;
            for (int k : bits) p ^= (b >> k) & 1;
            return p;
        };
        EXPECT_EQ((e >> 1) & 1, 0) << b;
        EXPECT_EQ(e & 1, par({0, 1, 2, 3, 4, 5, 6, 7})) << b;
        EXPECT_EQ((e >> 2) & 1, par({0, 2, 4, 6})) << b;
        EXPECT_EQ((e >> 3) & 1, par({1, 3, 5, 7})) << b;
        EXPECT_EQ((e >> 4) & 1, par({0, 1, 4, 5})) << b;
        EXPECT_EQ((e >> 5) & 1, par({2, 3, 6, 7})) << b;
        EXPECT_EQ((e >> 6) & 1, par({0, 1, 2, 3})) << b;
        EXPECT_EQ((e >> 7) & 1, par({4, 5, 6, 7})) << b;
    }
}

TEST(StreamSplit, ExchangesEachWordsBytesThenSplitsOddAndEvenBits) {
    struct Case {
        u16 word;
        u8 odd, even;
    };
    // 0x3412 becomes 0x1234, with bits 2, 4, 5, 9 and 12 set. Odd bits 5 and 9 land at 2 and 4
    // (14h); even bits 2, 4 and 12 land at 1, 2 and 6 (46h).
    const Case cases[] = {
        {0x0100, 0x00, 0x01}, {0x0001, 0x00, 0x10}, {0x8000, 0x08, 0x00}, {0x0080, 0x80, 0x00},
        {0xAAAA, 0xFF, 0x00}, {0x5555, 0x00, 0xFF}, {0x3412, 0x14, 0x46},
    };
    for (const Case& c : cases) {
        std::array<u16, 256> w{};
        w[7] = c.word;
        u8 odd[256], even[256];
        stream_split(w.data(), odd, even);
        EXPECT_EQ(odd[7], c.odd) << std::hex << c.word;
        EXPECT_EQ(even[7], c.even) << std::hex << c.word;
        EXPECT_EQ(odd[0] | even[0] | odd[255] | even[255], 0);
    }
}

struct SpareCase {
    const char* name;
    int stream;  // 0: odd, 1: even
    u32 index;
    u8 value;
    const char* code;  // bytes 8..13
};

class SpareImage : public ::testing::TestWithParam<SpareCase> {};

TEST_P(SpareImage, CodeBitsUncomplementedOtherBytesErased) {
    const SpareCase& c = GetParam();
    std::array<u8, 256> s[2] = {};
    s[c.stream][c.index] = c.value;
    // Left unset, so the FFh bytes checked below must have been written by the call.
    u8 out[16];
    yaffs_ECCCalculate(s[0].data(), s[1].data(), out);
    EXPECT_EQ(Hex(out, 8), "FF FF FF FF FF FF FF FF");
    EXPECT_EQ(Hex(out + 8, 6), c.code);
    EXPECT_EQ(Hex(out + 14, 2), "FF FF");
}

// The odd stream's parities take the odd bits of each code byte and the even stream's the even
// bits, hence AAh against 55h for the same position.
INSTANTIATE_TEST_SUITE_P(Streams, SpareImage,
                         ::testing::Values(SpareCase{"blank", 0, 0, 0x00, "00 00 00 00 00 00"},
                                           SpareCase{"odd_bit0_at_0", 0, 0, 0x01, "AA AA 00 2A 00 00"},
                                           SpareCase{"even_bit0_at_0", 1, 0, 0x01, "55 55 00 15 00 00"},
                                           SpareCase{"odd_bit0_at_A5", 0, 0xA5, 0x01, "A2 2A 20 08 08 82"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EccGenOzu6b, SplitsTheWordsThenCodesBothStreams) {
    std::array<u16, 256> w{};
    w[0] = 0x0100;  // after the exchange, bit 0: even stream byte 0 = 01h
    u8 out[16];
    EccGen_OZU6B(w.data(), out);
    EXPECT_EQ(Hex(out, 16), "FF FF FF FF FF FF FF FF 55 55 00 15 00 00 FF FF");
}

}  // namespace
