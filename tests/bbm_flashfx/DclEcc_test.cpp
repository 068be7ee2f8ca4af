// The FlashFX block-map code: inverted column parities in bits 0-5, inverted line parity
// pairs of the byte index from bit 6 on.
#include <gtest/gtest.h>

#include <vector>

#include "bbm/codes/DclEcc.h"

namespace {

TEST(DclEccGenerate, Vectors) {
    struct Case {
        const char* name;
        u8 fill;
        u32 at;
        u8 byte;
        u32 code;
    };
    const Case cases[] = {
        {"Erased", 0xFF, 0, 0xFF, 0xFFFFFFFFu},
        {"Zeros", 0x00, 0, 0x00, 0xFFFFFFFFu},
        {"Bit0OfByte0", 0x00, 0, 0x01, 0xAAAAAAAAu},
        {"Bit7OfByte511", 0x00, 511, 0x80, 0xAA555555u},
    };
    for (const Case& c : cases) {
        std::vector<u8> d(512, c.fill);
        d[c.at] = c.byte;
        EXPECT_EQ(DclEccGenerate(d.data(), 512), c.code) << c.name;
    }
}

// A changed bit changes the code; the count bounds what is read.
TEST(DclEccGenerate, CoversExactlyCountBytes) {
    std::vector<u8> d(513, 0xFF);
    d[512] = 0x00;
    EXPECT_EQ(DclEccGenerate(d.data(), 512), 0xFFFFFFFFu);
    d[100] = 0xFE;
    EXPECT_NE(DclEccGenerate(d.data(), 512), 0xFFFFFFFFu);
}

}  // namespace
