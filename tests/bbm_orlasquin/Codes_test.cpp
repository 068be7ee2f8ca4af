// The check word of the Orlasquin2 pages and tables, and the sector code of the GelvoraK7
// system block.
#include <gtest/gtest.h>

#include <random>

#include "bbm/codes/Ecc520.h"
#include "bbm/codes/Hamming.h"
#include "bbm/codes/ReedSolomon.h"
#include "tests/bbm_codes/CodeTestUtil.h"

namespace {

using codetest::Bytes;
using codetest::Hex;

std::string CheckWord(const std::vector<u8>& data) {
    const u32 w = codes::tools_calculate_ecc(data.data(), static_cast<u32>(data.size()));
    const u8 b[4] = {static_cast<u8>(w >> 24), static_cast<u8>(w >> 16), static_cast<u8>(w >> 8), static_cast<u8>(w)};
    return Hex(b, 4);
}

TEST(CheckWord, Vectors) {
    struct Case {
        std::vector<u8> data;
        const char* word;
    };
    std::vector<u8> page(128, 0xFF);
    const std::vector<u8> head = Bytes("4F 72 6C 61 73 71 75 69 6E 32 00 00 00 01");  // "Orlasquin2", address 1
    std::copy(head.begin(), head.end(), page.begin());
    const Case cases[] = {
        {std::vector<u8>(128, 0xFF), "00 00 00 00"},
        {std::vector<u8>(128, 0x00), "00 00 00 00"},
        {std::vector<u8>(4, 0xFF), "00 00 00 00"},
        // A 4-byte address: 00, c, 00, rl with LP03..LP00 only.
        {Bytes("00 02 00 00"), "00 16 00 06"},
        {Bytes("0A 4C 00 10"), "00 03 00 0C"},
        {page, "00 29 15 A6"},
    };
    for (const Case& c : cases) EXPECT_EQ(CheckWord(c.data), c.word) << Hex(c.data.data(), std::min<size_t>(16, c.data.size()));
}

TEST(Ecc520, ErasedSectorParity) {
    const std::vector<u8> erased(520, 0xFF);
    u8 parity[8];
    shm_gen_ecc520(erased.data(), parity);
    EXPECT_EQ(Hex(parity, 8), "0A DD C5 F4 61 41 F2 CB");
}

// g(x) = (x - alpha^0) .. (x - alpha^5).
TEST(Ecc520, GeneratorCoefficients) {
    const codes::RsSpec rs{0x409, 6, 520,
                           {codes::SymbolCut::ReversedBytesHigh, codes::CoefficientOrder::HighestFirst,
                            codes::BitOrder::LsbFirst, codes::ParityUnit::MsbFirstBytesRightAligned, false},
                           0};
    const codes::ReedSolomonEncoder enc(rs);
    codetest::PowerTable f(0x409);
    const u32 exps[6] = {15, 976, 308, 603, 303, 966};  // of x^0 .. x^5
    for (u32 i = 0; i < 6; ++i) EXPECT_EQ(enc.Generator(i), f.Evaluate({0, 1}, exps[i])) << i;  // alpha^e
    EXPECT_EQ(enc.Generator(6), 1u);
}

// Random sectors: the codeword of the reversed-byte symbols and the unpacked parity has
// zero syndromes at alpha^0 .. alpha^5.
TEST(Ecc520, RandomCodewordsHaveZeroSyndromes) {
    std::mt19937 rng(520);
    codetest::PowerTable f(0x409);
    for (int round = 0; round < 5; ++round) {
        const std::vector<u8> data = codetest::RandomBytes(rng, 520);
        u8 parity[8];
        shm_gen_ecc520(data.data(), parity);
        EXPECT_EQ(parity[0] >> 4, 0);
        // coefficient[i] of x^i: parity p0 .. p5 at x^0 .. x^5, byte 519 at x^6 .. byte 0 at x^525.
        std::vector<u32> cw(526, 0);
        u64 bits = 0;
        for (int i = 0; i < 8; ++i) bits = bits << 8 | parity[i];
        for (int k = 0; k < 6; ++k) {  // p5 first after the four zero bits, each bit 0 first
            u32 p = 0;
            for (int b = 0; b < 10; ++b) p |= static_cast<u32>((bits >> (59 - 10 * k - b)) & 1) << b;
            cw[static_cast<size_t>(5 - k)] = p;
        }
        for (size_t i = 0; i < 520; ++i) {
            u32 rev = 0;
            for (int b = 0; b < 8; ++b) rev |= ((data[i] >> b) & 1u) << (7 - b);
            cw[525 - i] = rev << 2;
        }
        for (u32 r = 0; r < 6; ++r) EXPECT_EQ(f.Evaluate(cw, r), 0u) << "round " << round << " root " << r;
    }
}

}  // namespace
