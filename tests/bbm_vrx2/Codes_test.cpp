// The two schemes' page codes: the right-aligned BCH codes over GF(2^13) behind
// "BCM Rererved Style"'s CalculateECC, and "ROSTANE"'s Calculate_ECC, the complemented
// 512-byte Hamming code.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "bbm/codes/BchGf13Remainder.h"
#include "tests/bbm_vrx2/Vrx2TestUtil.h"

using namespace vrx2test;

namespace {

// g(x) of t = 4 over x^13 + x^4 + x^3 + x + 1, term by term.
const std::vector<u32> kG4 = {52, 50, 46, 44, 41, 37, 36, 30, 25, 24, 23, 21, 19, 17, 16, 15, 10, 9, 7, 5, 3, 1, 0};

std::vector<u8> Sector(u8 fill, std::vector<std::pair<u32, u8>> patch = {}) {
    std::vector<u8> d(512, fill);
    for (auto [at, v] : patch) d[at] = v;
    return d;
}

std::vector<u8> WithConstants(std::vector<u8> sector) {
    sector.insert(sector.end(), 9, 0xFF);
    return sector;
}

// The scheme's own entry point, as its pages call it.
std::vector<u8> SchemeParity(const std::vector<u8>& message) {
    SchemeJob job(Part(2048, 1, 1));
    auto& s = static_cast<BBMgr_VRXTable&>(job.Build(kBcm));
    std::vector<u8> p(8, 0xA5);
    s.CalculateECC(message.data(), p.data(), 4224, 4172, 4, 521, 7);
    return p;
}

TEST(BcmSectorCode, PartVectors) {
    const std::pair<std::vector<u8>, const char*> cases[] = {
        {WithConstants(Sector(0x00)), "09 2F 23 D9 17 CE F6"},
        {WithConstants(Sector(0xFF)), "0E AB B0 22 D0 28 3A"},
    };
    for (const auto& [message, parity] : cases) {
        EXPECT_EQ(Hex(SchemeParity(message)), std::string(parity) + " A5");  // seven bytes written, no more
        std::vector<u8> p(7, 0x5A);
        BchGf13Remainder(message.data(), p.data(), 4224, 4172, 4, 521, 7);
        EXPECT_EQ(Hex(p), parity);
    }
}

// The parity is x^56 m(x) mod g(x): the 4168 message bits and four zero bits, divided one
// bit at a time by the generator written out above.
TEST(BcmSectorCode, IsTheMessageWithFourZeroBitsModG) {
    std::vector<u8> g(53, 0);
    for (u32 e : kG4) g[e] = 1;
    std::mt19937 rng(123);
    for (int round = 0; round < 4; ++round) {
        const std::vector<u8> message = WithConstants(codetest::RandomBytes(rng, 512));
        std::vector<u8> r(52, 0);
        auto step = [&](u8 bit) {
            const u8 feedback = bit ^ r[51];
            for (u32 d = 51; d > 0; --d) r[d] = r[d - 1] ^ (feedback & g[d]);
            r[0] = feedback & g[0];
        };
        for (u8 byte : message)
            for (int b = 7; b >= 0; --b) step((byte >> b) & 1);
        for (int z = 0; z < 4; ++z) step(0);
        std::vector<u8> want(7, 0);
        for (u32 d = 0; d < 52; ++d) want[6 - d / 8] |= static_cast<u8>(r[d] << (d % 8));
        std::vector<u8> p(7, 0);
        BchGf13Remainder(message.data(), p.data(), 4224, 4172, 4, 521, 7);
        EXPECT_EQ(Hex(p), Hex(want)) << round;
        EXPECT_EQ(p[0] & 0xF0, 0);
    }
}

// t = 8 and 12 pick the field's other generators: data, zero bits and the right-aligned
// parity form a codeword with 2t vanishing syndromes.
TEST(BcmSectorCode, OtherLevelsGiveCodewords) {
    struct Level {
        int t, n, k, dataLen, parityLen;
    };
    const Level levels[] = {{8, 4224, 4120, 512, 13}, {8, 4224, 4120, 500, 14}, {12, 4300, 4144, 518, 20}, {4, 600, 548, 60, 8}};
    const codetest::PowerTable field(0x201B);
    std::mt19937 rng(8);
    for (const Level& l : levels) {
        SCOPED_TRACE(l.t);
        const std::vector<u8> data = codetest::RandomBytes(rng, static_cast<size_t>(l.dataLen));
        std::vector<u8> p(static_cast<size_t>(l.parityLen), 0xA5);
        BchGf13Remainder(data.data(), p.data(), l.n, l.k, l.t, l.dataLen, l.parityLen);
        std::vector<u32> ones;
        for (u32 s = 0; s < 8 * data.size(); ++s)
            if ((data[s / 8] >> (7 - s % 8)) & 1) ones.push_back(static_cast<u32>(l.n) - 1 - s);
        const u32 parityBits = static_cast<u32>(l.n - l.k);
        for (u32 d = 0; d < 8 * p.size(); ++d) {
            const bool one = (p[p.size() - 1 - d / 8] >> (d % 8)) & 1;
            if (d >= parityBits) {
                EXPECT_FALSE(one) << "bit above the remainder: " << d;
            } else if (one) {
                ones.push_back(d);
            }
        }
        EXPECT_EQ(field.Syndromes(ones, 2 * l.t), std::vector<u32>(static_cast<size_t>(2 * l.t), 0));
    }
}

TEST(BcmSectorCode, CodesItCannotComputeAreRefused) {
    testsupport::SimEnv env;
    env.Register();
    const std::vector<u8> message(1100, 0);
    const int bad[][6] = {
        {4224, 4172, 5, 521, 7},    // no such level
        {4224, 4168, 4, 521, 7},    // n - k is not the degree 52
        {8200, 8148, 4, 521, 7},    // longer than the field allows
        {4224, 4172, 4, 522, 7},    // more data than k bits
        {4224, 4172, 4, -1, 7},
        {4224, 4172, 4, 521, 6},    // 52 bits need 7 bytes
        {4224, 4120, 8, 512, 12},   // 104 bits need 13
    };
    for (const auto& a : bad) {
        SCOPED_TRACE(testing::Message() << a[0] << " " << a[1] << " " << a[2] << " " << a[3] << " " << a[4]);
        std::vector<u8> p(20, 0x77);
        auto e = testsupport::ExpectHostError([&] { BchGf13Remainder(message.data(), p.data(), a[0], a[1], a[2], a[3], a[4]); });
        EXPECT_EQ(e.code, 32u);
        EXPECT_EQ(e.text, "assert failed: BCH over GF(2^13) with t 4, 8 or 12 and the message within k bits");
        EXPECT_EQ(p, std::vector<u8>(20, 0x77));
    }
}

// The page entry point reads nine FFh constants, not the chunk's first nine spare bytes,
// and writes only each chunk's last seven.
TEST(BcmSectorCode, PageSparesTakeTheConstantsNotTheChunk) {
    SchemeJob job(Part(2048, 1, 1));
    auto& s = static_cast<BBMgr_VRXTable&>(job.Build(kBcm));
    std::vector<u8> main(2048, 0x00), spare(224, 0x00);
    main[512] = 0xFF;  // sector 1 differs
    s.SetSpareAreaValues(main.data(), spare.data());
    EXPECT_EQ(HexAt(spare, 0, 16), "00 00 00 00 00 00 00 00 00 09 2F 23 D9 17 CE F6");
    EXPECT_EQ(HexAt(spare, 32, 16), "00 00 00 00 00 00 00 00 00 09 2F 23 D9 17 CE F6");
    EXPECT_NE(HexAt(spare, 16 + 9, 7), "09 2F 23 D9 17 CE F6");
    EXPECT_EQ(std::vector<u8>(spare.begin() + 64, spare.end()), std::vector<u8>(160, 0x00));
}

// The code covers main bytes 0 .. 511 only and lands in spare bytes 6 .. 8; nothing else of
// the spare buffer changes.
TEST(RostaneCode, SpareTakesTheCodeOfTheFirst512Bytes) {
    SchemeJob job(Part(2048, 1, 1));
    auto& s = static_cast<BBMgr_VRXTable&>(job.Build(kRostane));
    std::vector<u8> main(2048, 0x00), spare(64, 0x5A);
    main[0] = 0x01;
    main[600] = 0x77;
    main[2047] = 0x80;
    s.SetSpareAreaValues(main.data(), spare.data());
    EXPECT_EQ(HexAt(spare, 0, 12), "5A 5A 5A 5A 5A 5A AA AA AA 5A 5A 5A");
    EXPECT_EQ(std::vector<u8>(spare.begin() + 9, spare.end()), std::vector<u8>(55, 0x5A));
}

TEST(RostaneCode, CalculateEccVectors) {
    const std::pair<std::vector<u8>, const char*> cases[] = {
        {Sector(0x00), "FF FF FF"},
        {Sector(0xFF), "FF FF FF"},
        {Sector(0x00, {{0, 0x01}}), "AA AA AA"},
        {Sector(0x00, {{511, 0x80}}), "55 55 55"},
    };
    SchemeJob job(Part(2048, 1, 1));
    auto& s = static_cast<BBMgr_VRXTable&>(job.Build(kRostane));
    std::mt19937 rng(6);
    for (const auto& [data, code] : cases) {
        std::vector<u8> d = data, out(4, 0x3C);
        s.Calculate_ECC(d.data(), out.data());
        EXPECT_EQ(Hex(out), std::string(code) + " 3C");
        EXPECT_EQ(Hex(HammingReference(data.data())), code);
    }
    // The reference of the three code bytes' definition agrees on any sector.
    for (int round = 0; round < 8; ++round) {
        std::vector<u8> d = codetest::RandomBytes(rng, 512), out(3, 0);
        s.Calculate_ECC(d.data(), out.data());
        EXPECT_EQ(Hex(out), Hex(HammingReference(d.data()))) << round;
    }
}

}  // namespace
