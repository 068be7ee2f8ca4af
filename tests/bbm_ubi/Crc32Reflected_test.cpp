// The reflected CRC-32 of the UBI headers.
#include <gtest/gtest.h>

#include <vector>

#include "bbm/codes/Crc32.h"

namespace {

TEST(Crc32Reflected, CheckValues) {
    const std::string s = "123456789";
    const u8* d = reinterpret_cast<const u8*>(s.data());
    EXPECT_EQ(Crc32Reflected(d, 9, 0xFFFFFFFFu, true), 0xCBF43926u);
    EXPECT_EQ(Crc32Reflected(d, 9, 0xFFFFFFFFu, false), 0x340BC6D9u);
    EXPECT_EQ(Crc32Reflected(d, 0, 0xFFFFFFFFu, false), 0xFFFFFFFFu);
    EXPECT_EQ(Crc32Reflected(d, 0, 0x12345678u, false), 0x12345678u);  // the initial value as given
}

// Bytes 0-59 of an erase-counter header with sequence number 0: "UBI#", version 1, erase
// counter 0, VID header at 2048, data at 4096.
TEST(Crc32Reflected, TheSequenceZeroHeader) {
    std::vector<u8> h(60, 0);
    const u8 head[] = {0x55, 0x42, 0x49, 0x23, 0x01};
    std::copy(head, head + 5, h.begin());
    h[18] = 0x08;  // 00 00 08 00 at 16
    h[22] = 0x10;  // 00 00 10 00 at 20
    EXPECT_EQ(Crc32Reflected(h.data(), 60, 0xFFFFFFFFu, false), 0xDCCE7B55u);
}

}  // namespace
