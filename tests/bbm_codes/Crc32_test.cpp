// The CRC-32s on the 04C11DB7h table: the table, the block-head CRC's recorded values, and
// the table-page CRC against CRC-32/BZIP2 computed a bit at a time.
#include "bbm/codes/Crc32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "CodeTestUtil.h"

namespace {

TEST(Crc32Table, MostSignificantBitFirst) {
    EXPECT_EQ(codes::kCrc32Table[0], 0u);
    EXPECT_EQ(codes::kCrc32Table[1], 0x04C11DB7u);
    EXPECT_EQ(codes::kCrc32Table[2], 0x09823B6Eu);
    EXPECT_EQ(codes::kCrc32Table[128], 0x690CE0EEu);
    EXPECT_EQ(codes::kCrc32Table[255], 0xB1F740B4u);
    u32 table[256];
    crc32_init(table);
    EXPECT_EQ(0, std::memcmp(table, codes::kCrc32Table.data(), sizeof table));
}

// CRC-32/BZIP2: initial FFFFFFFFh, bits most significant first, final XOR FFFFFFFFh.
u32 Bzip2(const u8* d, u32 n) {
    u32 crc = 0xFFFFFFFF;
    for (u32 i = 0; i < n; ++i)
        for (int b = 7; b >= 0; --b) {
            const bool feedback = ((crc >> 31) ^ ((d[i] >> b) & 1)) != 0;
            crc <<= 1;
            if (feedback) crc ^= 0x04C11DB7;
        }
    return ~crc;
}

u32 BigEndian(const u8* p) { return static_cast<u32>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

TEST(calc_crc, RecordedVectors) {
    const u8 check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9', 0, 0, 0, 0};
    EXPECT_EQ(calc_crc(check, 13), 0xFC891918u);  // the CRC-32/BZIP2 check value
    const u8 erased[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9', 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(calc_crc(erased, 13), 0x0376E6E7u);  // CRC-32/MPEG-2 of the bytes before the FFh
    const u8 tail[] = {0x12, 0x34, 0x56, 0x78};
    EXPECT_EQ(calc_crc(tail, 4), 0x12345678u);  // nothing divided: the last four bytes as they are
    EXPECT_EQ(calc_crc(tail, 2), 0x12340000u);  // short input: no byte read past the end
    EXPECT_EQ(calc_crc(tail, 0), 0u);
}

// Not a plain CRC of its input: the last four bytes are XOR-ed onto the CRC of the others.
TEST(calc_crc, EqualsTheBzip2RelationOnRandomPages) {
    std::mt19937 rng(182);
    for (u32 n : {2048u, 2048u, 512u, 5u, 4u}) {
        std::vector<u8> d = codetest::RandomBytes(rng, n);
        EXPECT_EQ(calc_crc(d.data(), static_cast<int>(n)), Bzip2(d.data(), n - 4) ^ BigEndian(d.data() + n - 4)) << n;
    }
}

TEST(BlockHeadCrc, RecordedHeads) {
    std::vector<u8> head(131072, 0);
    EXPECT_EQ(BlockHeadCrc(head.data(), 32767), 0xEF433FF2u);
    head[0] = 0x01;  // SwVersion 1, no block offsets
    EXPECT_EQ(BlockHeadCrc(head.data(), 32767), 0x6EC7E792u);
    head[131068] = 0x55;  // the CRC's own slot is not covered
    EXPECT_EQ(BlockHeadCrc(head.data(), 32767), 0x6EC7E792u);
    // Values are little-endian: the same 1 as the top byte is another head.
    head[0] = 0x00;
    head[3] = 0x01;
    EXPECT_NE(BlockHeadCrc(head.data(), 32767), 0x6EC7E792u);
    EXPECT_EQ(BlockHeadCrc(head.data(), 1), 0x01000000u);  // one value: NOT NOT u0
}

}  // namespace
