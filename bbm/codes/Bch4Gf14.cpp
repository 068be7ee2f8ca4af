/*
 * Computes the parity with one encoder built at compile time: the parameterised function checks
 * its arguments, encodes into a local buffer and copies out the bytes asked for, and the short
 * form calls it with the fixed sizes.
 */
#include "bbm/codes/Bch4Gf14.h"

#include "LM_Phapi.h"
#include "bbm/codes/Bch.h"
#include "bbm/codes/SystematicEncoder.h"

namespace {

const char* const kFile = "Bch4Gf14";

constexpr codes::BchSpec kCode{0x5803, 4};
static_assert(kCode.Valid());
static_assert(codes::BchGenerator(kCode) == codes::BinaryPoly::FromHex("1B98B3A06375B75"));

constinit const codes::SystematicEncoder kEncoder(
    codes::BchGenerator(kCode), {codes::BitOrder::MsbFirst, codes::CoefficientOrder::HighestFirst, codes::BitOrder::MsbFirst});

// The sizes agree: 4224 - 4168 = 56 = 14 x 4 parity bits, and 4168 / 8 = 521 message bytes.
constexpr int kM = 14, kN = 4224, kK = 4168, kT = 4;

}  // namespace

constinit const std::array<int, 57> G14_4 = codes::BchGeneratorCoefficients<57>(kCode);

void nand_calculate_ecc_BRCM_bch(const u8* data, u8* ecc, int m, int n, int k, int t, int dataLen, int eccLen) {
    if (m != kM || n != kN || k != kK || t != kT || dataLen < 0 || dataLen > static_cast<int>(kBch4Gf14MessageBytes) || eccLen < 0)
        ExcErrorMsg(32, __LINE__, kFile, "assert failed: BCH-4 over GF(2^14) with up to 521 message bytes");
    // A local buffer, since ecc may hold fewer bytes than the whole parity: eccLen 4 copies just
    // the first four.
    u8 parity[kBch4Gf14ParityBytes];
    kEncoder.Encode(data, static_cast<u32>(dataLen), parity);
    for (int i = 0; i < eccLen; ++i) ecc[i] = i < static_cast<int>(kBch4Gf14ParityBytes) ? parity[i] : 0;
}

void nand_calculate_ecc_BRCM(const u8* data, u8* ecc) {
    nand_calculate_ecc_BRCM_bch(data, ecc, kM, kN, kK, kT, kBch4Gf14MessageBytes, kBch4Gf14ParityBytes);
}
