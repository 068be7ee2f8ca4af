#include "bbm/codes/ReedSolomonCode.h"

#include "LM_Phapi.h"
#include "bbm/codes/ReedSolomon.h"

namespace {

const char* const kFile = "ReedSolomonCode";

constexpr u32 kPolynomials[17] = {0,     0,     0x7,   0xB,    0x13,   0x25,   0x43,   0x89,   0x11D,
                                  0x211, 0x409, 0x805, 0x1053, 0x201B, 0x4443, 0x8003, 0x1100B};

constexpr bool TableIsPrimitive() {
    for (int m = 2; m <= 16; ++m)
        if (codes::FieldDegree(kPolynomials[m]) != m || !codes::IsPrimitive(kPolynomials[m])) return false;
    return true;
}
static_assert(TableIsPrimitive());

constexpr codes::RsSpec kChunk{0x409, 8, ReedSolomonCode::kDataBytes,
                               {codes::SymbolCut::Bytes, codes::CoefficientOrder::LowestFirst, codes::BitOrder::LsbFirst,
                                codes::ParityUnit::LsbFirstBytes, false}};
static_assert(kChunk.Valid() && kChunk.ParityBytes() == ReedSolomonCode::kParityBytes);

// Built once: the power table and the generator serve every code object.
const codes::ReedSolomonEncoder& ChunkEncoder() {
    static const codes::ReedSolomonEncoder encoder(kChunk);
    return encoder;
}

}  // namespace

u32 BinaryGaloisField::PolynomialOf(int degree) { return degree >= 2 && degree <= 16 ? kPolynomials[degree] : 0; }

BinaryGaloisField::BinaryGaloisField(int degree) : m_polynomial(PolynomialOf(degree)), m_size(1u << (m_polynomial ? degree : 1)) {
    if (m_polynomial == 0) ExcErrorMsg(32, __LINE__, kFile, "assert failed: field degree 2 to 16");
    m_power.resize(m_size);
    codes::GfPowerTable(m_polynomial, m_power.data(), m_size);
}

ReedSolomonCode::ReedSolomonCode() : m_field(10) {
    for (u32 i = 0; i <= 2 * m_t; ++i) m_generator[i] = ChunkEncoder().Generator(i);
}

void ReedSolomonCode::Encode(const u8* data, u8* parity) const { ChunkEncoder().Encode(data, parity); }
