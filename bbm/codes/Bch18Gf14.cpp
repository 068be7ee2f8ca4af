/*
 * Encodes two codes over one field, t = 18 and t = 30, with encoders and coefficient tables
 * derived from the same generators at compile time. Ecc_bch_1kIn_Out32Byte works on packed bytes;
 * bch_encoder takes one byte per bit, packs the bits and runs the same kind of division. Both
 * share one bit mapping, so data expanded with data_expand_to_bit gives the same parity bits in
 * the same order.
 */
#include "bbm/codes/Bch18Gf14.h"

#include "bbm/codes/Bch.h"
#include "bbm/codes/SystematicEncoder.h"

namespace {

constexpr codes::BchSpec kCode{0x402B, 18};
constexpr codes::BchSpec kWideCode{0x402B, 30};
static_assert(kCode.Valid() && kWideCode.Valid());
// The literal's 64 digits start with 1, so the top term is x^252, matching the 253 entries of g_1.
static_assert(codes::BchGenerator(kCode) ==
              codes::BinaryPoly::FromHex("1B86700B33D15040EABE7CBE946C122DB5D0F52D3A106833230DD45006C2F2DB"));

template <std::size_t N>
constexpr std::array<u8, N> HighestFirst(const codes::BinaryPoly& g) {
    std::array<u8, N> t{};
    for (u32 i = 0; i < N; ++i) t[i] = g.Coefficient(static_cast<u32>(N - 1 - i)) ? 1 : 0;
    return t;
}

// Bits and the parity leave the register least significant bit first, so the bit arrays
// pack onto it in stream order.
constexpr codes::BitMapping kMapping{codes::BitOrder::LsbFirst, codes::CoefficientOrder::HighestFirst,
                                     codes::BitOrder::LsbFirst};

constinit const codes::SystematicEncoder kEncoder(codes::BchGenerator(kCode), kMapping);
constinit const codes::SystematicEncoder kWideEncoder(codes::BchGenerator(kWideCode), kMapping);

}  // namespace

constinit const std::array<u8, 253> g_1 = HighestFirst<253>(codes::BchGenerator(kCode));
constinit const std::array<u8, 421> g_2 = HighestFirst<421>(codes::BchGenerator(kWideCode));
static_assert(codes::BchGenerator(kWideCode).Degree() == 420);

void Ecc_bch_1kIn_Out32Byte(const u8* data, u8* parity) { kEncoder.Encode(data, kBch18Gf14DataBytes, parity); }

void bch_encoder(char* codeword, const char* dataBits, int selector, int k, int n) {
    const codes::SystematicEncoder& enc = selector == 1 ? kWideEncoder : kEncoder;
    const u32 dataCount = k > 0 ? static_cast<u32>(k) : 0;
    // Leading zero bits leave the remainder alone: they align the message to whole bytes.
    const u32 lead = (8 - dataCount % 8) % 8;
    codes::SystematicEncoder::Register r;
    u8 chunk[64];
    u32 fill = 0;
    // With k = 13, lead is 3: data bit 0 lands in bit 3 of byte 0 and the 16 bits fill two whole
    // bytes, so no partial byte is left for the last Feed.
    for (u32 s = 0; s < lead + dataCount; ++s) {
        const bool one = s >= lead && dataBits[s - lead] != 0;
        if (s % 8 == 0) chunk[fill] = 0;
        if (one) chunk[fill] |= static_cast<u8>(1u << (s % 8));
        if (s % 8 == 7 && ++fill == sizeof chunk) {
            enc.Feed(r, chunk, fill);
            fill = 0;
        }
    }
    enc.Feed(r, chunk, fill);
    u8 parity[codes::BinaryPoly::kMaxDegree / 8];
    enc.Finish(r, parity);

    // If n is below k, the data is cut to n bits and no parity is written, though the division
    // covered all k.
    const u32 total = n > 0 ? static_cast<u32>(n) : 0;
    const u32 copied = dataCount < total ? dataCount : total;
    for (u32 i = 0; i < copied; ++i) codeword[i] = dataBits[i] != 0 ? 1 : 0;
    for (u32 i = 0; copied + i < total; ++i)
        codeword[copied + i] = i < enc.ParityBits() ? static_cast<char>((parity[i / 8] >> (i % 8)) & 1) : 0;
}

void data_expand_to_bit(const u8* bytes, u8* bits, int count) {
    for (int j = 0; j < count; ++j)
        for (int k = 0; k < 8; ++k) bits[8 * j + k] = static_cast<u8>((bytes[j] >> k) & 1);
}

// Just bit 0 of an entry counts: 2 packs as 0, while bch_encoder reads it as 1.
void data_contract_to_byte(const u8* bits, u8* bytes, int count) {
    for (int j = 0; j < count; ++j) {
        u8 v = 0;
        for (int k = 0; k < 8; ++k) v |= static_cast<u8>((bits[8 * j + k] & 1) << k);
        bytes[j] = v;
    }
}
