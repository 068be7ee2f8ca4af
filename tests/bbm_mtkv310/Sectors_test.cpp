// The V310 device sectors: the 4-bit BCH parity of a 528-byte sector, the conversion from the
// image's page layout, and the remark page.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bbm/codes/Bch4Gf13.h"
#include "bbm/mediatek/MtkV310Sectors.h"
#include "bbm_codes/CodeTestUtil.h"

namespace {

using codetest::Hex;

// Powers of the codeword c(x) that are 1: bit b of byte j is the coefficient of x^(4211 - 8j - b).
std::vector<u32> CodewordOnes(const std::vector<u8>& sector) {
    std::vector<u32> ones;
    // The codeword is 4212 bits: 520 message bytes (4160 bits) and 52 parity bits. Bit 0 of byte 0
    // is the highest power, 4211, and bit 3 of byte 526 is power 0, so the upper half of byte 526
    // and byte 527 lie outside it.
    for (u32 n = 0; n < 4212; ++n)
        if ((sector[n / 8] >> (n % 8)) & 1) ones.push_back(4211 - n);
    return ones;
}

std::vector<u32> Syndromes(const std::vector<u8>& sector) {
    // Static, so the field's table is built once and shared by every call.
    static const codetest::PowerTable field(0x201B);
    // Eight syndromes, two for each of the 4 correctable bits; all must be zero for a codeword.
    return field.Syndromes(CodewordOnes(sector), 8);
}

const std::vector<u32> kZeroSyndromes(8, 0);

// Works on a copy, so the caller can still compare the result with the unencoded sector.
std::vector<u8> Encoded(std::vector<u8> sector) {
    make_ecc_512_4bit_v31(sector.data());
    return sector;
}

TEST(V310SectorCode, LiteralVectors) {
    struct Case {
        const char* name;
        u8 message;  // bytes 0 .. 519
        u8 tail;     // bytes 520 .. 527 before encoding
        const char* bytes520to527;
    };
    // Each message comes with both tails to show that the parity ignores the old tail: with an FF
    // message, byte 526 becomes FC or 0C. Its low nibble C is parity and its high nibble keeps
    // what was there.
    const Case cases[] = {
        {"FF message", 0xFF, 0xFF, "26 20 98 1B 87 6E FC FF"},
        {"FF message, zero tail", 0xFF, 0x00, "26 20 98 1B 87 6E 0C 00"},
        {"zero message, FF spare 14 and 15", 0x00, 0xFF, "00 00 00 00 00 00 F0 FF"},
        {"zero message, zero tail", 0x00, 0x00, "00 00 00 00 00 00 00 00"},
    };
    for (const Case& c : cases) {
        std::vector<u8> s(528, c.message);
        std::memset(s.data() + 520, c.tail, 8);
        const std::vector<u8> e = Encoded(s);
        EXPECT_EQ(Hex(e.data() + 520, 8), c.bytes520to527) << c.name;
        EXPECT_EQ(std::vector<u8>(e.begin(), e.begin() + 520), std::vector<u8>(s.begin(), s.begin() + 520)) << c.name;
        EXPECT_EQ(Syndromes(e), kZeroSyndromes) << c.name;
    }
}

TEST(V310SectorCode, CodewordsHaveZeroSyndromesAndOnlyParityBitsChange) {
    // A fixed seed keeps the sectors the same from run to run, so a failure can be repeated.
    std::mt19937 rng(310);
    for (int n = 0; n < 12; ++n) {
        const std::vector<u8> s = codetest::RandomBytes(rng, 528);
        const std::vector<u8> e = Encoded(s);
        EXPECT_EQ(Syndromes(e), kZeroSyndromes) << n;
        for (u32 i = 0; i < 528; ++i) {
            // Six full bytes and the low nibble of byte 526 make the 52 parity bits; these are
            // masked out and everything else must match the input.
            const u8 parityBits = i >= 520 && i < 526 ? 0xFF : i == 526 ? 0x0F : 0x00;
            EXPECT_EQ(e[i] & ~parityBits & 0xFF, s[i] & ~parityBits & 0xFF) << n << " byte " << i;
        }
        // Against the bit-serial remainder: r_51 first from byte 520 bit 0.
        std::vector<u8> bits;
        // Message bits go in lowest bit first, the same order in which CodewordOnes counts powers
        // down.
        for (u32 k = 0; k < 4160; ++k) bits.push_back((s[k / 8] >> (k % 8)) & 1);
        const std::vector<u8> r = codetest::BitSerialRemainder(bits, "14523043AB86AB");
        for (u32 k = 0; k < 52; ++k) {
            // r[k] is the coefficient of x^k, so the highest comes first: k = 51 is bit 4160 (byte
            // 520 bit 0), k = 0 is bit 4211 (byte 526 bit 3).
            const u32 bit = 4160 + (51 - k);
            EXPECT_EQ((e[bit / 8] >> (bit % 8)) & 1, r[k]) << n << " r_" << k;
        }
        // A codeword with one bit flipped, or a wrong parity bit, is not a codeword.
        std::vector<u8> flipped = e;
        // The index stays below 520, so the flip always hits a message bit.
        flipped[rng() % 520] ^= static_cast<u8>(1u << (rng() % 8));
        EXPECT_NE(Syndromes(flipped), kZeroSyndromes) << n;
        std::vector<u8> badParity = e;
        // Bit 3 is the codeword's last bit, power 0, so this also pins where the code ends.
        badParity[526] ^= 0x08;
        EXPECT_NE(Syndromes(badParity), kZeroSyndromes) << n;
    }
}

TEST(V310SectorCode, EveryWholeSectorOfAPage) {
    std::vector<u8> page(2272, 0xFF);
    // 2272 bytes hold four whole sectors (2112 bytes); the 160 left over are too few for a fifth
    // and must stay FF.
    mtk::SetSectorParity(page.data(), 2272);
    for (u32 i = 0; i < 4; ++i) EXPECT_EQ(Hex(page.data() + 528 * i + 520, 8), "26 20 98 1B 87 6E FC FF") << i;
    EXPECT_EQ(std::vector<u8>(page.begin() + 2112, page.end()), std::vector<u8>(160, 0xFF));
}

std::vector<u8> PatternPage(u32 bytes) {
    std::vector<u8> p(bytes);
    // i * 7 alone repeats every 256 bytes. Adding i / 256 makes bytes 0, 256 and 512 come out as
    // 0, 1 and 2, so a run copied from the wrong block shows.
    for (u32 i = 0; i < bytes; ++i) p[i] = static_cast<u8>(i * 7 + i / 256);
    return p;
}

TEST(V310Sectors, ConvertFormatPutsEachSectorsSpareBehindItsData) {
    for (const u32 pageBytes : {2112u, 2272u}) {
        const std::vector<u8> src = PatternPage(pageBytes);
        const std::vector<u8> before = src;
        // The fill differs from FF, so the FF tail checked below must have been written by the
        // conversion.
        std::vector<u8> dst(pageBytes, 0x5A);
        mtk::ConvertFormat(dst.data(), src.data(), 2048, pageBytes);
        EXPECT_EQ(src, before);
        struct Run {
            u32 dst;
            u32 src;
            u32 n;
        };
        // Sector i takes its data from 512 * i and its spare from 2048 + 16 * i, and lands at 528
        // * i. For i = 1 the data goes to 528 and the spare, from 2064, to 1040.
        const Run runs[] = {{0, 0, 512},       {512, 2048, 16},  {528, 512, 512},   {1040, 2064, 16},
                            {1056, 1024, 512}, {1568, 2080, 16}, {1584, 1536, 512}, {2096, 2096, 16}};
        for (const Run& r : runs)
            EXPECT_EQ(Hex(dst.data() + r.dst, r.n), Hex(src.data() + r.src, r.n)) << pageBytes << " at " << r.dst;
        // The source has pattern bytes past 2112 too, but they are not carried over. For a
        // 2112-byte page both sides are empty.
        EXPECT_EQ(std::vector<u8>(dst.begin() + 2112, dst.end()), std::vector<u8>(pageBytes - 2112, 0xFF));
    }
    // Literal bytes around the first sector's seam.
    std::vector<u8> src(2112);
    for (u32 i = 0; i < 2112; ++i) src[i] = static_cast<u8>(i);
    std::vector<u8> dst(2112);
    mtk::ConvertFormat(dst.data(), src.data(), 2048, 2112);
    // Source bytes 510 and 511, then spare bytes 2048 to 2063, then the second sector's data from
    // 512.
    EXPECT_EQ(Hex(dst.data() + 510, 20), "FE FF 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 00 01");
    EXPECT_EQ(Hex(dst.data() + 2094, 18), "FE FF 30 31 32 33 34 35 36 37 38 39 3A 3B 3C 3D 3E 3F");
}

TEST(V310Sectors, RemarkPage) {
    struct Case {
        const char* name;
        const char* text;
        u16 bi;
        bool wide;
        const char* head;  // bytes 0 .. 15
        const char* bi_bytes;
    };
    // A wide bus exchanges the bytes of each pair after the FF fill: the odd C of "ABC" pairs with
    // a fill byte and gives FF 43. The indicator is stored low byte first, so 0x1234 is 34 12, or
    // 12 34 when exchanged.
    const Case cases[] = {
        {"8-bit", "REMARKED BLOCK", 0x1234, false, "52 45 4D 41 52 4B 45 44 20 42 4C 4F 43 4B FF FF", "34 12"},
        {"16-bit", "REMARKED BLOCK", 0x1234, true, "45 52 41 4D 4B 52 44 45 42 20 4F 4C 4B 43 FF FF", "12 34"},
        {"8-bit, own text and BI", "ABC", 0xA55A, false, "41 42 43 FF FF FF FF FF FF FF FF FF FF FF FF FF", "5A A5"},
        {"16-bit, odd text", "ABC", 0xA55A, true, "42 41 FF 43 FF FF FF FF FF FF FF FF FF FF FF FF", "A5 5A"},
    };
    for (const Case& c : cases) {
        // Starting from zeros proves that each FF expected below was written.
        std::vector<u8> page(2272, 0x00);
        // The length leaves out the terminating zero, so byte 14 after the 14 characters of
        // "REMARKED BLOCK" is FF.
        mtk::MakeRemarkPage(page.data(), 2272, c.text, static_cast<u32>(std::strlen(c.text)), c.bi, c.wide);
        EXPECT_EQ(Hex(page.data(), 16), c.head) << c.name;
        EXPECT_EQ(std::vector<u8>(page.begin() + 16, page.begin() + 512), std::vector<u8>(496, 0xFF)) << c.name;
        // Offset 512 is the first spare byte of the first sector in the converted layout, not the
        // start of the image's spare area at 2048.
        EXPECT_EQ(Hex(page.data() + 512, 2), c.bi_bytes) << c.name;
        EXPECT_EQ(std::vector<u8>(page.begin() + 514, page.end()), std::vector<u8>(2272 - 514, 0xFF)) << c.name;
    }
}

}  // namespace
