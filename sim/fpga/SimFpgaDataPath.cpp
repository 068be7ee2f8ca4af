/*
 * Turns processor accesses to the windows, and the engine's own cycles, into bus cycles on the DUT
 * ports. Decode condenses the control registers, the CE level and the attached ports into a State,
 * which Decoded() renews after a change and from which ReadCycle and WriteCycle work. Processor
 * data cycles try a NandPart's quick call first and fall back on the general port call when it
 * declines. The compare windows only hold registers and make no bus cycle.
 */
#include "sim/fpga/SimFpgaDataPath.h"

#include <bit>

#include "fpga_regs.h"
#include "sim/fpga/SimFpgaEngine.h"
#include "sim/fpga/SimLayout.h"
#include "sim/nand/NandPart.h"

namespace sim {

namespace {
const u32 NANDCTRL_LEGACY_CLE = 0x10;
const u32 NANDCTRL_LEGACY_ALE = 0x20;
const u32 PINCTRL_STATIC_DATA = 0x40;
const u16 FLOATING_BUS = 0xFFFF;
}  // namespace

SimFpgaDataPath::SimFpgaDataPath(u32 base, FpgaRegisterFile& regs) : FpgaDevice(base, 4 * WINDOW_SIZE), m_regs(regs) {
    // These are the five registers Decode reads. If Decode comes to read another, it has to be
    // added here, since Decoded() relies on the file's change count to notice a write.
    for (int index : {fpga::REG_SOCKET_CTRL, fpga::REG_FPGA_MODE, fpga::REG_NAND_CTRL, fpga::REG_PIN_CTRL_A,
                      fpga::REG_DATA_SELECT})
        m_regs.Watch(SimLayout::RegAddr(index));
    for (int k = 0; k < DUTS; ++k) m_rdata[k] = m_regs.Cell(SimLayout::RegAddr(fpga::REG_DUT0_RDATA + k));
}

void SimFpgaDataPath::Attach(int dut, NandPort* port) {
    m_ports[dut] = port;
    // Null for an empty socket or another kind of port. The State depends on the ports too, and
    // attaching one changes no register, so m_stale has to force the next Decode.
    m_parts[dut] = dynamic_cast<NandPart*>(port);
    m_stale = true;
}

u32 SimFpgaDataPath::BlockReg(int index) const { return m_regs.Get(SimLayout::RegAddr(index)); }

// With socket control 0xF200, active is 0xF and read_dut is 2. In legacy mode a NAND control
// register ending in binary 1110 then selects DUT 0 alone, so reach is 1 if a device is attached
// there.
void SimFpgaDataPath::Decode() {
    State& d = m_state;
    const u32 socket = BlockReg(fpga::REG_SOCKET_CTRL);
    const u32 mode = BlockReg(fpga::REG_FPGA_MODE);
    const u32 ctrl = BlockReg(fpga::REG_NAND_CTRL);
    d.active = static_cast<u8>((socket & fpga::SKTCTRL_ACTIVE_MASK) >> fpga::SKTCTRL_ACTIVE_SHIFT);
    d.read_dut = static_cast<int>((socket & fpga::SKTCTRL_READSEL_MASK) >> fpga::SKTCTRL_READSEL_SHIFT);
    d.reach = 0;
    for (int k = 0; k < DUTS; ++k) {
        // CE: the NAND control register's bit k (low: selected) in legacy mode, else the host's pin.
        const bool ce_low = (mode & fpga::MODE_LEGACY) ? (ctrl & (1u << k)) == 0 : m_routed_ce_low;
        if ((d.active & (1u << k)) && ce_low && m_ports[k] != nullptr) d.reach = static_cast<u8>(d.reach | (1u << k));
    }
    d.all_parts = d.reach == (1u << DUTS) - 1;
    for (int k = 0; k < DUTS; ++k) d.all_parts = d.all_parts && m_parts[k] != nullptr;
    d.static_pins = (BlockReg(fpga::REG_PIN_CTRL_A) & PINCTRL_STATIC_DATA) != 0;
    const bool legacy_pins = (mode & fpga::MODE_LEGACY_PINS) != 0;
    d.cle = (ctrl & (legacy_pins ? NANDCTRL_LEGACY_CLE : m_cle_bits)) != 0;
    d.ale = (ctrl & (legacy_pins ? NANDCTRL_LEGACY_ALE : m_ale_bits)) != 0;
    d.own_compare = (mode & fpga::MODE_PER_DUT_COMPARE) != 0;
    d.select = BlockReg(fpga::REG_DATA_SELECT);
    m_regs_seen = m_regs.Changes();
    m_stale = false;
}

inline u16 SimFpgaDataPath::DataOut(int dut) {
    u16 word;
    if (m_parts[dut] != nullptr && m_parts[dut]->QuickDataOut(&word)) return word;
    return m_ports[dut]->DataOut();
}

// Records a fault as a side effect, so it is called once per processor cycle.
[[gnu::always_inline]] inline bool SimFpgaDataPath::ProcessorLockedOut() {
    if (m_engine == nullptr || !m_engine->HoldsBus()) return false;
    Fault("processor bus cycle while the engine holds the bus");
    return true;
}

[[gnu::always_inline]] inline void SimFpgaDataPath::WriteCycle(const State& d, u8 duts, u16 value) {
    if (d.static_pins) return;
    if (d.cle && d.ale) {
        Fault("write cycle with CLE and ALE both high");
        return;
    }
    const Cycle kind = d.cle ? Cycle::Command : d.ale ? Cycle::Address : Cycle::Data;
    const u32 reached = duts & d.reach, select = d.select;
    if (kind == Cycle::Data && (select & 0xF) == 0) {
        // Page data: the same value to every DUT reached.
        if (reached == (1u << DUTS) - 1 && d.all_parts) {
#pragma GCC unroll 4
            for (int k = 0; k < DUTS; ++k)
                if (!m_parts[k]->QuickDataIn(value)) Deliver(k, kind, value);
            return;
        }
        // r & (r - 1) drops the lowest set bit, so reached 1010 visits DUT 1, then DUT 3.
        for (u32 r = reached; r != 0; r &= r - 1) {
            const int k = std::countr_zero(r);
            NandPart* part = m_parts[k];
            if (part == nullptr || !part->QuickDataIn(value)) Deliver(k, kind, value);
        }
        return;
    }
    for (int k = 0; k < DUTS; ++k) {
        if (!(reached & (1u << k))) continue;
        // Select 0x5 gives DUTs 0 and 2 their own write registers and DUTs 1 and 3 the window's
        // value, for commands and addresses as well as data.
        const u16 v = (select & (1u << k)) ? static_cast<u16>(BlockReg(fpga::REG_DUT0_WDATA + k)) : value;
        NandPart* part = m_parts[k];
        if (kind == Cycle::Data && part != nullptr && part->QuickDataIn(v)) continue;
        Deliver(k, kind, v);
    }
}

// Command and address cycles carry only the low byte: 0x1234 arrives as 0x34. Callers pass only
// reached DUTs, so the port is not null.
void SimFpgaDataPath::Deliver(int dut, Cycle kind, u16 value) {
    switch (kind) {
        case Cycle::Command: m_ports[dut]->CommandCycle(static_cast<u8>(value)); return;
        case Cycle::Address: m_ports[dut]->AddressCycle(static_cast<u8>(value)); return;
        case Cycle::Data: m_ports[dut]->DataIn(value); return;
    }
}

// The engine names the kind of cycle itself, so the decoded strobes and the data-select register
// play no part here.
void SimFpgaDataPath::EngineWrite(Cycle kind, const u16 values[DUTS]) {
    const u8 duts = Reached();
    for (int k = 0; k < DUTS; ++k)
        if (duts & (1u << k)) Deliver(k, kind, values[k]);
}

void SimFpgaDataPath::EngineRead(u16 words[DUTS]) {
    const u8 duts = Reached();
    for (int k = 0; k < DUTS; ++k) words[k] = (duts & (1u << k)) ? DataOut(k) : FLOATING_BUS;
}

[[gnu::always_inline]] inline u8 SimFpgaDataPath::ReadCycle(const State& d, u16 words[DUTS]) {
    if (d.cle || d.ale) Fault("read cycle with CLE or ALE high");
    // Mask 0xFF00 gives care 0x00FF. Mask and compare data are both read through Reg, so their
    // stuck bits affect the result.
    const u32 care = ~static_cast<u32>(Reg(COMPARE_MASK)) & 0xFFFF;
    const u16 common = Reg(COMPARE_DATA);
    const u32 active = d.active, reach = d.reach;
    const bool own = d.own_compare;
    u8 mismatch = 0;
    if (!own && d.all_parts) {
        // All four DUTs driven, each a NandPart, all compared with the compare data.
#pragma GCC unroll 4
        for (int k = 0; k < DUTS; ++k) {
            u16 w;
            if (!m_parts[k]->QuickDataOut(&w)) w = m_ports[k]->DataOut();
            words[k] = w;
            *m_rdata[k] = w;
            mismatch = static_cast<u8>(mismatch | (((w ^ common) & care) != 0 ? 1u << k : 0u));
        }
        return mismatch;
    }
    if (!own && active == reach) {
        // Every active DUT driven, all compared with the compare data.
        words[0] = words[1] = words[2] = words[3] = FLOATING_BUS;
        for (u32 r = reach; r != 0; r &= r - 1) {
            const int k = std::countr_zero(r);
            const u16 w = DataOut(k);
            words[k] = w;
            *m_rdata[k] = w;
            if (((w ^ common) & care) != 0) mismatch = static_cast<u8>(mismatch | (1u << k));
        }
        return mismatch;
    }
    // Handles an active DUT that does not drive the bus, and per-DUT compare values. An active DUT
    // that is not reached latches FFFFh and is still compared, so against 0x00FF with nothing
    // masked it counts as a mismatch. An inactive DUT reports none and keeps its read-data
    // register.
    for (int k = 0; k < DUTS; ++k) {
        u16 w = FLOATING_BUS;
        if (active & (1u << k)) {
            if (reach & (1u << k)) w = DataOut(k);
            m_regs.Set(SimLayout::RegAddr(fpga::REG_DUT0_RDATA + k), w);
            const u16 expected = own ? static_cast<u16>(BlockReg(fpga::REG_DUT0_WDATA + k)) : common;
            if (((w ^ expected) & care) != 0) mismatch = static_cast<u8>(mismatch | (1u << k));
        }
        words[k] = w;
    }
    return mismatch;
}

u32 SimFpgaDataPath::Read(u32 addr, int width) {
    Window w = static_cast<Window>((addr - m_base) / WINDOW_SIZE);
    u32 mask = FpgaRegisterFile::WidthMask(width);
    if (w == COMPARE_DATA || w == COMPARE_MASK) return Reg(w) & mask;
    return ProcessorRead(w, mask);
}

u32 SimFpgaDataPath::ProcessorRead(Window w, u32 mask) {
    // Locked out, the gang window returns 0xF and an 8-bit read of the single window 0xFF.
    if (ProcessorLockedOut()) return w == GANG ? (1u << DUTS) - 1 : FLOATING_BUS & mask;
    const State& d = Decoded();
    if (d.static_pins) return 0;
    u16 words[DUTS];
    u8 mismatch = ReadCycle(d, words);
    if (w == GANG) return mismatch;
    return words[d.read_dut] & mask;
}

void SimFpgaDataPath::Write(u32 addr, int width, u32 value) {
    Window w = static_cast<Window>((addr - m_base) / WINDOW_SIZE);
    if (w == COMPARE_DATA || w == COMPARE_MASK) {
        u16& r = m_cmp[w - COMPARE_DATA];
        u32 m = FpgaRegisterFile::WidthMask(width) & 0xFFFF;
        // Only the bits of the access width change: 0x1234 becomes 0x12AB after an 8-bit write of
        // 0xAB. Stuck bits are left to Reg, so m_cmp holds the value as written.
        r = static_cast<u16>((r & ~m) | (value & m));
        return;
    }
    ProcessorWrite(w, value);
}

void SimFpgaDataPath::ProcessorWrite(Window w, u32 value) {
    if (ProcessorLockedOut()) return;
    const State& d = Decoded();
    u8 duts = d.active;
    // Active 0xF with read_dut 2 leaves 0x4, so only DUT 2 can get the cycle.
    if (w == SINGLE) duts = static_cast<u8>(duts & (1u << d.read_dut));
    WriteCycle(d, duts, static_cast<u16>(value));
}

void SimFpgaDataPath::Stick(u32 addr, u32 mask, bool high) {
    Window w = static_cast<Window>((addr - m_base) / WINDOW_SIZE);
    // Damage is filed under the window's first address because Reg looks it up there, whichever
    // address inside the window was given.
    m_stuck.Stick(WindowAddr(w), mask, high);
}

}  // namespace sim
