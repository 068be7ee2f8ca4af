#include "bbm/codes/BootAreaCodes.h"

#include <cstring>
#include <string_view>

#include "bbm/codes/AddressParity.h"
#include "bbm/codes/Bch.h"
#include "bbm/codes/Bch4Gf13.h"
#include "bbm/codes/SystematicEncoder.h"

namespace {

constexpr u8 kSectorOrder[] = {4, 5, 6, 7, 8, 9, 10, 11, 0, 1, 2, 3};
constexpr codes::AddressParityCode kSectorCode{512, 9, kSectorOrder, sizeof kSectorOrder};

constexpr u8 kSpareOrder[] = {4, 0, 1, 2, 3};
constexpr codes::AddressParityCode kSpareCode{3, 2, kSpareOrder, sizeof kSpareOrder};

// The generator as a text of coefficients, x^0 first; checked against the BCH construction.
constexpr std::string_view kMx51Generator =
    "110001001101111100100011101000111000001011100001110010000011000011011110000001110010100010011111101010001";

constexpr codes::BinaryPoly FromCoefficientText(std::string_view text) {
    codes::BinaryPoly p;
    for (u32 i = 0; i < text.size(); ++i)
        if (text[i] == '1') p.Flip(i);
    return p;
}

constexpr codes::BchSpec kMx51Spec{0x201B, 8};
static_assert(kMx51Spec.Valid() && kMx51Generator.size() == 105);
static_assert(FromCoefficientText(kMx51Generator) == codes::BchGenerator(kMx51Spec));

constexpr u32 kMx51DataBytes = 524;
constexpr u32 kMx51CodeBytes = 14;

constinit const codes::SystematicEncoder kMx51Encoder(
    FromCoefficientText(kMx51Generator),
    {codes::BitOrder::MsbFirst, codes::CoefficientOrder::HighestFirst, codes::BitOrder::MsbFirst});

}  // namespace

void make_ecc_512byte(const u8* sector, u8* code) { codes::AddressParityEncode(kSectorCode, sector, code); }

void make_ecc_3byte(const u8* spare, u8* code) { codes::AddressParityEncode(kSpareCode, spare, code); }

namespace {

// The i.MX51 controller's form of a BCH code: the data enter as little-endian 16-bit words,
// bit 15 first, every bit inverted; the remainder bits, inverted and padded with 1 bits to
// CodeBytes, are stored as little-endian 16-bit words.
template <u32 DataBytes, u32 CodeBytes, u32 RemainderBytes>
void InvertedWordCode(const u8* data, u8* code, void (*remainder)(const u8* stream, u8* bits)) {
    static_assert(DataBytes % 2 == 0 && CodeBytes % 2 == 0 && RemainderBytes <= CodeBytes);
    // The two bytes of each word exchanged, four words at a time (the same on either byte
    // order), and inverted.
    u8 stream[DataBytes];
    u32 at = 0;
    for (; at + 8 <= DataBytes; at += 8) {
        u64 v;
        std::memcpy(&v, data + at, 8);
        v = ~(((v >> 8) & 0x00FF00FF00FF00FFull) | ((v & 0x00FF00FF00FF00FFull) << 8));
        std::memcpy(stream + at, &v, 8);
    }
    for (; at < DataBytes; at += 2) {
        stream[at] = static_cast<u8>(~data[at + 1]);
        stream[at + 1] = static_cast<u8>(~data[at]);
    }
    u8 bits[CodeBytes];
    remainder(stream, bits);
    for (u32 i = 0; i < CodeBytes; ++i) bits[i] = i < RemainderBytes ? static_cast<u8>(~bits[i]) : 0xFF;
    for (u32 i = 0; i < CodeBytes; i += 2) {
        code[i] = bits[i + 1];
        code[i + 1] = bits[i];
    }
}

}  // namespace

void ECC_Skip_MX51_14BYTE(const u8* data, u8* code) {
    InvertedWordCode<kMx51DataBytes, kMx51CodeBytes, kMx51CodeBytes - 1>(
        data, code, [](const u8* stream, u8* bits) { kMx51Encoder.Encode(stream, kMx51DataBytes, bits); });
}

void ECC_Skip_iMX51_8BYTE(const u8* data, u8* code) {
    InvertedWordCode<520, 8, 7>(data, code, [](const u8* stream, u8* bits) { Bch4Gf13Ecc(bits, stream, 520); });
}
