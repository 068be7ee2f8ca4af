// NANDHardwareAPI: page data to all selected DUTs through the gang window, compares in
// the FPGA, bit-error counting per DUT, and single cycles with a value per DUT.
#include <bit>
#include <cstring>

#include "hardware/NANDHardwareAPI.h"

namespace {

const u16 DATA_SELECT_PER_DUT = 0xFFFF;

// The buffer as 32-bit memory reads when it allows them: n a multiple of 4 (at least 4)
// and the buffer 4-aligned. Each read is split into its bus words in memory order, so
// the bus sees the same sequence as word by word (on the big-endian controller that is
// the most significant part first).
template <class T, class F>
void ForEachWord(const T* data, u32 n, F&& f) {
    constexpr u32 per_read = 4 / sizeof(T);
    const bool aligned = n >= 4 && n % 4 == 0 && reinterpret_cast<std::uintptr_t>(data) % 4 == 0;
    if (!aligned) {
        for (u32 i = 0; i < n; ++i) f(data[i]);
        return;
    }
    for (u32 i = 0; i < n; i += per_read) {
        u32 w;
        std::memcpy(&w, data + i, 4);
        for (u32 k = 0; k < per_read; ++k) {
            u32 shift = std::endian::native == std::endian::big ? 8 * sizeof(T) * (per_read - 1 - k) : 8 * sizeof(T) * k;
            f(static_cast<T>(w >> shift));
        }
    }
}

}  // namespace

template <class T>
void NANDHardwareAPI::WriteBuff(const T* data, u32 n) {
    ForEachWord(data, n, [this](T v) { m_gang_data_p.Write(v); });
}

template <class T>
u16 NANDHardwareAPI::CompareBuff(const T* expected, u32 n) {
    u16 mismatch = 0;
    ForEachWord(expected, n, [this, &mismatch](T v) {
        m_compare_data_p.Write(v);
        mismatch = static_cast<u16>(mismatch | m_gang_data_p.Read());
    });
    return mismatch;
}

template <class T>
u16 NANDHardwareAPI::CountBitErrors(const T* expected, u32 n, int limit, u32* record) {
    const u32 word_mask = sizeof(T) == 1 ? 0xFF : 0xFFFF;
    u32 count[DUTS] = {0, 0, 0, 0};
    auto over = [limit](u32 c) { return static_cast<s64>(c) > limit; };
    for (u32 i = 0; i < n; ++i) {
        m_compare_data_p.Write(expected[i]);
        u16 m = m_gang_data_p.Read();
        for (int k = 0; k < DUTS; ++k) {
            if (!(m & (1u << k)) || over(count[k])) continue;
            u32 diff = (static_cast<u32>(expected[i]) ^ m_DUT_RDATA_p[k].Read()) & word_mask;
            count[k] += static_cast<u32>(std::popcount(diff));
            if (over(count[k]) && record != nullptr) record[k] = i | (count[k] << 24);
        }
    }
    u16 result = 0;
    for (int k = 0; k < DUTS; ++k)
        if (over(count[k])) result = static_cast<u16>(result | (1u << k));
    return result;
}

void NANDHardwareAPI::DataWriteBuff8(const u8* data, u32 n) { WriteBuff(data, n); }
void NANDHardwareAPI::DataWriteBuff16(const u16* data, u32 n) { WriteBuff(data, n); }
u16 NANDHardwareAPI::DataCompareBuff8(const u8* expected, u32 n) { return CompareBuff(expected, n); }
u16 NANDHardwareAPI::DataCompareBuff16(const u16* expected, u32 n) { return CompareBuff(expected, n); }

u16 NANDHardwareAPI::DataCompareBuff8(const u8* expected, u32 n, int limit, u32* record) {
    return CountBitErrors(expected, n, limit, record);
}

u16 NANDHardwareAPI::DataCompareBuff16(const u16* expected, u32 n, int limit, u32* record) {
    return CountBitErrors(expected, n, limit, record);
}

void NANDHardwareAPI::AddrWriteSet(u16 dut0, u16 dut1, u16 dut2, u16 dut3) {
    const u16 values[DUTS] = {dut0, dut1, dut2, dut3};
    for (int k = 0; k < DUTS; ++k) m_DUT_WDATA_p[k].Write(values[k]);
    u16 saved = m_DUT_DATA_SEL_p.Read();
    m_DUT_DATA_SEL_p.Write(DATA_SELECT_PER_DUT);
    SetALE(true);
    m_gang_data_p.Write(0);
    SetALE(false);
    m_DUT_DATA_SEL_p.Write(saved);
    for (int k = 0; k < DUTS; ++k) m_DUT_WDATA_p[k].Write(0);
}

void NANDHardwareAPI::SetCLE(bool on) {
    if (on)
        m_NAND_CTRL_p.SetBits(m_cle_bit);
    else
        m_NAND_CTRL_p.ClearBits(m_cle_bit);
}

void NANDHardwareAPI::SetALE(bool on) {
    if (on)
        m_NAND_CTRL_p.SetBits(m_ale_bit);
    else
        m_NAND_CTRL_p.ClearBits(m_ale_bit);
}
