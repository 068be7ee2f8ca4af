/*
 * Encodes with one generator through three encoders that differ only in bit and coefficient order.
 * The sector functions pass their data straight through, while the other two first settle which
 * bytes enter and in what order. The running remainder of Ecc_13B_BCH lives in a local register,
 * so calls share no changing state.
 */
#include "bbm/codes/Bch8Gf13.h"

#include "bbm/codes/Bch.h"
#include "bbm/codes/SystematicEncoder.h"

namespace {

using codes::BitOrder;
using codes::CoefficientOrder;

constexpr codes::BchSpec kCode{0x201B, 8};
static_assert(kCode.Valid());
static_assert(codes::BchGenerator(kCode) == codes::BinaryPoly::FromHex("115F914E07B0C138741C5C4FB23"));

constinit const codes::SystematicEncoder kEncoder(codes::BchGenerator(kCode),
                                                 {BitOrder::MsbFirst, CoefficientOrder::HighestFirst, BitOrder::MsbFirst});
constinit const codes::SystematicEncoder kSpareEncoder(codes::BchGenerator(kCode),
                                                      {BitOrder::LsbFirst, CoefficientOrder::LowestFirst, BitOrder::LsbFirst});
constinit const codes::SystematicEncoder kChunkEncoder(codes::BchGenerator(kCode),
                                                      {BitOrder::LsbFirst, CoefficientOrder::HighestFirst, BitOrder::LsbFirst});

constexpr u32 kMetadataBytes = 10;

}  // namespace

void Bch8Gf13Sector(const u8* sector, u8* parity) { kEncoder.Encode(sector, kBch8Gf13DataBytes, parity); }

void Bch8Gf13Parity(const u8* data, u32 length, u8* parity) { kEncoder.Encode(data, length, parity); }

void Ecc_13B_BCH(const u8* data, u8* code, int length) {
    codes::SystematicEncoder::Register r;
    if (length >= 3) {
        const u32 body = static_cast<u32>(length) - 3;
        u8 chunk[64];
        for (u32 at = 0; at < body; at += sizeof chunk) {
            const u32 n = body - at < sizeof chunk ? body - at : sizeof chunk;
            // The chunk size is even, so no pair is split between two chunks; n = 5 gives the
            // order 1, 0, 3, 2, 4.
            for (u32 i = 0; i < n; ++i) chunk[i] = data[at + ((i ^ 1) < n ? i ^ 1 : i)];
            kSpareEncoder.Feed(r, chunk, n);
        }
        // For length 515 the order is data[514], data[513], data[512].
        const u8 tail[3] = {data[body + 2], data[body + 1], data[body]};
        kSpareEncoder.Feed(r, tail, 3);
    }
    kSpareEncoder.Finish(r, code);
}

void BCH_8bits_m13(const u8* page, u32 offset, u8* parity, int flag) {
    u32 from = offset, length = kBch8Gf13DataBytes;
    if (flag == 0) {
        // Leading zero bits leave a zero register unchanged, so bytes before the page are simply
        // left out: offset 4 gives from 0 and length 516.
        const u32 before = offset < kMetadataBytes ? offset : kMetadataBytes;
        from -= before;
        length += before;
    }
    kChunkEncoder.Encode(page + from, length, parity);
}
