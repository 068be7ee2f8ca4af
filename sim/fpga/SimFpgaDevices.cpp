/*
 * Implements the storage behind the simulated FPGA's bus: registers that take only their writable
 * bits, block RAM read and written high byte first, and a timer computed from the model clock.
 * Stuck bits leave the store alone and are laid over it on reading, so clearing them brings the
 * written data back. A register write ends in the on_write callback, which finds the new value
 * already stored.
 */
#include "sim/fpga/SimFpgaDevices.h"

#include <algorithm>
#include <cstring>

#include "sim/os/DebugConsole.h"

namespace sim {

void StuckBits::Stick(u32 key, u32 mask, bool high) {
    Forced& f = m_bits[key];
    f.mask |= mask;
    // The level stays inside the mask, as Apply ORs it in whole; for a bit stuck twice the last
    // call wins.
    f.level = high ? (f.level | mask) : (f.level & ~mask);
}

void FpgaRegisterFile::Write(u32 addr, int width, u32 value) {
    u32 m = m_writable[addr - m_base] & WidthMask(width);
    u32& c = m_cells[addr - m_base];
    const u32 old = c;
    c = (c & ~m) | (value & m);
    m_changes += m_watched[addr - m_base];
    if (on_write) on_write(addr, old, c);
}

u32 BlockRam::Read(u32 addr, int width) {
    u32 off = addr - m_base;
    u32 v = 0;
    if (m_stuck.Empty() && off + width <= m_mem.size()) {
        for (int i = 0; i < width; ++i) v = (v << 8) | m_mem[off + i];
        return v;
    }
    for (int i = 0; i < width; ++i) {
        u32 b = off + i < m_mem.size() ? m_mem[off + i] : 0;
        v = (v << 8) | (m_stuck.Apply(addr + i, b) & 0xFF);
    }
    return v;
}

void BlockRam::Write(u32 addr, int width, u32 value) {
    u32 off = addr - m_base;
    if (off + width <= m_mem.size()) {
        u8* p = &m_mem[off];
        for (int i = width - 1; i >= 0; --i, value >>= 8) p[i] = static_cast<u8>(value);
        return;
    }
    for (int i = width - 1; i >= 0; --i, value >>= 8)
        if (off + i < m_mem.size()) m_mem[off + i] = static_cast<u8>(value);
}

void BlockRam::SetBytes(u32 offset, const u8* src, u32 n) {
    const u32 size = static_cast<u32>(m_mem.size());
    u32 at = offset % size;
    // A run past the end goes on at offset 0, as single SetByte calls would.
    while (n > 0) {
        const u32 k = std::min(n, size - at);
        std::memcpy(&m_mem[at], src, k);
        src += k;
        n -= k;
        at = 0;
    }
}

void BlockRam::Stick(u32 addr, u32 mask, bool high) {
    ++m_changes;
    for (u32 i = 0; i < 4; ++i) {
        // Byte 0 is the high one: mask 0x00FF0000 sticks all of addr + 1 only.
        u32 m = (mask >> (24 - 8 * i)) & 0xFF;
        if (m) m_stuck.Stick(addr + i, m, high);
    }
}

u32 TimerDevice::Read(u32, int width) {
    u32 ticks = m_stopped ? m_stopped_at : static_cast<u32>(ModelClock::Get().NowNs() / TICK_NS) & 0xFFFF;
    return ticks & FpgaRegisterFile::WidthMask(width);
}

void TimerDevice::Stop(bool stopped) {
    // Read must come before m_stopped is set, while it still follows the clock; a repeated stop
    // keeps the first value.
    if (stopped && !m_stopped) m_stopped_at = Read(0, 2);
    m_stopped = stopped;
}

}  // namespace sim
