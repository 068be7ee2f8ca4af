// The header sums and the small parity codes: recorded values, and the chunk code and the
// FCB parity against their definitions.
#include "bbm/codes/Checksums.h"

#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <vector>

#include "CodeTestUtil.h"

using codetest::Bytes;
using codetest::Hex;

namespace {

u32 ChecksumI4(const std::vector<u8>& d) { return CalculateChecksumI4(d.data(), static_cast<int>(d.size())); }

TEST(CalculateChecksumI4, RecordedValues) {
    EXPECT_EQ(ChecksumI4({'a', 'b', 'c', 'd'}), 0xFFFF9E9Cu);
    EXPECT_EQ(ChecksumI4({'a', 'b', 'c', 'X'}), 0xFFFF9E9Cu);       // b3 is not summed
    EXPECT_EQ(ChecksumI4({'a', 'b', 'c', 'd', 'e'}), 0xFFFF9E9Cu);  // nor a partial group
    for (u32 n = 0; n < 4; ++n) EXPECT_EQ(ChecksumI4(std::vector<u8>(n, 0x77)), 0xFFFFFFFFu) << n;
    EXPECT_EQ(CalculateChecksumI4(nullptr, -4), 0xFFFFFFFFu);
    // 1FFFFh folds by OR to FFFFh (an end-around addition would give 0000h).
    EXPECT_EQ(ChecksumI4(Bytes("FF 01 FF 00")), 0xFFFF0000u);
    // 4 + FF00FFh = FF0103h folds to 0103h | FFh = 01FFh.
    EXPECT_EQ(ChecksumI4(Bytes("00 00 04 00 00 FF FF 00")), 0xFFFFFE00u);
    EXPECT_EQ(ChecksumI4(Bytes("00 00 01 00 10 00 00 00")), 0xFFFFEFFEu);
}

TEST(ComputeCheckSum_IMX28, InvertedByteSumLittleEndian) {
    const std::vector<u8> buf = Bytes("AA 01 02 03 BB");
    std::vector<u8> out(5, 0x5A);
    ComputeCheckSum_IMX28(buf.data(), out.data(), 1, 3);
    EXPECT_EQ(Hex(out), "F9 FF FF FF 5A");
    std::vector<u8> page(0x20C, 0xFF);
    ComputeCheckSum_IMX28(page.data(), out.data(), 0x10, 0x1FC);  // 508 x FFh = 1FA04h
    EXPECT_EQ(Hex(out), "FB 05 FE FF 5A");
    ComputeCheckSum_IMX28(page.data(), out.data(), 0x10, 0);
    EXPECT_EQ(Hex(out), "FF FF FF FF 5A");
}

u32 Parity(u32 v) { return static_cast<u32>(std::popcount(v) & 1); }

// The chunk code as defined on little-endian words.
u32 ChunkDefinition(const std::vector<u8>& d) {
    u32 col = 0, line = 0;
    for (u32 i = 0; i + 4 <= d.size(); i += 4) {
        col ^= d[i] | d[i + 1] << 8 | d[i + 2] << 16 | static_cast<u32>(d[i + 3]) << 24;
        for (u32 j = 0; j < 4; ++j)
            if (Parity(d[i + j])) line ^= i + j;
    }
    u32 c = col ^ (col >> 16);
    c ^= c >> 8;
    auto bit = [c](int k) { return (c >> k) & 1; };
    const u32 p0 = bit(0) ^ bit(1) ^ bit(5) ^ bit(6) ^ bit(7);
    const u32 p1 = bit(1) ^ bit(3) ^ bit(4) ^ bit(7);
    const u32 p2 = bit(0) ^ bit(1) ^ bit(2) ^ bit(4) ^ bit(6);
    const u32 p3 = bit(0) ^ bit(2) ^ bit(3) ^ bit(5);
    return p0 | p1 << 1 | p2 << 2 | p3 << 3 | line << 4;
}

TEST(mphalnand_ECCCalculate, RecordedValues) {
    std::vector<u8> chunk(528, 0);
    EXPECT_EQ(mphalnand_ECCCalculate(chunk.data(), 528), 0u);
    chunk[5] = 0x01;
    EXPECT_EQ(mphalnand_ECCCalculate(chunk.data(), 528), 0x005Du);
    chunk[5] = 0;
    chunk[527] = 0x01;  // byte index 527 = 20Fh
    EXPECT_EQ(mphalnand_ECCCalculate(chunk.data(), 528), 0x20FDu);
    EXPECT_EQ(mphalnand_ECCCalculate(chunk.data(), 527), 0u);  // the partial last word is left out
}

TEST(mphalnand_ECCCalculate, RandomChunksFollowTheDefinition) {
    std::mt19937 rng(180);
    for (u32 n : {528u, 528u, 64u, 531u}) {
        std::vector<u8> d = codetest::RandomBytes(rng, n);
        const u32 code = mphalnand_ECCCalculate(d.data(), n);
        EXPECT_EQ(code, ChunkDefinition(d)) << n;
        if (n == 528) {
            EXPECT_LT(code, 1u << 14);
        }
    }
}

TEST(FcbHammingParity, EveryByteFollowsTheParityEquations) {
    EXPECT_EQ(FcbHammingParity(0x00), 0x00);
    EXPECT_EQ(FcbHammingParity(0xFF), 0x06);
    EXPECT_EQ(FcbHammingParity(0x01), 0x1C);
    EXPECT_EQ(FcbHammingParity(0x80), 0x0E);
    for (u32 v = 0; v < 256; ++v) {
        auto d = [v](int k) { return (v >> k) & 1; };
        const u32 want = (d(6) ^ d(5) ^ d(3) ^ d(2)) | (d(7) ^ d(5) ^ d(4) ^ d(2) ^ d(1)) << 1 |
                         (d(7) ^ d(6) ^ d(5) ^ d(1) ^ d(0)) << 2 | (d(7) ^ d(4) ^ d(3) ^ d(0)) << 3 |
                         (d(6) ^ d(4) ^ d(3) ^ d(2) ^ d(1) ^ d(0)) << 4;
        EXPECT_EQ(FcbHammingParity(static_cast<u8>(v)), want) << v;
    }
}

}  // namespace
