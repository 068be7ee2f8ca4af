// The table-page codes of the MP BBT and Fendrake NAND schemes: the BCH-12 sector parity
// over GF(2^13) and the 3-byte word Hamming code.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "bbm/codes/AddressParity.h"
#include "bbm/codes/BootRomBch.h"

namespace {

using Bytes = std::vector<u8>;

Bytes Bch12(const Bytes& message) {
    // The fill with 0xAA exposes any of the 20 bytes that Encode fails to write.
    Bytes parity(20, 0xAA);
    BCH12::Encode(message.data(), parity.data());
    return parity;
}

Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Bch12Case {
    const char* what;
    Bytes message;
    Bytes parity;
};

// Each message is a 512-byte sector plus 6 further bytes. The last two cases change one part at a
// time against the first.
const Bch12Case kBch12Cases[] = {
    {"518 x FF", Bytes(518, 0xFF),
     {0x40, 0x3E, 0x2B, 0x9B, 0xA1, 0x82, 0x43, 0xE4, 0x56, 0x51, 0xD5, 0x8A, 0xCE, 0x79, 0x77, 0x4F, 0xC0, 0x0A, 0x5A, 0x60}},
    {"512 x 00, 6 x FF", Concat(Bytes(512, 0x00), Bytes(6, 0xFF)),
     {0x70, 0x4E, 0xEA, 0xC5, 0x6A, 0x41, 0xE4, 0x7A, 0xDA, 0x9C, 0xFD, 0x65, 0x72, 0x19, 0xD2, 0x14, 0x7F, 0xE2, 0x56, 0x80}},
    {"512 x FF, BB BB FF FF FF FF", Concat(Bytes(512, 0xFF), {0xBB, 0xBB, 0xFF, 0xFF, 0xFF, 0xFF}),
     {0x63, 0x76, 0x15, 0xF7, 0x18, 0x4C, 0x59, 0xA6, 0x46, 0xB4, 0xBB, 0xCC, 0x7C, 0xC9, 0xBE, 0xDC, 0x9B, 0xF0, 0xC0, 0xF0}},
};

TEST(Bch12Sector, PartVectorsWhateverWasEncodedBefore) {
    Bytes other(518);
    for (u32 i = 0; i < other.size(); ++i) other[i] = static_cast<u8>(i * 37 + 11);
    for (const Bch12Case& c : kBch12Cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.message.size(), 518u);
        EXPECT_EQ(Bch12(c.message), c.parity);
        // Encoding another message in between shows that no state of one call leaks into the next,
        // although the encoder keeps its registers in shared variables.
        Bch12(other);
        EXPECT_EQ(Bch12(c.message), c.parity);
    }
}

// The bit-serial register and the table engine are one division; byte 19's low nibble is 0.
TEST(Bch12Sector, BitSerialRegisterAgreesAndLowNibbleIsZero) {
    for (u32 seed = 0; seed < 4; ++seed) {
        Bytes m(518);
        // The product is formed before the XOR, and the seed changes both the start and the step,
        // so the four messages differ.
        for (u32 i = 0; i < m.size(); ++i) m[i] = static_cast<u8>((i + seed) * (2 * seed + 131) ^ (i >> 3));
        // The serial register carries its state from byte to byte, so it has to start from zero
        // for each message.
        std::memset(BCH12::synd, 0, sizeof BCH12::synd);
        for (u8 b : m) BCH12::encode_ecc_byte(b);
        // Cells 155 - 8l .. 148 - 8l into byte l, cells 3..0 into byte 19 bits 7..4.
        Bytes serial(20, 0);
        for (int cell = 155; cell >= 0; --cell) {
            // Cell 155 becomes bit 7 of byte 0. Cell 0 has position 155, which is byte 19 with
            // mask 0x80 >> 3 = 0x10, the last of the 12 * 13 = 156 parity bits.
            const int pos = 155 - cell;
            if (BCH12::R_12b[cell]) serial[pos / 8] |= static_cast<u8>(0x80 >> (pos % 8));
        }
        const Bytes parity = Bch12(m);
        EXPECT_EQ(parity, serial) << seed;
        EXPECT_EQ(parity[19] & 0x0F, 0);
        // This comparison comes after both encodings: the register arrays of the two ways must
        // agree cell by cell, not just in the packed bytes.
        EXPECT_EQ(std::memcmp(BCH12::R0_12b, BCH12::R_12b, sizeof BCH12::R_12b), 0);
    }
    EXPECT_EQ(BCH12::ToBit(0x8001, 0), 1);
    EXPECT_EQ(BCH12::ToBit(0x8001, 1), 0);
    EXPECT_EQ(BCH12::ToBit(0x8001, 15), 1);
}

struct HammingCase {
    const char* what;
    Bytes head;  // followed by zero bytes up to 512
    u32 bytes_per_word;
    std::array<u8, 3> ecc;
};

// On 16 bits the first byte of a pair is the high one, so bit 0 of byte 0 counts as bit 8 of word
// 0 and the code changes. "abc" has ten set bits, an even number, so exchanging the halves of each
// word leaves its code the same. All zero and all FF both give 0 because every parity group holds
// an even number of ones.
const HammingCase kHammingCases[] = {
    {"bit 0 of byte 0, 8-bit", {0x01}, 1, {0xFF, 0x00, 0x0F}},
    {"bit 0 of byte 0, 16-bit", {0x01}, 2, {0xF7, 0x08, 0x0F}},
    {"abc, 8-bit", {'a', 'b', 'c'}, 1, {0x0B, 0x0B, 0x00}},
    {"abc, 16-bit", {'a', 'b', 'c'}, 2, {0x0B, 0x0B, 0x00}},
    {"all zero", {}, 1, {0x00, 0x00, 0x00}},
    {"all FF, 16-bit", Bytes(512, 0xFF), 2, {0x00, 0x00, 0x00}},
    // Bit 7 of byte 511: word 255 bit 15 low byte first; word 255 bit 7 high byte first.
    {"bit 7 of byte 511, 8-bit", Concat(Bytes(511, 0), {0x80}), 1, {0x00, 0xFF, 0xF0}},
    {"bit 7 of byte 511, 16-bit", Concat(Bytes(511, 0), {0x80}), 2, {0x08, 0xF7, 0xF0}},
};

TEST(Hamming3ByteWordCode, PartVectors) {
    for (const HammingCase& c : kHammingCases) {
        SCOPED_TRACE(c.what);
        Bytes data = c.head;
        // The code covers a full 512 bytes, so the short heads are padded with zeros, which add
        // nothing to any parity.
        data.resize(512, 0);
        std::array<u8, 3> ecc{0xAA, 0xAA, 0xAA};
        codes::Hamming3ByteWordCode(data.data(), ecc.data(), c.bytes_per_word);
        EXPECT_EQ(ecc, c.ecc);
    }
}

}  // namespace
