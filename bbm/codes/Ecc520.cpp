#include "bbm/codes/Ecc520.h"

#include "bbm/codes/ReedSolomon.h"

namespace {

constexpr codes::RsSpec kSpec{0x409, 6, kEcc520DataBytes,
                              {codes::SymbolCut::ReversedBytesHigh, codes::CoefficientOrder::HighestFirst,
                               codes::BitOrder::LsbFirst, codes::ParityUnit::MsbFirstBytesRightAligned, false},
                              0};
static_assert(kSpec.Valid() && kSpec.ParityBytes() == kEcc520ParityBytes);

// The field tables live here, once, not in the schemes that use the code.
const codes::ReedSolomonEncoder& Encoder() {
    static const codes::ReedSolomonEncoder encoder(kSpec);
    return encoder;
}

}  // namespace

void shm_gen_ecc520(const u8* data, u8* parity) { Encoder().Encode(data, parity); }
