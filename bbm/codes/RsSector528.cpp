#include "bbm/codes/RsSector528.h"

#include <cstring>

#include "bbm/codes/ReedSolomon.h"

namespace {

constexpr codes::RsSpec kSector{0x409, 8, kRsSector528DataBytes + kRsSector528CoveredSpareBytes,
                                {codes::SymbolCut::SwappedBytePairs, codes::CoefficientOrder::HighestFirst,
                                 codes::BitOrder::MsbFirst, codes::ParityUnit::MsbFirstLeWords, false}};
static_assert(kSector.Valid() && kSector.ParityBytes() == kRsSector528ParityBytes);
static_assert(kRsSector528CoveredSpareBytes + kRsSector528ParityBytes == kRsSector528SpareBytes);

const codes::ReedSolomonEncoder& SectorEncoder() {
    static const codes::ReedSolomonEncoder encoder(kSector);
    return encoder;
}

}  // namespace

void RsSector528Ecc(const u8* data, u8* spare) {
    u8 message[kRsSector528DataBytes + kRsSector528CoveredSpareBytes];
    std::memcpy(message, data, kRsSector528DataBytes);
    std::memcpy(message + kRsSector528DataBytes, spare, kRsSector528CoveredSpareBytes);
    SectorEncoder().Encode(message, spare + kRsSector528CoveredSpareBytes);
}
