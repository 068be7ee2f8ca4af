// Drives the four simulated devices cycle by cycle as the programmer's FPGA does: every
// cycle reaches the DUTs of the mask, and each bus cycle advances the modelled clock.
#pragma once
#include <array>
#include <initializer_list>
#include <vector>

#include "sim/nand/NandPart.h"
#include "sim/os/DebugConsole.h"

namespace nandtest {

const u64 BUS_CYCLE_NS = 100;
// One status poll of the module: a gang read and a short idle delay (ten turns), and the
// erase poll's longer delay (one hundred turns), at about 100 ns per bus cycle or turn.
const u64 POLL_NS = 1100;
const u64 ERASE_POLL_NS = 10100;

class GangBus {
public:
    explicit GangBus(sim::NandGang& gang, u8 mask = 0xF) : m_gang(gang), m_mask(mask) {}
    void SetMask(u8 mask) { m_mask = mask; }

    void Cmd(u8 c) {
        Each([&](sim::NandPart& d) { d.CommandCycle(c); });
    }
    void Addr(std::initializer_list<u8> bytes) {
        for (u8 b : bytes) Each([&](sim::NandPart& d) { d.AddressCycle(b); });
    }
    // Two column and three row cycles.
    void PageAddr(u32 row, u32 col = 0) {
        Addr({u8(col), u8(col >> 8), u8(row), u8(row >> 8), u8(row >> 16)});
    }
    void RowAddr(u32 row) { Addr({u8(row), u8(row >> 8), u8(row >> 16)}); }
    void Write(const std::vector<u8>& data) {
        for (u8 b : data) Each([&](sim::NandPart& d) { d.DataIn(b); });
    }
    // One read cycle on every DUT of the mask (FFFFh for the others).
    std::array<u16, 4> ReadCycle() {
        std::array<u16, 4> w;
        w.fill(0xFFFF);
        for (int k = 0; k < 4; ++k)
            if (m_mask & (1 << k)) w[k] = m_gang.Dut(k).DataOut();
        sim::ModelClock::Get().Advance(BUS_CYCLE_NS);
        return w;
    }
    std::array<std::vector<u8>, 4> Read(u32 n) {
        std::array<std::vector<u8>, 4> out;
        for (u32 i = 0; i < n; ++i) {
            auto w = ReadCycle();
            for (int k = 0; k < 4; ++k) out[k].push_back(u8(w[k]));
        }
        return out;
    }
    // 70h and up to polls status reads until every DUT shows ready: the polls used, or -1.
    int BusyWait(int polls, u64 poll_ns = POLL_NS) {
        Cmd(0x70);
        for (int i = 1; i <= polls; ++i) {
            auto s = ReadCycle();
            bool ready = true;
            for (int k = 0; k < 4; ++k) ready = ready && (!(m_mask & (1 << k)) || (s[k] & 0x40));
            if (ready) return i;
            sim::ModelClock::Get().Advance(poll_ns - BUS_CYCLE_NS);
        }
        return -1;
    }
    // The page read of the module: 00h, address, 30h, status polls, a bare 00h.
    std::array<std::vector<u8>, 4> ReadPage(u32 row, u32 col, u32 n, int polls = 25) {
        Cmd(0x00);
        PageAddr(row, col);
        Cmd(0x30);
        m_last_polls = BusyWait(polls);
        Cmd(0x00);
        return Read(n);
    }
    int ProgramPage(u32 row, const std::vector<u8>& data, u32 col = 0, int polls = 1000) {
        Cmd(0x80);
        PageAddr(row, col);
        Write(data);
        Cmd(0x10);
        return BusyWait(polls);
    }
    int EraseBlock(u32 block, u32 pages_per_block = 64, int polls = 10000) {
        Cmd(0x60);
        RowAddr(block * pages_per_block);
        Cmd(0xD0);
        return BusyWait(polls, ERASE_POLL_NS);
    }
    void SetFeature(u8 addr, std::array<u8, 4> p) {
        Cmd(0xEF);
        Addr({addr});
        Write({p[0], p[1], p[2], p[3]});
    }
    std::array<u8, 4> Statuses() {
        Cmd(0x70);
        auto s = ReadCycle();
        return {u8(s[0]), u8(s[1]), u8(s[2]), u8(s[3])};
    }
    int LastPolls() const { return m_last_polls; }

private:
    template <class F>
    void Each(F&& f) {
        for (int k = 0; k < 4; ++k)
            if (m_mask & (1 << k)) f(m_gang.Dut(k));
        sim::ModelClock::Get().Advance(BUS_CYCLE_NS);
    }
    sim::NandGang& m_gang;
    u8 m_mask;
    int m_last_polls = 0;
};

inline std::vector<u8> Pattern(u32 n, u32 seed) {
    std::vector<u8> v(n);
    u32 x = seed * 2654435761u + 1;
    for (u32 i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        v[i] = u8(x >> 16);
    }
    return v;
}

}  // namespace nandtest
