// The CRC-16 of the block-0 pages: recorded vectors, and random data against the CRC's
// definition computed a bit at a time.
#include "bbm/codes/Crc16.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "CodeTestUtil.h"

using codetest::Bytes;

namespace {

u16 BitwiseCrc(const std::vector<u8>& d) {
    u32 crc = 0x4F4E;
    for (u8 byte : d)
        for (int b = 7; b >= 0; --b) {
            const bool feedback = (((crc >> 15) ^ (byte >> b)) & 1) != 0;
            crc = (crc << 1) & 0xFFFF;
            if (feedback) crc ^= 0x8005;
        }
    return static_cast<u16>(crc);
}

TEST(Crc16_4F4E, RecordedVectors) {
    const std::pair<const char*, u16> cases[] = {
        {"", 0x4F4E},                                // nothing fed: the initial value
        {"BA DD B1 0C 00 00", 0xF734},               // empty bad-block list
        {"BA DD B1 0C 00 02 00 05 01 2C", 0x29E7},   // blocks 5 and 300
    };
    for (auto [hex, crc] : cases) {
        const std::vector<u8> d = Bytes(hex);
        EXPECT_EQ(Crc16_4F4E(d.data(), static_cast<u32>(d.size())), crc) << hex;
    }
}

TEST(Crc16_4F4E, RandomDataFollowTheDefinition) {
    std::mt19937 rng(3);
    for (u32 n : {1u, 2u, 7u, 2020u}) {
        std::vector<u8> d = codetest::RandomBytes(rng, n);
        EXPECT_EQ(Crc16_4F4E(d.data(), n), BitwiseCrc(d)) << n;
    }
}

}  // namespace
