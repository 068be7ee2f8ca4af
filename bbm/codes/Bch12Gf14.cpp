#include "bbm/codes/Bch12Gf14.h"

#include "bbm/codes/Bch.h"
#include "bbm/codes/SystematicEncoder.h"

namespace {

constexpr codes::BchSpec kCode{0x4443, 12};
static_assert(kCode.Valid());

constexpr std::array<int, 169> MakeGenerator() {
    const codes::BinaryPoly g = codes::BchGenerator(kCode);
    std::array<int, 169> t{};
    for (u32 i = 0; i < t.size(); ++i) t[i] = g.Coefficient(i) ? 1 : 0;
    return t;
}

constinit const codes::SystematicEncoder kEncoder(
    codes::BchGenerator(kCode),
    {codes::BitOrder::LsbFirst, codes::CoefficientOrder::HighestFirst, codes::BitOrder::LsbFirst});

}  // namespace

constinit const std::array<int, 169> G14_12 = MakeGenerator();
static_assert(codes::BchGenerator(kCode).Degree() == 168);

void CalBch12Gf14Ecc(const u8* data, const u8* spare, u8* parity) {
    codes::SystematicEncoder::Register r;
    kEncoder.Feed(r, data, kBch12Gf14DataBytes);
    kEncoder.Feed(r, spare, kBch12Gf14SpareBytes);
    kEncoder.Finish(r, parity);
}
