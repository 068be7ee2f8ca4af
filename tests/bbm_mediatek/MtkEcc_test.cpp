// The MediaTek Hamming codes: literal vectors of each generator and the byte parity table.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bbm/codes/MtkEcc.h"
#include "bbm_codes/CodeTestUtil.h"

namespace {

using codetest::Hex;

std::vector<u8> Block(u32 n, u8 fill, const char* head = "") {
    std::vector<u8> b(n, fill);
    std::memcpy(b.data(), head, std::strlen(head));
    return b;
}

std::vector<u8> OneBit(u32 n, u32 byte, int bit) {
    std::vector<u8> b(n, 0);
    b[byte] = static_cast<u8>(1u << bit);
    return b;
}

TEST(MtkEcc, Vectors) {
    struct Case {
        const char* name;
        std::vector<u8> data;
        const char* code;
    };
    const auto ecc512 = [](const std::vector<u8>& d) {
        u8 c[4] = {0x5A, 0x5A, 0x5A, 0x5A};  // cleared by the generator
        GetECCVal(d.data(), c);
        return Hex(c, 4);
    };
    const auto ecc256 = [](const std::vector<u8>& d) {
        u8 c[4] = {0, 0, 0, 0x5A};
        make_ecc_256_ECC2(c, d.data());
        EXPECT_EQ(c[3], 0x5A);
        return Hex(c, 3);
    };
    const auto ecc8 = [](const std::vector<u8>& d) {
        u8 c[3] = {0, 0, 0x5A};
        make_ecc_8_ECC2(c, d.data());
        EXPECT_EQ(c[2], 0x5A);
        return Hex(c, 2);
    };
    struct Gen {
        std::function<std::string(const std::vector<u8>&)> run;
        std::vector<Case> cases;
    };
    const Gen gens[] = {
        {ecc512,
         {{"zeros", Block(512, 0x00), "00 00 00 00"},
          {"FF", Block(512, 0xFF), "00 00 00 00"},
          {"abc", Block(512, 0x00, "abc"), "0B 00 0B 00"},
          {"bit 4 of byte 300", OneBit(512, 300, 4), "9B 06 64 09"}}},
        {ecc256,
         {{"zeros", Block(256, 0x00), "7F F7 FF"}, {"FF", Block(256, 0xFF), "7F F7 FF"}, {"abc", Block(256, 0x00, "abc"), "7F 47 F4"}}},
        {ecc8,
         {{"zeros", Block(8, 0x00), "7F 7F"},
          {"FF", Block(8, 0xFF), "7F 7F"},
          {"abc", Block(8, 0x00, "abc"), "74 74"},
          {"bit 7 of byte 7", OneBit(8, 7, 7), "3F 40"}}},
    };
    for (const Gen& g : gens)
        for (const Case& c : g.cases) EXPECT_EQ(g.run(c.data), c.code) << c.data.size() << " " << c.name;
}

TEST(MtkEcc, XorTableIsTheByteParity) {
    EXPECT_EQ(XORTable[0x00], 0);
    EXPECT_EQ(XORTable[0x01], 1);
    EXPECT_EQ(XORTable[0x03], 0);
    EXPECT_EQ(XORTable[0x07], 1);
    EXPECT_EQ(XORTable[0xFE], 1);
    EXPECT_EQ(XORTable[0xFF], 0);
    u32 odd = 0;
    for (u32 b = 0; b < 256; ++b) odd += XORTable[b];
    EXPECT_EQ(odd, 128u);
}

}  // namespace
