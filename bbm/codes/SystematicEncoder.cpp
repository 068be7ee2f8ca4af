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

template <bool Reflect>
inline u32 In(u8 b) {
    return Reflect ? kReversed[b] : b;
}

// Word I of the register shifted left by By bits, 0 < By <= 64.
template <u32 By, std::size_t I, u32 W>
inline u64 Shifted(const u64 (&r)[W]) {
    u64 v = 0;
    if constexpr (By < 64) v = r[I] << By;
    if constexpr (I + 1 < W) v |= r[I + 1] >> (64 - By);
    return v;
}

// Word K of the sum of the step's table entries.
template <std::size_t K, std::size_t... J>
inline u64 Column(const u64* const* e, std::index_sequence<J...>) {
    return (e[J][K] ^ ...);
}

// The division with the register width and the step fixed. The register's words are
// named one by one (no loops over them), so they stay in machine registers.
template <u32 W, bool Reflect, std::size_t... K, std::size_t... J>
void DivideSteps(const u64* table, u64* state, const u8* data, u32 length, std::index_sequence<K...>,
                 std::index_sequence<J...> step) {
    constexpr u32 N = sizeof...(J);
    u64 r[W] = {state[K]...};
    for (; length >= N; length -= N, data += N) {
        // Byte j of the step meets the register's byte j and lies N - 1 - j bytes before
        // the step's end: table N - 1 - j.
        const u64* const e[N] = {
            table + ((N - 1 - J) * 256 + (((r[0] >> (56 - 8 * J)) & 0xFF) ^ In<Reflect>(data[J]))) * W...};
        ((r[K] = Shifted<8 * N, K>(r) ^ Column<K>(e, step)), ...);
    }
    for (; length > 0; --length, ++data) {
        const u64* const e = table + ((r[0] >> 56) ^ In<Reflect>(*data)) * W;
        ((r[K] = Shifted<8, K>(r) ^ e[K]), ...);
    }
    ((state[K] = r[K]), ...);
}

template <u32 W, bool Reflect>
void Divide(const u64* table, u64* state, const u8* data, u32 length) {
    DivideSteps<W, Reflect>(table, state, data, length, std::make_index_sequence<W>{},
                            std::make_index_sequence<SystematicEncoder::StepBytes(W)>{});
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
