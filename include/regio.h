// Register access: every FPGA register, data window and memory-controller register
// is reached through a typed handle on a 32-bit bus address. Each Read() is one bus
// read of the handle's width, each Write() one bus write.
//
// On the programmer the bus is the controller's memory bus (volatile accesses); here
// the platform supplies a Bus object. The module only declares BusGet(); the
// platform (the host that loads the module) defines it.
#pragma once
#include "types.h"

namespace regio {

class Bus {
public:
    virtual u8 Read8(u32 addr) = 0;
    virtual u16 Read16(u32 addr) = 0;
    virtual u32 Read32(u32 addr) = 0;
    virtual void Write8(u32 addr, u8 value) = 0;
    virtual void Write16(u32 addr, u16 value) = 0;
    virtual void Write32(u32 addr, u32 value) = 0;

protected:
    ~Bus() = default;
};

// The platform's bus. Defined outside the module.
Bus& BusGet();

template <class T> struct BusOps;
template <> struct BusOps<u8> {
    static u8 Read(u32 a) { return BusGet().Read8(a); }
    static void Write(u32 a, u8 v) { BusGet().Write8(a, v); }
};
template <> struct BusOps<u16> {
    static u16 Read(u32 a) { return BusGet().Read16(a); }
    static void Write(u32 a, u16 v) { BusGet().Write16(a, v); }
};
template <> struct BusOps<u32> {
    static u32 Read(u32 a) { return BusGet().Read32(a); }
    static void Write(u32 a, u32 v) { BusGet().Write32(a, v); }
};

template <class T>
class Reg {
public:
    constexpr Reg() : m_addr(0) {}
    constexpr explicit Reg(u32 addr) : m_addr(addr) {}

    T Read() const { return BusOps<T>::Read(m_addr); }
    void Write(T value) const { BusOps<T>::Write(m_addr, value); }
    // Read-modify-write helpers: one read, one write.
    void SetBits(T bits) const { Write(static_cast<T>(Read() | bits)); }
    void ClearBits(T bits) const { Write(static_cast<T>(Read() & ~bits)); }

    constexpr u32 Addr() const { return m_addr; }
    constexpr bool IsNull() const { return m_addr == 0; }
    // The register 'index' elements of this width further on.
    constexpr Reg At(u32 index) const { return Reg(m_addr + index * sizeof(T)); }
    constexpr Reg Offset(u32 bytes) const { return Reg(m_addr + bytes); }

private:
    u32 m_addr;
};

typedef Reg<u8> Reg8;
typedef Reg<u16> Reg16;
typedef Reg<u32> Reg32;

}  // namespace regio
