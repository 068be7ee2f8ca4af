/*
 * Checks binary BCH generators and the encoder that divides a message by them. BchGenerator turns
 * a field polynomial and a strength into a polynomial, and SystematicEncoder combines that with a
 * bit mapping. Encode does a message in one call; a Register carries the remainder between Feed
 * calls until Finish writes the parity bytes. Results are held against recorded bytes, against the
 * syndromes of the finished codeword, and against a bit-by-bit division that also covers preset
 * registers and generators that belong to no BCH code.
 */
#include "bbm/codes/SystematicEncoder.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "CodeTestUtil.h"
#include "bbm/codes/Bch.h"

using codes::BchGenerator;
using codes::BchSpec;
using codes::BinaryPoly;
using codes::BitMapping;
using codes::BitOrder;
using codes::CoefficientOrder;
using codetest::CodewordOnes;
using codetest::Hex;

namespace {

// The fields are, in order, the bit order within data bytes, which parity coefficient is stored
// first, and the bit order within parity bytes.
constexpr BitMapping kMsb{BitOrder::MsbFirst, CoefficientOrder::HighestFirst, BitOrder::MsbFirst};
constexpr BitMapping kLsb{BitOrder::LsbFirst, CoefficientOrder::HighestFirst, BitOrder::LsbFirst};
constexpr BitMapping kBootRom{BitOrder::LsbFirst, CoefficientOrder::LowestFirst, BitOrder::MsbFirst};

struct GeneratorCase {
    BchSpec code;
    const char* hex;  // bit d = coefficient of x^d
};

TEST(BchGenerator, KnownGenerators) {
    // The digit count gives the degree: 14 digits with a leading 1 are degree 52, which is 13 bits
    // times strength 4.
    const GeneratorCase cases[] = {
        {{0x201B, 4}, "14523043AB86AB"},
        {{0x201B, 8}, "115F914E07B0C138741C5C4FB23"},
        {{0x2E91, 4}, "1381A10BDA2D8F"},
        {{0x5803, 4}, "1B98B3A06375B75"},
        {{0x402B, 18}, "1B86700B33D15040EABE7CBE946C122DB5D0F52D3A106833230DD45006C2F2DB"},
    };
    for (const GeneratorCase& c : cases) {
        ASSERT_TRUE(c.code.Valid());
        EXPECT_EQ(BchGenerator(c.code), BinaryPoly::FromHex(c.hex)) << c.hex;
    }
}

TEST(BchGenerator, Degree168CodeOverGf16384) {
    const BinaryPoly g = BchGenerator({0x4443, 12});
    // 14 bits times strength 12, so no two of the minimal polynomials coincide and none is shorter
    // than 14.
    EXPECT_EQ(g.Degree(), 168u);
    const int low[12] = {1, 0, 1, 1, 0, 0, 0, 0, 0, 1, 1, 0};
    for (u32 i = 0; i < 12; ++i) EXPECT_EQ(g.Coefficient(i), low[i] != 0) << i;
}

TEST(BchSpec, FieldPolynomialMustBePrimitive) {
    EXPECT_TRUE((BchSpec{0x11D, 2}.Valid()));
    EXPECT_FALSE((BchSpec{0x11B, 2}.Valid()));  // irreducible, but x has order 51
    EXPECT_FALSE((BchSpec{0x105, 2}.Valid()));  // x^8 + x^2 + 1 = (x^4 + x + 1)^2
    EXPECT_FALSE((BchSpec{0x8003, 35}.Valid()));  // 525 parity bits at most: too many
}

// The message is length bytes of fill with patch written over it; generator is hexadecimal, read
// as in GeneratorCase.
struct ParityCase {
    const char* name;
    const char* generator;
    BitMapping map;
    u32 length;
    u8 fill;
    std::vector<std::pair<u32, u8>> patch;
    const char* parity;
};

class KnownParity : public ::testing::TestWithParam<ParityCase> {};

TEST_P(KnownParity, MatchesTheRecordedCheckBytes) {
    const ParityCase& c = GetParam();
    const codes::SystematicEncoder enc(BinaryPoly::FromHex(c.generator), c.map);
    std::vector<u8> msg(c.length, c.fill);
    for (auto [at, v] : c.patch) msg[at] = v;
    // The filler would show through in the unused bits of the last byte if Encode did not clear
    // them: degree 52 leaves four such bits in seven bytes.
    std::vector<u8> parity(enc.ParityBytes(), 0xA5);
    enc.Encode(msg.data(), c.length, parity.data());
    // The expected text goes through Bytes and Hex too, so both sides have the same format.
    EXPECT_EQ(Hex(parity), Hex(codetest::Bytes(c.parity)));
}

// These three equal the generators expected above for {0x201B, 8}, {0x2E91, 4} and {0x402B, 18},
// so the cases below do not depend on BchGenerator.
const char* const kBch8 = "115F914E07B0C138741C5C4FB23";
const char* const kBch4Alt = "1381A10BDA2D8F";
const char* const kBch18 = "1B86700B33D15040EABE7CBE946C122DB5D0F52D3A106833230DD45006C2F2DB";

// bch4_last_bit can be read off directly: a message of just the final 1 leaves x^52 mod g, which
// is g without its leading digit. 381A10BDA2D8F stored highest bit first is 38 1A 10 BD A2 D8 F0.
INSTANTIATE_TEST_SUITE_P(
    Codes, KnownParity,
    ::testing::Values(
        ParityCase{"bch8_msb_ff", kBch8, kMsb, 512, 0xFF, {}, "10 AE D1 F6 12 6C 65 3D 68 86 1A DB 4A"},
        ParityCase{"bch8_lsb_ff", kBch8, kLsb, 512, 0xFF, {}, "08 75 8B 6F 48 36 A6 BC 16 61 58 DB 52"},
        ParityCase{"bch4_zero", kBch4Alt, kMsb, 512, 0x00, {}, "00 00 00 00 00 00 00"},
        ParityCase{"bch4_ff", kBch4Alt, kMsb, 512, 0xFF, {}, "E6 AB A8 AE 6F 98 90"},
        ParityCase{"bch4_first_bit", kBch4Alt, kMsb, 512, 0x00, {{0, 0x80}}, "89 F3 74 A7 89 38 A0"},
        ParityCase{"bch4_last_bit", kBch4Alt, kMsb, 512, 0x00, {{511, 0x01}}, "38 1A 10 BD A2 D8 F0"},
        ParityCase{"bch4_gf14_ff", "1B98B3A06375B75", kMsb, 521, 0xFF, {}, "5A 5C A9 0D 3F 49 C0"},
        ParityCase{"fixed_generator_528", "1000061B19E2E9", kLsb, 528, 0xFF, {}, "F8 1F 48 9E F8 77 0C"},
        ParityCase{"fixed_generator_520", "1000061B19E2E9", kLsb, 520, 0xFF, {}, "B5 1F 3D 12 0A 4C 05"},
        ParityCase{"bch18_abc", kBch18, kLsb, 1024, 0x00, {{0, 'a'}, {1, 'b'}, {2, 'c'}},
                   "6E F1 FB A9 FA 49 4A 0C CD 11 7A 85 EB D8 8F A4 13 5C 91 1E 15 83 82 5C 71 F1 BE 7A 0A AA 10 0E"},
        ParityCase{"bch18_ff", kBch18, kLsb, 1024, 0xFF, {},
                   "4E 58 0C 7D 69 8F 04 46 3C 7C C2 8E 2A 3E E1 BA EF 92 DD EC E5 65 8C C8 8E F1 65 C0 03 33 D9 00"}),
    [](const auto& info) { return std::string(info.param.name); });

struct PropertyCase {
    BchSpec code;
    BitMapping map;
    u32 length;
};

// Random messages: every syndrome S_1 .. S_2t of the codeword is zero, and feeding the
// message in two pieces gives the same parity.
TEST(SystematicEncoder, RandomMessagesGiveCodewordsOfTheBchCode) {
    const PropertyCase cases[] = {
        {{0x201B, 8}, kMsb, 512},      {{0x201B, 12}, kLsb, 1033}, {{0x4443, 12}, kBootRom, 1033},
        {{0x402B, 18}, kLsb, 1024},    {{0x8003, 24}, kMsb, 2048}, {{0x5803, 4}, kBootRom, 521},
        {{0x201B, 4}, {BitOrder::MsbFirst, CoefficientOrder::LowestFirst, BitOrder::LsbFirst}, 29},
    };
    std::mt19937 rng(7);
    for (const PropertyCase& c : cases) {
        const codes::SystematicEncoder enc(BchGenerator(c.code), c.map);
        const codetest::PowerTable gf(c.code.field_poly);
        for (int n = 0; n < 2; ++n) {
            std::vector<u8> msg(c.length);
            for (u8& b : msg) b = static_cast<u8>(rng());
            std::vector<u8> parity(enc.ParityBytes());
            enc.Encode(msg.data(), c.length, parity.data());
            // Depends on the generator, the division and the mapping together: CodewordOnes needs
            // the same map as the encoder, or the set bits get the wrong exponents.
            const std::vector<u32> s = gf.Syndromes(CodewordOnes(msg, parity, enc.ParityBits(), c.map), 2 * c.code.t);
            EXPECT_EQ(s, std::vector<u32>(2 * c.code.t, 0)) << std::hex << c.code.field_poly << " t " << std::dec << c.code.t;

            // The cut lies between 0 and length - 1, so the first piece may be empty but the
            // second never is.
            const u32 cut = static_cast<u32>(rng() % c.length);
            // A fresh Register has to start from the same state as Encode, or the pieces would not
            // match.
            codes::SystematicEncoder::Register r;
            enc.Feed(r, msg.data(), cut);
            enc.Feed(r, msg.data() + cut, c.length - cut);
            std::vector<u8> pieces(enc.ParityBytes());
            enc.Finish(r, pieces.data());
            EXPECT_EQ(pieces, parity);
        }
    }
}

// The register after feeding msg into preset(x), a bit at a time from the definition:
// R <- (R x + b x^d) mod g. Coefficient i of the result at [i].
std::vector<bool> BitSerialRemainder(const BinaryPoly& g, u64 preset, const std::vector<u8>& msg, BitOrder order) {
    const u32 d = g.Degree();
    std::vector<bool> r(d);
    // Preset bit i is the coefficient of x^i. A generator of degree below 64 uses only the low d
    // bits, and coefficients from 64 up start at zero.
    for (u32 i = 0; i < d && i < 64; ++i) r[i] = ((preset >> i) & 1) != 0;
    for (u8 byte : msg)
        for (int s = 0; s < 8; ++s) {
            const bool bit = ((byte >> (order == BitOrder::MsbFirst ? 7 - s : s)) & 1) != 0;
            // The incoming bit is added at x^d, not at x^0, so the remainder is already multiplied
            // by x^d and no zero bits have to be fed after the message.
            const bool feedback = bit != r[d - 1];
            // Runs downwards because r[i - 1] must still hold its value from before this step.
            for (u32 i = d - 1; i > 0; --i) r[i] = r[i - 1] != (feedback && g.Coefficient(i));
            r[0] = feedback && g.Coefficient(0);
        }
    return r;
}

std::vector<u8> PackParity(const std::vector<bool>& r, BitMapping map) {
    const u32 d = static_cast<u32>(r.size());
    // Starts at zero, so the padding bits after the last coefficient are zero: degree 63 leaves
    // one and degree 65 leaves seven.
    std::vector<u8> out((d + 7) / 8, 0);
    // s is the position in the output stream. HighestFirst puts coefficient d - 1 there first,
    // LowestFirst coefficient 0.
    for (u32 s = 0; s < d; ++s)
        if (r[map.parity == CoefficientOrder::HighestFirst ? d - 1 - s : s])
            out[s / 8] |= static_cast<u8>(map.parity_bits == BitOrder::MsbFirst ? 0x80 >> (s % 8) : 1 << (s % 8));
    return out;
}

// Generators of every register width (1 to 8 words, each side of a word boundary) under
// every data order, with and without a preset: random messages of every length up to two
// steps and a tail, fed whole and in three pieces, against the bit-serial definition.
TEST(SystematicEncoder, AgreesWithTheBitSerialDivisionForEveryRegisterWidth) {
    const u32 degrees[] = {8, 16, 63, 64, 65, 104, 129, 168, 240, 257, 360, 448, 511, 512};
    // Up to two steps of 8 bytes and a tail, and a longer message.
    const u32 lengths[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 40};
    const BitMapping maps[] = {kMsb, kLsb, kBootRom, {BitOrder::MsbFirst, CoefficientOrder::LowestFirst, BitOrder::LsbFirst}};
    std::mt19937_64 rng(11);
    for (u32 d : degrees) {
        // Any polynomial of degree d will do for a division, so the middle coefficients are
        // random; x^d fixes the degree and the constant term is kept at 1.
        BinaryPoly g;
        g.Flip(d);
        g.Flip(0);
        for (u32 i = 1; i < d; ++i)
            if (rng() & 1) g.Flip(i);
        for (const BitMapping& map : maps) {
            const codes::SystematicEncoder enc(g, map);
            ASSERT_EQ(enc.ParityBits(), d);
            for (u32 length : lengths) {
                std::vector<u8> msg(length);
                for (u8& b : msg) b = static_cast<u8>(rng());
                // Lengths divisible by three start from zero, the empty message among them, and
                // the others from a random preset. For degrees 8, 16 and 63 the preset has bits
                // above the degree, which must have no effect.
                const u64 preset = length % 3 == 0 ? 0 : rng();
                // Computed once for each message and used for both the whole and the split feed.
                const std::vector<u8> want = PackParity(BitSerialRemainder(g, preset, msg, map.data), map);

                codes::SystematicEncoder::Register r = enc.Preset(preset);
                enc.Feed(r, msg.data(), length);
                std::vector<u8> whole(enc.ParityBytes(), 0xA5);
                enc.Finish(r, whole.data());
                EXPECT_EQ(Hex(whole), Hex(want)) << "degree " << d << " length " << length;

                // The cuts satisfy 0 <= a <= b <= length, so each of the three pieces can be
                // empty, and a piece can end at an offset that is no multiple of the 8-byte step.
                const u32 a = length ? static_cast<u32>(rng() % (length + 1)) : 0;
                const u32 b = a + (length - a ? static_cast<u32>(rng() % (length - a + 1)) : 0);
                // The register still holds the state of the first run, so it is set again before
                // the split feed.
                r = enc.Preset(preset);
                enc.Feed(r, msg.data(), a);
                enc.Feed(r, msg.data() + a, b - a);
                enc.Feed(r, msg.data() + b, length - b);
                // A different filler from the first run, so padding bits that were left unwritten
                // could not match in both.
                std::vector<u8> pieces(enc.ParityBytes(), 0x5A);
                enc.Finish(r, pieces.data());
                EXPECT_EQ(Hex(pieces), Hex(want)) << "degree " << d << " length " << length << " cut " << a << ", " << b;
            }
        }
    }
}

}  // namespace
