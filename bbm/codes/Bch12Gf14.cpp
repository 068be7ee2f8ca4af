/*
 * Divides data and spare as one message in one register, so the two buffers may lie apart but must
 * be fed in this order; the table and the encoder come from the same generator.
 */
#include "bbm/codes/Bch12Gf14.h"

#include "bbm/codes/Bch.h"
#include "bbm/codes/SystematicEncoder.h"

namespace {

constexpr codes::BchSpec kCode{0x4443, 12};
static_assert(kCode.Valid());

constinit const codes::SystematicEncoder kEncoder(
    codes::BchGenerator(kCode),
    {codes::BitOrder::LsbFirst, codes::CoefficientOrder::HighestFirst, codes::BitOrder::LsbFirst});

}  // namespace

constinit const std::array<int, 169> G14_12 = codes::BchGeneratorCoefficients<169>(kCode);
static_assert(codes::BchGenerator(kCode).Degree() == 168);

void CalBch12Gf14Ecc(const u8* data, const u8* spare, u8* parity) {
    codes::SystematicEncoder::Register r;
    kEncoder.Feed(r, data, kBch12Gf14DataBytes);
    kEncoder.Feed(r, spare, kBch12Gf14SpareBytes);
    kEncoder.Finish(r, parity);
}
