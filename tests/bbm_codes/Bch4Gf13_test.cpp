// The two BCH-4 codes over GF(2^13): recorded vectors, the 16-bit steps of the table code,
// and random data that give codewords of each code (all 8 syndromes vanish).
#include "bbm/codes/Bch4Gf13.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "CodeTestUtil.h"

using codetest::Hex;

namespace {

std::vector<u8> Data(u32 n, u8 fill, std::vector<std::pair<u32, u8>> patch = {}) {
    std::vector<u8> d(n, fill);
    for (auto [at, v] : patch) d[at] = v;
    return d;
}

std::vector<u8> TableParity(const std::vector<u8>& d, int parityBytes = 8) {
    std::vector<u8> p(10, 0xA5);
    BCH_4bits_m13(d.data(), p.data(), static_cast<int>(d.size()), parityBytes);
    return p;
}

TEST(BCH_4bits_m13, RecordedVectors) {
    const std::pair<std::vector<u8>, const char*> cases[] = {
        {Data(512, 0x00), "00 00 00 00 00 00 00 00"},
        {Data(512, 0xFF), "E6 AB A8 AE 6F 98 90 00"},
        {Data(512, 0x00, {{0, 0x80}}), "89 F3 74 A7 89 38 A0 00"},
        {Data(512, 0x00, {{511, 0x01}}), "38 1A 10 BD A2 D8 F0 00"},  // g(x) - x^52, shifted into place
    };
    for (const auto& [d, parity] : cases) {
        const std::vector<u8> p = TableParity(d);
        EXPECT_EQ(Hex(p.data(), 8), parity);
        EXPECT_EQ(Hex(p.data() + 8, 2), "A5 A5");  // eight bytes asked, eight written
    }
}

TEST(BCH_4bits_m13, WorksInSixteenBitSteps) {
    // An odd count leaves its last byte out.
    EXPECT_EQ(Hex(TableParity(Data(513, 0x00, {{512, 0xFF}})).data(), 8), "00 00 00 00 00 00 00 00");
    EXPECT_EQ(Hex(TableParity(Data(513, 0xFF)).data(), 8), "E6 AB A8 AE 6F 98 90 00");
    // Parity bytes go out in pairs: 7 asked gives 6, 6 gives 6, 10 gives 10 with zeros past the remainder.
    EXPECT_EQ(Hex(TableParity(Data(512, 0xFF), 7)), "E6 AB A8 AE 6F 98 A5 A5 A5 A5");
    EXPECT_EQ(Hex(TableParity(Data(512, 0xFF), 6)), "E6 AB A8 AE 6F 98 A5 A5 A5 A5");
    EXPECT_EQ(Hex(TableParity(Data(512, 0xFF), 10)), "E6 AB A8 AE 6F 98 90 00 00 00");
    EXPECT_EQ(Hex(TableParity(Data(512, 0xFF), 0)), "A5 A5 A5 A5 A5 A5 A5 A5 A5 A5");
}

std::vector<u8> SpareCode(const std::vector<u8>& d) {
    std::vector<u8> c(8, 0xA5);
    Bch4Gf13Ecc(c.data(), d.data(), static_cast<int>(d.size()));
    return c;
}

TEST(Bch4Gf13Ecc, RecordedVectors) {
    std::vector<u8> signature(512, 0xFF);
    signature[3] = 0x00;
    for (u32 i = 0; i < 4; ++i) signature[28 + i] = "\xBB\xBB\xAC\xAC"[i];
    std::vector<u8> spare(29, 0xFF);  // page bytes 2076 .. 2104, signature at 2084
    for (u32 i = 0; i < 4; ++i) spare[8 + i] = "\xBB\xBB\xAC\xAC"[i];
    const std::pair<std::vector<u8>, const char*> cases[] = {
        {Data(512, 0x00, {{0, 'a'}, {1, 'b'}, {2, 'c'}}), "BC 2E EA 96 F2 DE 80"},
        {Data(512, 0xFF), "D7 EC 33 C6 69 53 80"},
        {Data(29, 0xFF), "13 42 A4 88 A1 01 D0"},
        {signature, "9E 4B 78 80 5E 19 A0"},
        {spare, "80 1E 86 EC 1F 84 90"},
    };
    for (const auto& [d, code] : cases) EXPECT_EQ(Hex(SpareCode(d)), std::string(code) + " A5");
}

std::vector<u32> MsbFirstCodeword(const std::vector<u8>& d, const std::vector<u8>& p) {
    return codetest::CodewordOnes(d, p, 52, codetest::kMsbFirst);
}

TEST(Bch4Codes, RandomDataGiveCodewords) {
    std::mt19937 rng(4);
    const codetest::PowerTable table(0x2E91), spare(0x201B);
    for (u32 n : {512u, 29u, 512u}) {
        std::vector<u8> d = codetest::RandomBytes(rng, n);
        const std::vector<u8> c = SpareCode(d);
        EXPECT_EQ(c[6] & 0x0F, 0);
        EXPECT_EQ(spare.Syndromes(MsbFirstCodeword(d, c), 8), std::vector<u32>(8, 0)) << n;
        if (n % 2 == 0) {
            const std::vector<u8> p = TableParity(d);
            EXPECT_EQ(table.Syndromes(MsbFirstCodeword(d, p), 8), std::vector<u32>(8, 0)) << n;
            // The other field's syndromes do not vanish: the two codes differ.
            EXPECT_NE(spare.Syndromes(MsbFirstCodeword(d, p), 8), std::vector<u32>(8, 0)) << n;
        }
    }
}

}  // namespace
