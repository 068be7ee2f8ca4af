// The six-byte spare codes of the NR table pages: recorded vectors, and random sectors
// against the codes' definitions computed bit by bit.
#include "bbm/codes/MonahansEcc.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

#include "CodeTestUtil.h"

using codetest::Hex;

namespace {

using Sector = std::array<u8, 512>;

std::string SixByte(const Sector& s, u8 wordSize) {
    // The filler makes a byte that is not written, or is only ORed into, show up in the result.
    u8 c[6] = {0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A};
    ECC_Monahans_6BYTE(s.data(), c, wordSize);
    return Hex(c, 6);
}

std::string Paired(const Sector& s) {
    u8 c[6] = {0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A};
    ECC_Monahans_2_3BByte(s.data(), c);
    return Hex(c, 6);
}

// rest fills every other byte, so one helper builds both a lone set bit and a sector of all ones.
Sector With(u32 byte, u8 value, u8 rest = 0x00) {
    Sector s;
    s.fill(rest);
    s[byte] = value;
    return s;
}

// Word k's bit b of the sector; each set bit flips the parities it belongs to. Parity
// indices: CP0..CP5 = 0..5, LP0..LP15 = 6..21; output position of each in the code.
std::string ReferenceSixByte(const Sector& s, u8 wordSize) {
    // The even-numbered parities take positions 0 to 10 and their odd-numbered partners 11 to 21.
    // Doubled for the two streams this makes 44 bits, so the top four bits of the sixth byte stay
    // clear.
    const int kPos[22] = {0, 11, 1, 12, 2, 13, 3, 14, 4, 15, 5, 16, 6, 17, 7, 18, 8, 19, 9, 20, 10, 21};
    u8 code[6] = {};
    for (u32 k = 0; k < 256; ++k) {
        // Word size 1 reads the pair low byte first, the other value high byte first. Byte 0 under
        // size 2 therefore gives the same code as byte 1 under size 1, as the recorded vectors
        // show.
        const u32 w = wordSize == 1 ? s[2 * k] | s[2 * k + 1] << 8 : s[2 * k] << 8 | s[2 * k + 1];
        for (u32 b = 0; b < 16; ++b) {
            if (!((w >> b) & 1)) continue;
            const u32 stream = b & 1;  // 0 even, 1 odd
            const u32 j = b >> 1;      // bit within the stream's value
            int par[22] = {};
            par[(j & 1) ? 1 : 0] = 1;
            par[(j & 2) ? 3 : 2] = 1;
            par[(j & 4) ? 5 : 4] = 1;
            for (u32 i = 0; i < 8; ++i) par[6 + 2 * i + ((k >> i) & 1)] = 1;
            for (int p = 0; p < 22; ++p)
                if (par[p]) {
                    // The streams share each position as neighbouring bits, even stream first.
                    // Byte 1 = 01h at size 1 is word bit 8, so j = 4 selects CP5: position 13, bit
                    // 26, which is the 04h in the fourth byte.
                    const u32 bit = 2 * kPos[p] + stream;
                    code[bit / 8] ^= static_cast<u8>(1u << (bit % 8));
                }
        }
    }
    return Hex(code, 6);
}

// Compute256 from its steps, with the pair exchange of the paired code.
std::string ReferencePaired(const Sector& s) {
    u8 out[6];
    for (u32 h = 0; h < 2; ++h) {
        u8 d[256];
        // i ^ 1 exchanges the neighbours of each pair, so sector byte 0 is coded as index 1.
        for (u32 i = 0; i < 256; ++i) d[i] = s[256 * h + (i ^ 1)];
        u32 oddLine = 0, evenLine = 0, oddCol = 0, evenCol = 0, y = 0;
        for (u32 i = 0; i < 256; ++i) {
            // Only bytes of odd parity enter the line sums; in both sums a pair of equal indices
            // cancels. 255 - i is the complement of i, so evenLine collects the clear index bits.
            if (__builtin_popcount(d[i]) & 1) {
                oddLine ^= i;
                evenLine ^= 255 - i;
            }
            y ^= d[i];
        }
        // The XOR of all bytes holds the parity of each bit column, so the column sums need just
        // one pass over its eight bits.
        for (u32 k = 0; k < 8; ++k)
            if ((y >> k) & 1) {
                oddCol ^= k;
                evenCol ^= 7 - k;
            }
        // Each odd bit goes just above its even partner. Sector byte 0 = 01h gives oddLine 1 and
        // evenLine 254, so c0 = 55h, c1 = 56h and c2 = 54h, stored complemented as AA A9 AB.
        u32 c0 = 0, c1 = 0, c2 = 0;
        for (u32 m = 4; m < 8; ++m) c0 |= ((oddLine >> m) & 1) << (2 * (m - 4) + 1) | ((evenLine >> m) & 1) << (2 * (m - 4));
        for (u32 m = 0; m < 4; ++m) c1 |= ((oddLine >> m) & 1) << (2 * m + 1) | ((evenLine >> m) & 1) << (2 * m);
        // Columns start at bit 2; the two low bits stay clear and so read as ones after the
        // complement.
        for (u32 m = 0; m < 3; ++m) c2 |= ((oddCol >> m) & 1) << (2 * m + 3) | ((evenCol >> m) & 1) << (2 * m + 2);
        out[3 * h] = static_cast<u8>(~c0);
        out[3 * h + 1] = static_cast<u8>(~c1);
        out[3 * h + 2] = static_cast<u8>(~c2);
    }
    return Hex(out, 6);
}

TEST(ECC_Monahans_6BYTE, RecordedVectors) {
    EXPECT_EQ(SixByte(With(0, 0x00), 1), "00 00 00 00 00 00");
    // All ones give every parity an even count. This code is stored uncomplemented, so the result
    // is zero in either byte order.
    EXPECT_EQ(SixByte(With(0, 0xFF, 0xFF), 1), "00 00 00 00 00 00");
    EXPECT_EQ(SixByte(With(0, 0xFF, 0xFF), 2), "00 00 00 00 00 00");
    EXPECT_EQ(SixByte(With(0, 0x01), 1), "55 55 15 00 00 00");
    EXPECT_EQ(SixByte(With(0, 0x01), 2), "45 55 15 04 00 00");
    EXPECT_EQ(SixByte(With(1, 0x01), 1), "45 55 15 04 00 00");
    EXPECT_EQ(SixByte(With(511, 0x80), 1), "00 00 80 AA AA 0A");
}

TEST(ECC_Monahans_6BYTE, RandomSectorsFollowTheDefinition) {
    std::mt19937 rng(6);
    for (int n = 0; n < 40; ++n) {
        Sector s;
        for (u8& b : s) b = static_cast<u8>(rng());
        // Alternates the two word sizes, so each gets twenty of the forty sectors.
        const u8 wordSize = static_cast<u8>(1 + (n & 1));
        EXPECT_EQ(SixByte(s, wordSize), ReferenceSixByte(s, wordSize)) << "sector " << n;
    }
}

TEST(Compute256, RecordedVectors) {
    u8 d[256] = {};
    u8 c[3] = {0x5A, 0x5A, 0x5A};
    Compute256(d, c);
    EXPECT_EQ(Hex(c, 3), "FF FF FF");
    d[0] = 0x01;
    Compute256(d, c);
    // Without the pair exchange byte 0 keeps index 0, so the second byte is AAh here and A9h in
    // the paired code below.
    EXPECT_EQ(Hex(c, 3), "AA AA AB");
}

TEST(Byte256Swap, ExchangesEachPairInPlace) {
    u8 d[256];
    for (u32 i = 0; i < 256; ++i) d[i] = static_cast<u8>(i);
    Byte256Swap(d);
    EXPECT_EQ(Hex(d, 4), "01 00 03 02");
    EXPECT_EQ(Hex(d + 252, 4), "FD FC FF FE");
}

TEST(ECC_Monahans_2_3BByte, RecordedVectorsAndTheSectorLeftAlone) {
    EXPECT_EQ(Paired(With(0, 0x00)), "FF FF FF FF FF FF");
    const Sector first = With(0, 0x01);
    EXPECT_EQ(Paired(first), "AA A9 AB FF FF FF");
    // The pair exchange must not reach the caller's sector: bytes 0 and 1 would trade places.
    EXPECT_EQ(first[0], 0x01);
    EXPECT_EQ(first[1], 0x00);
}

TEST(ECC_Monahans_2_3BByte, RandomSectorsFollowTheDefinition) {
    std::mt19937 rng(23);
    for (int n = 0; n < 40; ++n) {
        Sector s;
        for (u8& b : s) b = static_cast<u8>(rng());
        EXPECT_EQ(Paired(s), ReferencePaired(s)) << "sector " << n;
    }
}

}  // namespace
