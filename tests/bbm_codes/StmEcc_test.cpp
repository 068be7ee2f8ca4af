// The word-wise Hamming code and the half-sector parities of the "AFM" spare layout:
// recorded vectors, and random sectors against the code's bit table computed word by word.
#include "bbm/codes/StmEcc.h"

#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <vector>

#include "CodeTestUtil.h"

using codetest::Hex;

namespace {

std::vector<u8> Code(const std::vector<u8>& d, WordByteOrder order, u32 size = 512) {
    // One byte more than the code has; the fourth must still read A5h after the call.
    std::vector<u8> c(4, 0xA5);
    stm_ecc_gen(d.data(), c.data(), static_cast<ecc_size>(size), order);
    return c;
}

std::vector<u8> Sector(u8 fill, std::vector<std::pair<u32, u8>> patch = {}) {
    std::vector<u8> d(512, fill);
    // Patches are applied after the fill and in order, so a later entry for the same byte wins.
    for (auto [at, v] : patch) d[at] = v;
    return d;
}

TEST(stm_ecc_gen, RecordedVectors) {
    struct Case {
        std::vector<u8> data;
        const char* msb_first;
        const char* lsb_first;
    };
    // Bit 0 of byte 0 read high byte first lies in t0, which sets code bits 1 and 3 (Ah); read low
    // byte first it lies in t3 and sets bits 0 and 2 (5h). In the last row one cleared bit counts
    // like one set bit, because a sector of all ones has a zero code.
    const Case cases[] = {
        {Sector(0x00), "00 00 00", "00 00 00"},
        {Sector(0xFF), "00 00 00", "00 00 00"},
        {Sector(0x00, {{0, 0x01}}), "5A 55 55", "55 55 55"},
        {Sector(0xFF, {{5, 0xFE}}), "69 55 55", "66 55 55"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Hex(Code(c.data, WordByteOrder::MsbFirst)), std::string(c.msb_first) + " A5");
        EXPECT_EQ(Hex(Code(c.data, WordByteOrder::LsbFirst)), std::string(c.lsb_first) + " A5");
    }
}

TEST(stm_ecc_gen, OtherSizesLeaveTheCodeZero) {
    const std::vector<u8> d = Sector(0x00, {{0, 0x01}});
    // The data has a bit set, so these zeros show that no code was computed for such sizes.
    for (u32 size : {0u, 4u, 100u, 511u, 1024u}) EXPECT_EQ(Hex(Code(d, WordByteOrder::MsbFirst, size)), "00 00 00 A5") << size;
}

u32 Parity(u32 v) { return static_cast<u32>(std::popcount(v) & 1); }

// The code's bit table over the words as the order reads them.
u32 Definition(const std::vector<u8>& d, u32 size, WordByteOrder order) {
    const u32 words = size / 4;
    std::vector<u32> w(words);
    for (u32 i = 0; i < words; ++i)
        for (u32 j = 0; j < 4; ++j)
            w[i] |= static_cast<u32>(d[4 * i + j]) << (order == WordByteOrder::MsbFirst ? 24 - 8 * j : 8 * j);
    u32 all = 0;
    for (u32 x : w) all ^= x;
    const u32 t0 = all >> 24, t1 = (all >> 16) & 0xFF, t2 = (all >> 8) & 0xFF, t3 = all & 0xFF;
    const u32 f = t0 ^ t1 ^ t2 ^ t3;
    // Bits 0 to 3 tell the four byte lanes of a word apart, using the XOR of all words.
    u32 v = Parity(t1 ^ t3) | Parity(t0 ^ t2) << 1 | Parity(t2 ^ t3) << 2 | Parity(t0 ^ t1) << 3;
    // One pair per bit of the word index: 128 words use bits 4 to 17, 64 words stop at bit 15 and
    // 32 words at bit 13. The unused bits below 18 stay zero.
    for (u32 k = 0; (1u << k) < words; ++k) {
        u32 clear = 0, set = 0;
        for (u32 i = 0; i < words; ++i) ((i >> k) & 1 ? set : clear) ^= w[i];
        v |= Parity(clear) << (4 + 2 * k) | Parity(set) << (5 + 2 * k);
    }
    // The column parities keep bits 18 to 23 for every size.
    const u32 masks[6] = {0x55, 0xAA, 0x33, 0xCC, 0x0F, 0xF0};
    for (u32 m = 0; m < 6; ++m) v |= Parity(f & masks[m]) << (18 + m);
    return v;
}

TEST(stm_ecc_gen, RandomSectorsFollowTheBitTable) {
    std::mt19937 rng(22);
    for (u32 size : {512u, 256u, 128u}) {
        for (WordByteOrder order : {WordByteOrder::MsbFirst, WordByteOrder::LsbFirst}) {
            std::vector<u8> d = codetest::RandomBytes(rng, size);
            const std::vector<u8> c = Code(d, order, size);
            // The first code byte holds bits 0 to 7 of the table.
            EXPECT_EQ(static_cast<u32>(c[0] | c[1] << 8 | c[2] << 16), Definition(d, size, order)) << size;
        }
    }
}

// Bit 0 is the parity of bytes 0 to 255 and bit 1 that of bytes 256 to 511. In the last case 03h
// has two ones and cancels, while the three ones of 07h leave 2.
TEST(stm_afm_lp1617, ParityOfEachHalf) {
    EXPECT_EQ(stm_afm_lp1617(Sector(0x00, {{300, 0x10}}).data()), 2);
    EXPECT_EQ(stm_afm_lp1617(Sector(0x00, {{0, 0x01}}).data()), 1);
    EXPECT_EQ(stm_afm_lp1617(Sector(0x00, {{255, 0x80}, {256, 0x01}}).data()), 3);
    EXPECT_EQ(stm_afm_lp1617(Sector(0xFF).data()), 0);
    EXPECT_EQ(stm_afm_lp1617(Sector(0x00, {{10, 0x03}, {511, 0x07}}).data()), 2);
}

}  // namespace
