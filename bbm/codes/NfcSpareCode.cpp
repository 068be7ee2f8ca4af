#include "bbm/codes/NfcSpareCode.h"

#include "bbm/codes/ReedSolomon.h"

namespace {

constexpr u32 kField = 0x211;

constexpr std::array<u32, 512> PowerTable() {
    std::array<u32, 512> t{};
    codes::GfPowerTable(kField, t.data(), 512);
    return t;
}

constexpr std::array<u32, 512> LogTable() {
    std::array<u32, 512> t{};
    codes::GfLogTable(kField, t.data());
    return t;
}

constexpr codes::RsSpec kSpec{kField, 8, kNfcSpareMessageBytes,
                              {codes::SymbolCut::LsbFirstStream, codes::CoefficientOrder::HighestFirst,
                               codes::BitOrder::LsbFirst, codes::ParityUnit::LsbFirstBytes, true}};
static_assert(kSpec.Valid() && kSpec.MessageSymbols() == 462 && kSpec.ParityBytes() == kNfcSpareParityBytes);

}  // namespace

constinit const std::array<u32, 512> dec2gf = PowerTable();
constinit const std::array<u32, 512> gf2dec = LogTable();

void ImxNfcSpareCode(const u8* message, u8* parity) {
    static const codes::ReedSolomonEncoder encoder(kSpec);
    encoder.Encode(message, parity);
}
