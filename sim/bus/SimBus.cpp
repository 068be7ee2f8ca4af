/*
 * Finds the device behind a bus address and passes the access on. Map, Unmap and UnmapAll edit the
 * range list, newest first, and end in RangesChanged, which redoes the shadow flags and empties
 * the slots that Find tries before Search.
 */
#include "sim/bus/SimBus.h"

namespace sim {

RamDevice::RamDevice(u32 base, u32 size, u8 fill) : m_base(base), m_mem(size, fill) {}

u32 RamDevice::Read(u32 addr, int width) {
    u32 off = addr - m_base;
    u32 v = 0;
    for (int i = 0; i < width && off + i < m_mem.size(); ++i) v = (v << 8) | m_mem[off + i];
    return v;
}

void RamDevice::Write(u32 addr, int width, u32 value) {
    u32 off = addr - m_base;
    // 0x1234 at width 2 puts 0x34 at off + 1, then 0x12 at off. The shift also runs for a skipped
    // byte, so the others keep their places.
    for (int i = width - 1; i >= 0; --i, value >>= 8)
        if (off + i < m_mem.size()) m_mem[off + i] = static_cast<u8>(value);
}

void SimBus::Map(u32 base, u32 size, BusDevice* dev) {
    m_ranges.insert(m_ranges.begin(), Range{base, size, dev, false});
    RangesChanged();
}

void SimBus::Unmap(BusDevice* dev) {
    for (size_t i = 0; i < m_ranges.size();) {
        if (m_ranges[i].dev == dev)
            m_ranges.erase(m_ranges.begin() + static_cast<long>(i));
        else
            ++i;
    }
    RangesChanged();
}

void SimBus::UnmapAll() {
    m_ranges.clear();
    RangesChanged();
}

void SimBus::RangesChanged() {
    for (size_t i = 0; i < m_ranges.size(); ++i) {
        Range& r = m_ranges[i];
        r.shadowed = false;
        for (size_t j = 0; j < i; ++j) {
            const Range& later = m_ranges[j];
            const u64 r_end = u64(r.base) + r.size, later_end = u64(later.base) + later.size;
            const bool wraps = r_end > (1ull << 32) || later_end > (1ull << 32);
            if (wraps || (later.size != 0 && r.size != 0 && later.base < r_end && r.base < later_end)) r.shadowed = true;
        }
    }
    // A slot may hold a removed or newly shadowed range. Size 0 matches no address, so the next
    // Find goes to Search.
    for (Range& r : m_found) r = Range{0, 0, nullptr, false};
}

BusDevice* SimBus::Search(u32 addr) {
    for (const Range& r : m_ranges) {
        // An address below base wraps to a huge difference, so one comparison tests both ends.
        if (addr - r.base < r.size) {
            // A shadowed range in a slot could answer for an address that belongs to a later map.
            if (!r.shadowed) m_found[Slot(addr)] = r;
            return r.dev;
        }
    }
    return nullptr;
}

u32 SimBus::Peek(u32 addr, int width) {
    BusDevice* dev = Find(addr);
    return dev ? dev->Read(addr, width) : 0;
}

void SimBus::Poke(u32 addr, int width, u32 value) {
    if (BusDevice* dev = Find(addr)) dev->Write(addr, width, value);
}

namespace {
// Constant-initialised: the module reaches it on every register access, with no guard.
constinit SimBus g_bus;
}  // namespace

SimBus& TheBus() { return g_bus; }

}  // namespace sim

regio::Bus& regio::BusGet() { return sim::g_bus; }
