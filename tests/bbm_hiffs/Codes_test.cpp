// The codes of the HiFFS and EFFS pages and the HiFFS map sector.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bbm/codes/EffsCodes.h"
#include "bbm/codes/Hamming.h"
#include "bbm/filesystem/HiffsMapSector.h"

namespace {

std::vector<u8> Code(const std::vector<u8>& sector, bool wordBus = false) {
    std::vector<u8> out(3, 0x5A);
    codes::MakeECC(sector.data(), out.data(), wordBus);
    return out;
}

std::vector<u8> SectorWith(u32 at, u8 v) {
    std::vector<u8> s(512, 0);
    s[at] = v;
    return s;
}

TEST(HiffsMakeEcc, PartsVectorsOnBothBuses) {
    struct Case {
        std::vector<u8> sector;
        bool word_bus;
        std::vector<u8> code;
    };
    const Case cases[] = {
        {std::vector<u8>(512, 0), false, {0xFF, 0xFF, 0xFF}},
        {SectorWith(0, 0x01), false, {0xAA, 0xAA, 0xAA}},
        // Bit 4 of byte 0: the bit-number bit 2 pair (output bits 2/3) takes its odd bit.
        {SectorWith(0, 0x10), false, {0xAA, 0xAA, 0xA6}},
        // Byte 1 bit 0: index bit 0 (output bits 4/5) odd.
        {SectorWith(1, 0x01), false, {0xAA, 0xAA, 0x9A}},
        // Byte 511 bit 7: every pair odd.
        {SectorWith(511, 0x80), false, {0x55, 0x55, 0x55}},
        {std::vector<u8>(512, 0), true, {0xFF, 0xFF, 0xFF}},
        {SectorWith(0, 0x01), true, {0xAA, 0xAA, 0xAA}},
        // Word 0 bit 4: the pair of output bits 0/1 (bit-number bit 2) odd.
        {SectorWith(0, 0x10), true, {0xAA, 0xAA, 0xA9}},
        // Word 0 bit 8 (its high byte): bit-number bits 0-2 are 0, nothing odd.
        {SectorWith(1, 0x01), true, {0xAA, 0xAA, 0xAA}},
        // Word 1 bit 0: word index bit 0 (output bits 2/3) odd.
        {SectorWith(2, 0x01), true, {0xAA, 0xAA, 0xA6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.code));
        EXPECT_EQ(Code(c.sector, c.word_bus), c.code);
    }
}

// The word form bit by bit: each set bit of word w, bit d flips, in every output pair j, the
// bit chosen by one bit of w or of d.
std::vector<u8> WordCodeBitByBit(const std::vector<u8>& sector) {
    struct Selector {
        bool of_index;
        u32 bit;
    };
    const Selector sel[12] = {{false, 2}, {true, 0}, {true, 1}, {true, 2}, {true, 7}, {true, 8},
                              {false, 0}, {false, 1}, {true, 3}, {true, 4}, {true, 5}, {true, 6}};
    u32 v = 0;
    for (u32 w = 0; w < 256; ++w)
        for (u32 d = 0; d < 16; ++d)
            if ((sector[2 * w + d / 8] >> (d % 8)) & 1)
                for (u32 j = 0; j < 12; ++j) v ^= 1u << (2 * j + (((sel[j].of_index ? w : d) >> sel[j].bit) & 1));
    v = ~v & 0xFFFFFF;
    return {static_cast<u8>(v >> 16), static_cast<u8>(v >> 8), static_cast<u8>(v)};
}

TEST(HiffsMakeEcc, WordFormEqualsItsBitByBitDefinition) {
    u32 seed = 0x1234567;
    for (int n = 0; n < 40; ++n) {
        std::vector<u8> sector(512);
        for (u8& b : sector) {
            seed = seed * 1103515245u + 12345u;
            b = static_cast<u8>(seed >> 16);
        }
        if (n % 4 == 1) std::fill(sector.begin() + 64 * (n % 8), sector.end(), 0xFF);
        ASSERT_EQ(Code(sector, true), WordCodeBitByBit(sector)) << n;
    }
}

TEST(EffsCrc, OfAbcAndOfNothing) {
    const std::string abc = "abc";
    EXPECT_EQ(EffsCrc(reinterpret_cast<const u8*>(abc.data()), 3), 0x03794644u);
    EXPECT_EQ(EffsCrc(nullptr, 0), 1u);
}

TEST(EffsSpareCode, ZerosOneBitAndTwoBits) {
    std::vector<u8> main(2048, 0);
    EXPECT_EQ(EffsSpareCode(main.data(), 2048), 0u);
    main[0] = 0x01;
    EXPECT_EQ(EffsSpareCode(main.data(), 2048), 0x0000FFFFu);
    main[0] = 0x03;  // n 0 and n 1: 0000FFFF ^ 0001FFFE
    EXPECT_EQ(EffsSpareCode(main.data(), 2048), 0x00010001u);
    main[0] = 0;
    main[2047] = 0x80;  // n 16383 = 3FFFh
    EXPECT_EQ(EffsSpareCode(main.data(), 2048), 0x3FFFC000u);
}

TEST(HiffsMapSector, LayoutAndSum) {
    std::vector<u32> entries(42, hiffs::kFree);
    entries[0] = entries[1] = hiffs::kMapBlock;
    std::vector<u8> s(512, 0x77);
    hiffs::WriteMapSector(s.data(), 1, 0, entries.data(), 42);
    EXPECT_EQ(std::vector<u8>(s.begin(), s.begin() + 20),
              (std::vector<u8>{0x0E, 0xC7, 0xB3, 0x5D, 0x01, 0, 0, 0, 0, 0, 0, 0, 0xFC, 0xFF, 0xFF, 0x00, 0xFC, 0xFF,
                               0xFF, 0x00}));
    EXPECT_EQ(std::vector<u8>(s.begin() + 12 + 4 * 41, s.begin() + 12 + 4 * 43),
              (std::vector<u8>{0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(std::vector<u8>(s.begin() + 492, s.begin() + 508), std::vector<u8>(16, 0));
    // 5DB3C70E + 1 + 2 x 00FFFFFC + 40 x 00FFFFFF + 78 x FFFFFFFF, modulo 2^32.
    const u32 sum = 0x5DB3C70Eu + 1u + 2u * 0x00FFFFFCu + 40u * 0x00FFFFFFu + 78u * 0xFFFFFFFFu;
    EXPECT_EQ(sum, 0x87B3C691u);
    EXPECT_EQ(std::vector<u8>(s.begin() + 508, s.end()), (std::vector<u8>{0x91, 0xC6, 0xB3, 0x87}));
    EXPECT_EQ(hiffs::MapSectorSum(s.data()), sum);
}

}  // namespace

#include "support/bbm/RegistryEntries.h"

namespace {

TEST(HiffsRegistry, ListsTheThreeSchemesInTheRegistrysOrder) {
    bbmtest::ExpectRegistryEntries({
        {0xa6, "Skip HCC EFFS", "..\\BBMgr_Skip_HCC_EFFS"},
        {0xd6, "MTK_MTD_MP", "..\\BBMgr_XK_HIFFS"},
        {0xa3, "ADI With HiFFS System", "..\\BBMgr_HiFFS_ADI"},
    });
}

}  // namespace
