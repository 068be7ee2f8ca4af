// The BCH-8 code over GF(2^13) in its three bit mappings: recorded vectors, random messages
// that give codewords of the t = 8 code (all 16 syndromes vanish), and the chunk code against
// a division done one bit at a time.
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
        std::vector<u8> d = codetest::RandomBytes(rng, 512);
        const std::vector<u8> p = Parity(d);
        for (u32 syndrome : gf.Syndromes(codetest::CodewordOnes(d, p, 104, codetest::kMsbFirst), 16))
            EXPECT_EQ(syndrome, 0u);
    }
}

constexpr const char* kG = "115F914E07B0C138741C5C4FB23";

std::vector<u8> SpareCode(const std::vector<u8>& msg) {
    std::vector<u8> c(14, 0x5A);
    Ecc_13B_BCH(msg.data(), c.data(), static_cast<int>(msg.size()));
    return c;
}

TEST(Ecc_13B_BCH, RecordedVectors) {
    std::vector<u8> abc(515, 0);
    abc[0] = 'a';
    abc[1] = 'b';
    abc[2] = 'c';
    const std::pair<std::vector<u8>, const char*> cases[] = {
        {std::vector<u8>(515, 0x00), "00 00 00 00 00 00 00 00 00 00 00 00 00"},
        {abc, "7B C0 07 DB 3E 0E 54 52 21 B0 7D 73 4D"},
        {std::vector<u8>(515, 0xFF), "C5 27 B4 B1 FF F9 D5 AA 7B F6 F9 83 43"},
    };
    for (const auto& [msg, code] : cases) EXPECT_EQ(Hex(SpareCode(msg)), std::string(code) + " 5A");
}

// The encoder's byte order: pairs exchanged, then the three spare bytes reversed; bit 0 of
// each first. Code byte q bit k is x^(8q + k).
std::vector<u32> SpareCodeword(const std::vector<u8>& msg, const std::vector<u8>& code) {
    const u32 body = static_cast<u32>(msg.size()) - 3;
    std::vector<u8> stream;
    for (u32 i = 0; i < body; ++i) stream.push_back(msg[(i ^ 1) < body ? i ^ 1 : i]);
    for (u32 i = 0; i < 3; ++i) stream.push_back(msg[msg.size() - 1 - i]);
    return codetest::CodewordOnes(
        stream, code, 104, {codes::BitOrder::LsbFirst, codes::CoefficientOrder::LowestFirst, codes::BitOrder::LsbFirst});
}

TEST(Ecc_13B_BCH, RandomSectorsGiveCodewords) {
    const codetest::PowerTable gf(0x201B);
    std::mt19937 rng(13);
    for (u32 n : {515u, 515u, 200u, 8u}) {  // an odd body leaves its last byte in place
        std::vector<u8> msg = codetest::RandomBytes(rng, n);
        EXPECT_EQ(gf.Syndromes(SpareCodeword(msg, SpareCode(msg)), 16), std::vector<u32>(16, 0)) << n;
    }
    EXPECT_EQ(Hex(SpareCode({0x12, 0x34})), "00 00 00 00 00 00 00 00 00 00 00 00 00 5A");
}

// The chunk code by its definition: bytes in address order, bit 0 first, x^104 m(x) mod g
// one bit at a time; parity byte j bit b = r(103 - 8j - b).
std::vector<u8> BitSerialChunk(const u8* from, u32 length) {
    std::vector<u8> bits;
    for (u32 i = 0; i < length; ++i)
        for (int b = 0; b < 8; ++b) bits.push_back((from[i] >> b) & 1);
    const std::vector<u8> r = codetest::BitSerialRemainder(bits, kG);
    std::vector<u8> p(13, 0);
    for (u32 s = 0; s < 104; ++s) p[s / 8] |= static_cast<u8>(r[103 - s] << (s % 8));
    return p;
}

std::vector<u8> Chunk(const std::vector<u8>& page, u32 offset, int flag) {
    std::vector<u8> p(14, 0x5A);
    BCH_8bits_m13(page.data(), offset, p.data(), flag);
    return p;
}

TEST(BCH_8bits_m13, RecordedVectors) {
    std::vector<u8> page(2112, 0);
    page[10 + 511] = 0x80;  // the last message bit: g(x) - x^104
    EXPECT_EQ(Hex(Chunk(page, 10, 1)), "A8 9F 28 07 DE 30 C8 E1 82 A3 23 DF C4 5A");
    EXPECT_EQ(Hex(Chunk(page, 10, 0)), "A8 9F 28 07 DE 30 C8 E1 82 A3 23 DF C4 5A");
    page[10 + 511] = 0;
    page[10] = 0x01;  // the first data bit
    EXPECT_EQ(Hex(Chunk(page, 10, 1)), "19 9F 9D B0 D8 5A EA C5 3B A3 E8 6D F7 5A");
    page[10] = 0;
    page[0] = 0x01;  // the first metadata bit, only in chunk 0
    EXPECT_EQ(Hex(Chunk(page, 10, 0)), "2C 99 CD 5F 22 F2 89 25 92 11 86 FB 65 5A");
    EXPECT_EQ(Hex(Chunk(page, 10, 1)), "00 00 00 00 00 00 00 00 00 00 00 00 00 5A");
}

TEST(BCH_8bits_m13, EqualsTheBitSerialDivisionOnEveryChunk) {
    const codetest::PowerTable gf(0x201B);
    std::mt19937 rng(28);
    std::vector<u8> page = codetest::RandomBytes(rng, 2112);
    for (u32 i = 0; i < 4; ++i) {
        const u32 offset = 10 + 525 * i;
        for (int flag : {0, 1, 2}) {
            const u32 from = flag == 0 ? offset - 10 : offset, length = flag == 0 ? 522 : 512;
            const std::vector<u8> p = Chunk(page, offset, flag);
            EXPECT_EQ(p[13], 0x5A);
            EXPECT_EQ(Hex(p.data(), 13), Hex(BitSerialChunk(page.data() + from, length))) << i << " " << flag;
            const std::vector<u8> msg(page.begin() + from, page.begin() + from + length);
            EXPECT_EQ(gf.Syndromes(codetest::CodewordOnes(msg, p, 104, codetest::kLsbFirst), 16), std::vector<u32>(16, 0))
                << i << " " << flag;
        }
    }
    // Chunk 0 with its metadata closer than 10 bytes to the page start: the missing bytes are 0.
    EXPECT_EQ(Hex(Chunk(page, 4, 0).data(), 13), Hex(BitSerialChunk(page.data(), 516)));
    EXPECT_EQ(Hex(Chunk(page, 0, 0).data(), 13), Hex(BitSerialChunk(page.data(), 512)));
}

}  // namespace
