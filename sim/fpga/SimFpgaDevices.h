// Building blocks of the simulated FPGA: storage whose bits can be stuck (a damaged
// register or block RAM, for the self tests), a register file with implemented and
// read-only bits, block RAM, and the controller's free-running 16-bit timer.
#pragma once
#include <functional>
#include <map>
#include <vector>

#include "sim/bus/SimBus.h"
#include "types.h"

namespace sim {

// Bits that no longer follow what is written: each key (a register or a byte address)
// may have bits forced to 0 or 1 whenever the storage is read.
class StuckBits {
public:
    void Stick(u32 key, u32 mask, bool high);
    void Clear() { m_bits.clear(); }
    bool Empty() const { return m_bits.empty(); }
    u32 Apply(u32 key, u32 value) const {
        if (m_bits.empty()) return value;
        auto it = m_bits.find(key);
        return it == m_bits.end() ? value : ((value & ~it->second.mask) | it->second.level);
    }

private:
    struct Forced {
        u32 mask;
        u32 level;
    };
    std::map<u32, Forced> m_bits;
};

// A device of the FPGA's address space whose storage can be damaged.
class FpgaDevice : public BusDevice {
public:
    FpgaDevice(u32 base, u32 size) : m_base(base), m_size(size) {}
    u32 Base() const { return m_base; }
    u32 Size() const { return m_size; }
    bool Holds(u32 addr) const { return addr - m_base < m_size; }
    // From now on the mask bits of the register at addr read as 'high'.
    virtual void Stick(u32 addr, u32 mask, bool high) {
        m_stuck.Stick(addr, mask, high);
        ++m_changes;
    }
    void Unstick() {
        m_stuck.Clear();
        ++m_changes;
    }
    // Goes up whenever what the FPGA's logic reads of a watched register may have changed
    // (see FpgaRegisterFile::Watch), and with every change of stuck bits: state decoded
    // from the registers is kept until it moves.
    u64 Changes() const { return m_changes; }

protected:
    u32 m_base;
    u32 m_size;
    StuckBits m_stuck;
    u64 m_changes = 0;
};

// Registers: each bus address is one register of up to 32 bits; an access of any width
// reads or writes its low bits. Only the implemented (writable) bits take a bus write;
// the simulation itself sets any bit with Set.
class FpgaRegisterFile : public FpgaDevice {
public:
    FpgaRegisterFile(u32 base, u32 size)
        : FpgaDevice(base, size), m_cells(size, 0), m_writable(size, 0xFFFFFFFFu), m_watched(size, 0) {}
    u32 Read(u32 addr, int width) override { return Get(addr) & WidthMask(width); }
    void Write(u32 addr, int width, u32 value) override;

    // The register as the FPGA's logic sees it (stuck bits applied).
    u32 Get(u32 addr) const { return m_stuck.Apply(addr, m_cells[addr - m_base]); }
    void Set(u32 addr, u32 value) {
        m_cells[addr - m_base] = value;
        m_changes += m_watched[addr - m_base];
    }
    u32 Raw(u32 addr) const { return m_cells[addr - m_base]; }  // as stored, no stuck bits
    void SetWritable(u32 addr, u32 mask) { m_writable[addr - m_base] = mask; }
    // Every write or Set of the register moves Changes().
    void Watch(u32 addr) { m_watched[addr - m_base] = 1; }
    // The storage of a register no one watches, for a device that sets it on every cycle.
    u32* Cell(u32 addr) { return &m_cells[addr - m_base]; }
    // Called after every bus write with the register's value before and after it.
    std::function<void(u32 addr, u32 old_value, u32 value)> on_write;

    static u32 WidthMask(int width) { return width >= 4 ? 0xFFFFFFFFu : ((1u << (8 * width)) - 1); }

private:
    std::vector<u32> m_cells;
    std::vector<u32> m_writable;
    std::vector<u8> m_watched;
};

// Block RAM, big-endian as the controller sees it. A stuck mask names a 32-bit word.
class BlockRam : public FpgaDevice {
public:
    BlockRam(u32 base, u32 size) : FpgaDevice(base, size), m_mem(size, 0) {}
    u32 Read(u32 addr, int width) override;
    void Write(u32 addr, int width, u32 value) override;
    void Stick(u32 addr, u32 mask, bool high) override;
    // The FPGA's own port: byte at offset (stuck bits applied), and its store.
    u8 Byte(u32 offset) const { return static_cast<u8>(m_stuck.Apply(m_base + offset, m_mem[offset % m_mem.size()])); }
    void SetByte(u32 offset, u8 v) { m_mem[offset % m_mem.size()] = v; }
    // SetByte of n bytes at offset, offset + 1, ...
    void SetBytes(u32 offset, const u8* src, u32 n);
    // The store itself, for runs of bytes when no bits are stuck (Clean).
    const u8* Bytes() const { return m_mem.data(); }
    bool Clean() const { return m_stuck.Empty(); }

private:
    std::vector<u8> m_mem;
};

// A second address range onto a block RAM.
class BlockRamAlias : public BusDevice {
public:
    BlockRamAlias(u32 base, BlockRam& ram) : m_base(base), m_ram(ram) {}
    u32 Base() const { return m_base; }
    u32 Size() const { return m_ram.Size(); }
    u32 Read(u32 addr, int width) override { return m_ram.Read(m_ram.Base() + (addr - m_base), width); }
    void Write(u32 addr, int width, u32 value) override { m_ram.Write(m_ram.Base() + (addr - m_base), width, value); }

private:
    u32 m_base;
    BlockRam& m_ram;
};

// The controller's 16-bit timer: one tick per modelled microsecond. A stopped timer (a
// fault) keeps its value.
class TimerDevice : public BusDevice {
public:
    static constexpr u32 TICK_NS = 1000;
    u32 Read(u32 addr, int width) override;
    void Write(u32, int, u32) override {}
    void Stop(bool stopped);

private:
    bool m_stopped = false;
    u32 m_stopped_at = 0;
};

}  // namespace sim
