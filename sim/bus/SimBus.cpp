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
    for (int i = width - 1; i >= 0; --i, value >>= 8)
        if (off + i < m_mem.size()) m_mem[off + i] = static_cast<u8>(value);
}

SimBus::SimBus() = default;

void SimBus::Map(u32 base, u32 size, BusDevice* dev) {
    m_ranges.insert(m_ranges.begin(), Range{base, size, dev});
    m_last = -1;
}

void SimBus::Unmap(BusDevice* dev) {
    for (size_t i = 0; i < m_ranges.size();) {
        if (m_ranges[i].dev == dev)
            m_ranges.erase(m_ranges.begin() + static_cast<long>(i));
        else
            ++i;
    }
    m_last = -1;
}

void SimBus::UnmapAll() {
    m_ranges.clear();
    m_last = -1;
}

BusDevice* SimBus::Find(u32 addr) {
    if (m_last >= 0) {
        const Range& r = m_ranges[static_cast<size_t>(m_last)];
        if (addr - r.base < r.size) return r.dev;
    }
    for (size_t i = 0; i < m_ranges.size(); ++i) {
        const Range& r = m_ranges[i];
        if (addr - r.base < r.size) {
            m_last = static_cast<int>(i);
            return r.dev;
        }
    }
    return nullptr;
}

u32 SimBus::Access(bool write, int width, u32 addr, u32 value) {
    ++m_count;
    BusDevice* dev = Find(addr);
    u32 result = 0;
    if (dev == nullptr) {
        m_unmapped.push_back(BusAccess{write, width, addr, value});
    } else if (write) {
        dev->Write(addr, width, value);
    } else {
        result = dev->Read(addr, width);
    }
    BusAccess a{write, width, addr, write ? value : result};
    if (m_tracing) m_trace.push_back(a);
    if (m_hook) m_hook(m_hook_ctx, a);
    return result;
}

u32 SimBus::Peek(u32 addr, int width) {
    BusDevice* dev = Find(addr);
    return dev ? dev->Read(addr, width) : 0;
}

void SimBus::Poke(u32 addr, int width, u32 value) {
    if (BusDevice* dev = Find(addr)) dev->Write(addr, width, value);
}

SimBus& TheBus() {
    static SimBus bus;
    return bus;
}

}  // namespace sim

regio::Bus& regio::BusGet() { return sim::TheBus(); }
