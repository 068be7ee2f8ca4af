// The boot-area codes: recorded vectors, and every random input against the codes'
// definitions (bit-address parities, BCH syndromes).
#include "bbm/codes/BootAreaCodes.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "CodeTestUtil.h"

using codetest::Bytes;
using codetest::Hex;

namespace {

// The inverted parity of the data bits whose address has bit k equal to `set`.
u32 InvertedHalfParity(const std::vector<u8>& d, u32 k, bool set) {
    u32 parity = 0;
    for (u32 a = 0; a < 8 * d.size(); ++a)
        if ((((a >> k) & 1) != 0) == set) parity ^= (d[a / 8] >> (a % 8)) & 1u;
    return parity ^ 1u;
}

// Value bits 2i, 2i + 1 from address bit order[i].
u32 AddressCode(const std::vector<u8>& d, const std::vector<u32>& order) {
    u32 v = 0;
    for (u32 i = 0; i < order.size(); ++i)
        v |= InvertedHalfParity(d, order[i], false) << (2 * i) | InvertedHalfParity(d, order[i], true) << (2 * i + 1);
    return v;
}

const std::vector<u32> kSectorOrder = {4, 5, 6, 7, 8, 9, 10, 11, 0, 1, 2, 3};
const std::vector<u32> kSpareOrder = {4, 0, 1, 2, 3};

std::vector<u8> SectorCode(const std::vector<u8>& d) {
    std::vector<u8> c(3, 0x5A);
    make_ecc_512byte(d.data(), c.data());
    return c;
}

TEST(SectorCode, RecordedVectors) {
    struct Case {
        u8 fill;
        std::vector<std::pair<u32, u8>> patch;
        const char* code;
    };
    const Case cases[] = {
        {0xFF, {}, "FF FF FF"},
        {0x00, {}, "FF FF FF"},
        {0x00, {{0, 0x01}}, "AA AA AA"},
        {0x00, {{0, 0x80}}, "AA AA 95"},   // bit index 7: only the low pairs flip
        {0x00, {{1, 0x01}}, "AA AA 6A"},   // byte index bit 0 sits in value bits 22, 23
        {0x00, {{511, 0x01}}, "55 55 6A"},  // byte 511: every byte-index bit set
        {0xFF, {{0, 0xFE}}, "AA AA AA"},
        {0xFF, {{1, 0xF3}}, "FF FF FC"},   // bits 2 and 3 of byte 1: both halves of bit index bit 0
    };
    for (const Case& c : cases) {
        std::vector<u8> d(512, c.fill);
        for (auto [at, v] : c.patch) d[at] = v;
        EXPECT_EQ(Hex(SectorCode(d)), c.code);
    }
}

TEST(SectorCode, RandomSectorsFollowTheBitAddressDefinition) {
    std::mt19937 rng(11);
    for (int n = 0; n < 20; ++n) {
        std::vector<u8> d = codetest::RandomBytes(rng, 512);
        const std::vector<u8> c = SectorCode(d);
        EXPECT_EQ(c[0] | c[1] << 8 | c[2] << 16, AddressCode(d, kSectorOrder));
        std::vector<u8> w(3);
        make_ecc_256word(d.data(), w.data());
        EXPECT_EQ(w, c);
    }
}

TEST(SpareCode, RecordedVectorsAndDefinition) {
    const std::pair<const char*, const char*> cases[] = {{"FF FF FF", "FF 03"}, {"01 00 00", "AA 02"}, {"00 00 80", "55 02"},
                                                         {"00 00 00", "FF 03"}, {"42 62 74", "AA 01"}, {"31 74 62", "0C 03"}};
    for (auto [in, out] : cases) {
        std::vector<u8> code(2, 0xA5);
        make_ecc_3byte(Bytes(in).data(), code.data());
        EXPECT_EQ(Hex(code), out) << in;
    }
    for (u32 v = 0; v < (1u << 24); v += 0x10101 * 7 + 13) {
        const std::vector<u8> d = {static_cast<u8>(v), static_cast<u8>(v >> 8), static_cast<u8>(v >> 16)};
        std::vector<u8> code(2);
        make_ecc_3byte(d.data(), code.data());
        EXPECT_EQ(code[0] | code[1] << 8, AddressCode(d, kSpareOrder)) << Hex(d);
    }
}

// The table signature's first three bytes, as the value the table pages keep.
TEST(SpareCode, TableSignatures) {
    const std::pair<const char*, u32> cases[] = {{"Bbt", 0x1AA}, {"1tb", 0x30C}};
    for (auto [text, value] : cases) {
        u8 code[2] = {0xA5, 0xA5};
        make_ecc_3byte(reinterpret_cast<const u8*>(text), code);
        EXPECT_EQ(static_cast<u32>(code[0] | code[1] << 8), value) << text;
    }
}

std::vector<u8> Mx51Code(const std::vector<u8>& d) {
    std::vector<u8> c(14, 0x5A);
    ECC_Skip_MX51_14BYTE(d.data(), c.data());
    return c;
}

TEST(Mx51Bch8, RecordedVectors) {
    EXPECT_EQ(Hex(Mx51Code(std::vector<u8>(524, 0x00))), "34 C6 10 DA 92 29 EC 4C 8F FE A0 EC FF 1D");
    EXPECT_EQ(Hex(Mx51Code(std::vector<u8>(524, 0xFF))), "FF FF FF FF FF FF FF FF FF FF FF FF FF FF");
}

// Undoes the controller's stored form: little-endian 16-bit words, every bit inverted; the
// codeword then has data bit 15 of word 0 highest, most significant bits first.
std::vector<u32> Mx51CodewordOnes(const std::vector<u8>& d, const std::vector<u8>& c, u32 deg) {
    auto plain = [](const std::vector<u8>& v, u32 n) {
        std::vector<u8> out(n);
        for (u32 i = 0; i < n; ++i) out[i] = static_cast<u8>(~v[i ^ 1]);
        return out;
    };
    return codetest::CodewordOnes(plain(d, static_cast<u32>(d.size())), plain(c, (deg + 15) / 16 * 2), deg,
                                  codetest::kMsbFirst);
}

// All 16 syndromes of a t = 8 codeword vanish.
TEST(Mx51Bch8, RandomDataGiveCodewordsOfTheBchCode) {
    const codetest::PowerTable gf(0x201B);
    std::mt19937 rng(5);
    for (int n = 0; n < 8; ++n) {
        std::vector<u8> d = codetest::RandomBytes(rng, 524);
        const std::vector<u8> c = Mx51Code(d);
        EXPECT_EQ(c[12], 0xFF);
        for (u32 syndrome : gf.Syndromes(Mx51CodewordOnes(d, c, 104), 16)) EXPECT_EQ(syndrome, 0u);
    }
}

std::vector<u8> Mx51Bch4(const std::vector<u8>& d) {
    std::vector<u8> c(9, 0x5A);
    ECC_Skip_iMX51_8BYTE(d.data(), c.data());
    return c;
}

std::vector<u8> TablePage(const char* signature) {
    std::vector<u8> d(520, 0xFF);
    for (u32 i = 0; i < 4; ++i) d[512 + i] = static_cast<u8>(signature[i]);
    d[516] = 0x01;
    return d;
}

TEST(Mx51Bch4, RecordedVectors) {
    const std::pair<std::vector<u8>, const char*> cases[] = {
        {std::vector<u8>(520, 0x00), "FB 9B 27 E6 89 1E FF CF"},
        {std::vector<u8>(520, 0xFF), "FF FF FF FF FF FF FF FF"},
        {TablePage("1tbB"), "25 50 13 AD 3D 2D FF 4F"},
        {TablePage("Bbt0"), "53 63 F5 8A C1 18 FF 8F"},
    };
    for (const auto& [d, code] : cases) EXPECT_EQ(Hex(Mx51Bch4(d)), std::string(code) + " 5A");
}

// The same form of the t = 4 code over x^13 + x^4 + x^3 + x + 1: 8 syndromes vanish; the
// twelve bits after the parity are 1.
TEST(Mx51Bch4, RandomDataGiveCodewordsOfTheBchCode) {
    const codetest::PowerTable gf(0x201B);
    std::mt19937 rng(143);
    for (int n = 0; n < 8; ++n) {
        std::vector<u8> d = codetest::RandomBytes(rng, 520);
        const std::vector<u8> c = Mx51Bch4(d);
        EXPECT_EQ(c[6], 0xFF);
        EXPECT_EQ(c[7] & 0x0F, 0x0F);
        EXPECT_EQ(gf.Syndromes(Mx51CodewordOnes(d, c, 52), 8), std::vector<u32>(8, 0)) << n;
    }
}

}  // namespace
