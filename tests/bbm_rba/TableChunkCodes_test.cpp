// The block-0 list code with its CRC byte, and the 256-byte chunk code of the two-block tables.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "bbm/codes/TableChunkCodes.h"
#include "tests/bbm_codes/CodeTestUtil.h"

using codetest::Hex;

namespace {

std::string Code512(const std::vector<u8>& d, u8& crc) {
    u32 code = 0xFFFFFFFFu;
    GenerateECCandCRC_512(d.data(), &code, &crc);
    const u8 b[4] = {static_cast<u8>(code), static_cast<u8>(code >> 8), static_cast<u8>(code >> 16),
                     static_cast<u8>(code >> 24)};
    return Hex(b, 4);
}

std::string Chunk(const std::vector<u8>& d) {
    u16 odd = 0xFFFF, even = 0xFFFF;
    ChunkParity256(d.data(), &odd, &even);
    const u8 b[4] = {static_cast<u8>(odd), static_cast<u8>(odd >> 8), static_cast<u8>(even), static_cast<u8>(even >> 8)};
    return Hex(b, 4);
}

TEST(TableChunkCodes, Code512AndCrcByte) {
    struct Case {
        const char* what;
        std::vector<u8> data;
        const char* code;  // little-endian, as stored
        u8 crc;
    };
    std::vector<u8> abc(512, 0);
    std::memcpy(abc.data(), "abc", 3);
    std::vector<u8> last(512, 0);
    last[511] = 0x80;  // address 4095: every O parity set
    const Case cases[] = {
        {"zeros", std::vector<u8>(512, 0), "00 00 00 00", 0x68},
        {"abc", abc, "0B 00 0B 00", 0x01},
        {"top bit of byte 511", last, "FF 0F 00 00", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        u8 crc = 0;
        EXPECT_EQ(Code512(c.data, crc), c.code);
        if (c.crc != 0) {
            EXPECT_EQ(crc, c.crc);
        }
    }
}

TEST(TableChunkCodes, CrcIsTheReflected1021WithInitialFFFF) {
    // The check value of these parameters, and the table's entry 1: from FFFFh, FFh leaves
    // 00FFh, and FEh then indexes entry 1 with nothing shifted in.
    EXPECT_EQ(Crc16_Mcrf4xx(reinterpret_cast<const u8*>("123456789"), 9), 0x6F91);
    const u8 ff_fe[2] = {0xFF, 0xFE};
    EXPECT_EQ(Crc16_Mcrf4xx(ff_fe, 1), 0x00FF);
    EXPECT_EQ(Crc16_Mcrf4xx(ff_fe, 2), 0x1189);
}

TEST(TableChunkCodes, Chunk256) {
    std::vector<u8> one(256, 0);
    one[0] = 0x01;
    std::vector<u8> top(256, 0);
    top[255] = 0x80;
    std::vector<u8> ff(256, 0xFF);
    EXPECT_EQ(Chunk(std::vector<u8>(256, 0)), "00 00 00 00");
    EXPECT_EQ(Chunk(one), "00 00 FF 07");
    EXPECT_EQ(Chunk(top), "FF 07 00 00");
    EXPECT_EQ(Chunk(ff), "00 00 00 00");  // 1024 bits on each side of every address bit
}

}  // namespace
