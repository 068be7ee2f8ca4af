// The two 4-bit-rotated and parity-marked forms of the complemented 512-byte code.
#include <gtest/gtest.h>

#include "bbm/codes/EccGen.h"
#include "tests/bbm_codes/CodeTestUtil.h"
#include "tests/bbm_gbbm2/GbbmTest.h"

namespace {

using codetest::Hex;

// A ULOCKPCH header naming block 1951, FFh to byte 511.
std::vector<u8> Header1951() { return gbbmtest::Filled(512, {{0, "55 4C 4F 43 4B 50 43 48 01 00 9F 07 00 00 00 00 00 00 00 00"}}); }

std::vector<u8> ZerosWithByte1() {
    std::vector<u8> s(512, 0);
    s[1] = 0x01;
    return s;
}

TEST(EccGenSForms, Vectors) {
    struct Case {
        const char* what;
        std::vector<u8> sector;
        const char* plain;      // EccGen_S
        const char* rotated8;   // rotated by 4
        const char* rotated16;  // rotated by 6
        const char* parity;
    };
    std::vector<u8> oneBit(512, 0xFF);
    oneBit[0] = 0xFE;  // 4095 ones: odd
    const Case cases[] = {
        {"header naming 1951", Header1951(), "CC FF CF", "FC FF CC", "FF 3F 33", "CC FF CF F0"},
        // A word-wise reversal of each 4-byte group first would give AA AA 6A.
        {"zeros, byte 1 = 01", ZerosWithByte1(), "A9 AA AA", "AA AA 9A", "AA AA A6", "A9 AA AA A0"},
        {"erased", std::vector<u8>(512, 0xFF), "FF FF FF", "FF FF FF", "FF FF FF", "FF FF FF F0"},
        {"zeros", std::vector<u8>(512, 0x00), "FF FF FF", "FF FF FF", "FF FF FF", "FF FF FF F0"},
        {"erased but bit 0", oneBit, nullptr, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        u8 plain[3], r8[3], r16[3], parity[4];
        EccGen_S(c.sector.data(), plain);
        EccGen_SRotated(c.sector.data(), r8, 8);
        EccGen_SRotated(c.sector.data(), r16, 16);
        EccGen_SParity(c.sector.data(), parity);
        if (c.plain == nullptr) {
            EXPECT_EQ(parity[3], 0xA0);
            EXPECT_EQ(Hex(parity, 3), Hex(plain, 3));
            continue;
        }
        EXPECT_EQ(Hex(plain, 3), c.plain);
        EXPECT_EQ(Hex(r8, 3), c.rotated8);
        EXPECT_EQ(Hex(r16, 3), c.rotated16);
        EXPECT_EQ(Hex(parity, 4), c.parity);
    }
}

}  // namespace
