#include "bbm/codes/SystematicEncoder.h"

#include <array>
#include <utility>

namespace codes {

namespace {

constexpr std::array<u8, 256> MakeReversed() {
    std::array<u8, 256> t{};
    for (u32 v = 0; v < 256; ++v)
        for (int b = 0; b < 8; ++b)
            if ((v >> b) & 1) t[v] |= static_cast<u8>(0x80 >> b);
    return t;
}
constexpr std::array<u8, 256> kReversed = MakeReversed();

// The division loop with the register width fixed, so it stays in registers.
template <u32 W, bool Reflect>
void Divide(const u64* table, u64* state, const u8* data, u32 length) {
    u64 r[W];
    for (u32 k = 0; k < W; ++k) r[k] = state[k];
    for (u32 i = 0; i < length; ++i) {
        const u8 in = Reflect ? kReversed[data[i]] : data[i];
        const u64* e = table + ((r[0] >> 56) ^ in) * W;
        for (u32 k = 0; k + 1 < W; ++k) r[k] = ((r[k] << 8) | (r[k + 1] >> 56)) ^ e[k];
        r[W - 1] = (r[W - 1] << 8) ^ e[W - 1];
    }
    for (u32 k = 0; k < W; ++k) state[k] = r[k];
}

using DivideFn = void (*)(const u64*, u64*, const u8*, u32);

template <bool Reflect, u32... I>
constexpr std::array<DivideFn, sizeof...(I)> DivideRow(std::integer_sequence<u32, I...>) {
    return {&Divide<I + 1, Reflect>...};
}
constexpr auto kMsbFirst = DivideRow<false>(std::make_integer_sequence<u32, SystematicEncoder::kMaxWords>{});
constexpr auto kLsbFirst = DivideRow<true>(std::make_integer_sequence<u32, SystematicEncoder::kMaxWords>{});

}  // namespace

void SystematicEncoder::Feed(Register& r, const u8* data, u32 length) const {
    const auto& row = m_map.data == BitOrder::LsbFirst ? kLsbFirst : kMsbFirst;
    row[m_words - 1](m_table, r.w, data, length);
}

void SystematicEncoder::Finish(const Register& r, u8* parity) const {
    for (u32 q = 0; q < ParityBytes(); ++q) parity[q] = 0;
    for (u32 s = 0; s < m_degree; ++s) {
        const u32 coeff = m_map.parity == CoefficientOrder::HighestFirst ? m_degree - 1 - s : s;
        const u32 slot = Slot(coeff);
        if ((r.w[slot / 64] >> (63 - slot % 64)) & 1)
            parity[s / 8] |= static_cast<u8>(m_map.parity_bits == BitOrder::MsbFirst ? 0x80 >> (s % 8) : 1 << (s % 8));
    }
}

}  // namespace codes
