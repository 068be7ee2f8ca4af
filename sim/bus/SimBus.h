// The simulated controller bus behind the register-access layer: address ranges mapped
// to devices, an optional access trace, and a record of accesses to unmapped addresses.
#pragma once
#include <string>
#include <vector>

#include "regio.h"
#include "types.h"

namespace sim {

class BusDevice {
public:
    virtual ~BusDevice() = default;
    // width in bytes: 1, 2 or 4; addr is the full bus address.
    virtual u32 Read(u32 addr, int width) = 0;
    virtual void Write(u32 addr, int width, u32 value) = 0;
};

// Plain memory, stored big-endian as the controller sees it.
class RamDevice : public BusDevice {
public:
    RamDevice(u32 base, u32 size, u8 fill = 0);
    u32 Read(u32 addr, int width) override;
    void Write(u32 addr, int width, u32 value) override;
    u32 Base() const { return m_base; }
    u32 Size() const { return static_cast<u32>(m_mem.size()); }
    u8* Data() { return m_mem.data(); }

private:
    u32 m_base;
    std::vector<u8> m_mem;
};

// Registers: each bus address is one register of up to 32 bits; an access of any width
// at that address reads or writes its low bits (a 16-bit register read as 16 bits).
class RegisterDevice : public BusDevice {
public:
    RegisterDevice(u32 base, u32 size) : m_base(base), m_cells(size, 0) {}
    u32 Read(u32 addr, int width) override { return m_cells[addr - m_base] & Mask(width); }
    void Write(u32 addr, int width, u32 value) override {
        u32& c = m_cells[addr - m_base];
        c = (c & ~Mask(width)) | (value & Mask(width));
        ++m_changes;
    }
    u32 Get(u32 addr) const { return m_cells[addr - m_base]; }
    void Set(u32 addr, u32 value) {
        m_cells[addr - m_base] = value;
        ++m_changes;
    }
    u32 Base() const { return m_base; }
    u32 Size() const { return static_cast<u32>(m_cells.size()); }
    // Goes up with every write or Set: what is derived from the registers is kept until then.
    u64 Changes() const { return m_changes; }

private:
    static u32 Mask(int width) { return width >= 4 ? 0xFFFFFFFFu : ((1u << (8 * width)) - 1); }
    u32 m_base;
    std::vector<u32> m_cells;
    u64 m_changes = 0;
};

struct BusAccess {
    bool write;
    int width;
    u32 addr;
    u32 value;
    bool operator==(const BusAccess& o) const {
        return write == o.write && width == o.width && addr == o.addr && value == o.value;
    }
};

class SimBus : public regio::Bus {
public:
    constexpr SimBus() = default;
    // Maps [base, base + size) to dev (not owned). Later maps take precedence.
    void Map(u32 base, u32 size, BusDevice* dev);
    void Unmap(BusDevice* dev);
    void UnmapAll();

    u8 Read8(u32 addr) override { return static_cast<u8>(Access(false, 1, addr, 0)); }
    u16 Read16(u32 addr) override { return static_cast<u16>(Access(false, 2, addr, 0)); }
    u32 Read32(u32 addr) override { return Access(false, 4, addr, 0); }
    void Write8(u32 addr, u8 v) override { Access(true, 1, addr, v); }
    void Write16(u32 addr, u16 v) override { Access(true, 2, addr, v); }
    void Write32(u32 addr, u32 v) override { Access(true, 4, addr, v); }

    // The platform's own side-channel to a device (the host firmware setting a register):
    // not traced, not counted, no hook; 0 from an unmapped address.
    u32 Peek(u32 addr, int width);
    void Poke(u32 addr, int width, u32 value);

    // Trace of accesses while enabled.
    void TraceStart() { m_trace.clear(); m_tracing = true; }
    std::vector<BusAccess> TraceStop() { m_tracing = false; return std::move(m_trace); }
    const std::vector<BusAccess>& Trace() const { return m_trace; }
    u64 AccessCount() const { return m_count; }

    // Accesses to addresses no device answers for.
    const std::vector<BusAccess>& Unmapped() const { return m_unmapped; }
    void ClearUnmapped() { m_unmapped.clear(); }

    // Called for every access, for a modelled clock (nullptr: none).
    void SetAccessHook(void (*hook)(void* ctx, u32 addr), void* ctx) {
        m_hook = hook;
        m_hook_ctx = ctx;
    }

private:
    struct Range {
        u32 base;
        u32 size;
        BusDevice* dev;
        bool shadowed;  // part of it answered by a later map
    };
    [[gnu::always_inline]] u32 Access(bool write, int width, u32 addr, u32 value) {
        ++m_count;
        BusDevice* dev = Find(addr);
        u32 result = 0;
        // A write is traced before it reaches the device (no device touches the bus): only
        // the address is still needed after the device's call.
        if (write && m_tracing) NoteTraced(BusAccess{true, width, addr, value});
        if (dev == nullptr) {
            NoteUnmapped(BusAccess{write, width, addr, value});
        } else if (write) {
            dev->Write(addr, width, value);
        } else {
            result = dev->Read(addr, width);
        }
        if (!write && m_tracing) NoteTraced(BusAccess{false, width, addr, result});
        if (m_hook) m_hook(m_hook_ctx, addr);
        return result;
    }
    // Out of line: the vectors' growth would otherwise weigh on every access.
    [[gnu::noinline, gnu::cold]] void NoteUnmapped(const BusAccess& a) { m_unmapped.push_back(a); }
    [[gnu::noinline]] void NoteTraced(const BusAccess& a) { m_trace.push_back(a); }
    // A range found for an address is kept in a slot picked by the address's 256-byte
    // granule; only ranges no later map overlaps are kept, so a hit gives the answer the
    // full search gives.
    static constexpr u32 SLOTS = 256;
    static u32 Slot(u32 addr) { return ((addr >> 8) ^ (addr >> 16)) & (SLOTS - 1); }
    BusDevice* Find(u32 addr) {
        const Range& r = m_found[Slot(addr)];
        if (addr - r.base < r.size) return r.dev;
        return Search(addr);
    }
    BusDevice* Search(u32 addr);
    void RangesChanged();

    std::vector<Range> m_ranges;
    Range m_found[SLOTS] = {};
    bool m_tracing = false;
    std::vector<BusAccess> m_trace;
    std::vector<BusAccess> m_unmapped;
    u64 m_count = 0;
    void (*m_hook)(void*, u32) = nullptr;
    void* m_hook_ctx = nullptr;
};

// The process's bus: what regio::BusGet() answers.
SimBus& TheBus();

}  // namespace sim
