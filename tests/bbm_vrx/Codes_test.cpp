// The two sector codes of the VRX table pages: BCH-4 over GF(2^14) and the 528-byte
// sectors' Reed-Solomon parity.
#include <gtest/gtest.h>

#include <vector>

#include "bbm/codes/Bch4Gf14.h"
#include "bbm/codes/RsSector528.h"
#include "support/SimEnv.h"
#include "tests/bbm_codes/CodeTestUtil.h"

using codetest::Bytes;
using codetest::Hex;

namespace {

// The array holds one coefficient in each entry, indexed by its power of x. Its 57 entries give
// degree 56, which is 14 x 4 parity bits or the 7 parity bytes used below.
TEST(G14_4, GeneratorIsTheGivenPolynomial) {
    const std::vector<u32> ones = {0,  2,  4,  5,  6,  8,  9,  11, 12, 14, 16, 17, 18, 20, 21, 25,
                                   26, 33, 35, 36, 37, 40, 41, 43, 47, 48, 51, 52, 53, 55, 56};
    ASSERT_EQ(G14_4.size(), 57u);
    std::vector<u32> got;
    for (u32 i = 0; i < G14_4.size(); ++i) {
        // An entry above 1 would still count as set in the next line, so it has to be ruled out
        // first.
        ASSERT_LE(G14_4[i], 1) << i;
        if (G14_4[i]) got.push_back(i);
    }
    EXPECT_EQ(got, ones);
    // Roots alpha .. alpha^8 of x^14 + x^12 + x^11 + x + 1.
    EXPECT_EQ(codetest::PowerTable(0x5803).Syndromes(ones, 8), std::vector<u32>(8, 0));
}

// A message is 512 data bytes and 9 spare bytes. The first case, zero data with FFh spare bytes,
// is the sector that fills the VRX25 fill pages. Zero input gives zero parity, so the code adds no
// inversion.
TEST(Bch4Gf14, KnownMessages) {
    std::vector<u8> fill(kBch4Gf14MessageBytes, 0x00);
    for (u32 i = 512; i < 521; ++i) fill[i] = 0xFF;
    const std::pair<std::vector<u8>, const char*> cases[] = {
        {fill, "EE 94 23 4B A3 78 19"},
        {std::vector<u8>(521, 0xFF), "5A 5C A9 0D 3F 49 C0"},
        {std::vector<u8>(521, 0x00), "00 00 00 00 00 00 00"},
    };
    for (const auto& [message, parity] : cases) {
        // Different start values in the two buffers expose a parity byte that either function
        // fails to write.
        std::vector<u8> a(7, 0x5A), b(7, 0xA5);
        nand_calculate_ecc_BRCM(message.data(), a.data());
        // The general form with the fixed form's numbers: 521 x 8 = 4168 message bits and 4168 +
        // 56 = 4224 bits in all.
        nand_calculate_ecc_BRCM_bch(message.data(), b.data(), 14, 4224, 4168, 4, 521, 7);
        EXPECT_EQ(Hex(a), parity);
        EXPECT_EQ(Hex(b), parity);
    }
}

// Each row changes one argument of the accepted set, so each check is tried alone. The length -1
// must be refused before it could be taken as a huge unsigned count.
TEST(Bch4Gf14, OtherCodesAndLongMessagesAreRefused) {
    testsupport::SimEnv env;
    env.Register();
    const std::vector<u8> message(600, 0);
    u8 ecc[8] = {};
    const int bad[][6] = {{13, 4224, 4168, 4, 521, 7}, {14, 4224, 4168, 8, 521, 7}, {14, 8192, 4168, 4, 521, 7},
                          {14, 4224, 4160, 4, 521, 7}, {14, 4224, 4168, 4, 522, 7}, {14, 4224, 4168, 4, -1, 7}};
    for (const auto& p : bad) {
        auto e = testsupport::ExpectHostError(
            [&] { nand_calculate_ecc_BRCM_bch(message.data(), ecc, p[0], p[1], p[2], p[3], p[4], p[5]); });
        EXPECT_EQ(e.code, 32u);
        EXPECT_EQ(e.text, "assert failed: BCH-4 over GF(2^14) with up to 521 message bytes");
    }
    // More parity bytes than the code has: the rest is 0.
    std::vector<u8> ff(521, 0xFF), out(9, 0x77);
    // Asks for 9 bytes where the code makes 7; the buffer starts as 77h, so the last two bytes
    // must have been written as 0.
    nand_calculate_ecc_BRCM_bch(ff.data(), out.data(), 14, 4224, 4168, 4, 521, 9);
    EXPECT_EQ(Hex(out), "5A 5C A9 0D 3F 49 C0 00 00");
}

// data fills the 512 data bytes and spare the first 6 spare bytes; parity is the expected text of
// the 10 bytes after them.
struct SectorCase {
    u8 data, spare;
    const char* parity;
};

// The parity covers the 512 data bytes and the first 6 spare bytes, and is written in place to
// spare bytes 6 to 15. The 3Ch put there beforehand must be overwritten, and the 6 input bytes
// must come back unchanged.
TEST(RsSector528, KnownSectors) {
    const SectorCase cases[] = {
        {0x00, 0xFF, "83 5D 1B FB F9 E3 C5 0A D1 CA"},
        {0xFF, 0xFF, "56 05 C9 71 3F 71 03 6B 1D 14"},
        {0x00, 0x00, "00 00 00 00 00 00 00 00 00 00"},
    };
    for (const SectorCase& c : cases) {
        std::vector<u8> data(512, c.data), spare(16, 0x3C);
        for (u32 i = 0; i < 6; ++i) spare[i] = c.spare;
        RsSector528Ecc(data.data(), spare.data());
        EXPECT_EQ(Hex(spare.data(), 6), Hex(std::vector<u8>(6, c.spare)));
        EXPECT_EQ(Hex(spare.data() + 6, 10), c.parity);
    }
}

}  // namespace
