#include "bbm/codes/Bch8Gf13.h"

#include "bbm/codes/Bch.h"
#include "bbm/codes/SystematicEncoder.h"

namespace {

constexpr codes::BchSpec kCode{0x201B, 8};
static_assert(kCode.Valid());
static_assert(codes::BchGenerator(kCode) == codes::BinaryPoly::FromHex("115F914E07B0C138741C5C4FB23"));

constinit const codes::SystematicEncoder kEncoder(
    codes::BchGenerator(kCode),
    {codes::BitOrder::MsbFirst, codes::CoefficientOrder::HighestFirst, codes::BitOrder::MsbFirst});

}  // namespace

void Bch8Gf13Sector(const u8* sector, u8* parity) { kEncoder.Encode(sector, kBch8Gf13DataBytes, parity); }
