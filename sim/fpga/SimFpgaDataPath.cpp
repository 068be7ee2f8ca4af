#include "sim/fpga/SimFpgaDataPath.h"

#include "fpga_regs.h"
#include "sim/fpga/SimLayout.h"

namespace sim {

namespace {
const u32 NANDCTRL_LEGACY_CLE = 0x10;
const u32 NANDCTRL_LEGACY_ALE = 0x20;
const u32 PINCTRL_STATIC_DATA = 0x40;
const u16 FLOATING_BUS = 0xFFFF;
}  // namespace

SimFpgaDataPath::SimFpgaDataPath(u32 base, FpgaRegisterFile& regs) : FpgaDevice(base, 4 * WINDOW_SIZE), m_regs(regs) {}

u32 SimFpgaDataPath::BlockReg(int index) const { return m_regs.Get(SimLayout::RegAddr(index)); }

u8 SimFpgaDataPath::ActiveDuts() const {
    return static_cast<u8>((BlockReg(fpga::REG_SOCKET_CTRL) & fpga::SKTCTRL_ACTIVE_MASK) >> fpga::SKTCTRL_ACTIVE_SHIFT);
}

bool SimFpgaDataPath::CeLow(int dut) const {
    if (BlockReg(fpga::REG_FPGA_MODE) & fpga::MODE_LEGACY) return (BlockReg(fpga::REG_NAND_CTRL) & (1u << dut)) == 0;
    return m_routed_ce_low;
}

bool SimFpgaDataPath::StaticPins() const { return (BlockReg(fpga::REG_PIN_CTRL_A) & PINCTRL_STATIC_DATA) != 0; }

void SimFpgaDataPath::WriteCycle(u8 duts, u16 value) {
    if (StaticPins()) return;
    u32 ctrl = BlockReg(fpga::REG_NAND_CTRL);
    bool legacy_pins = (BlockReg(fpga::REG_FPGA_MODE) & fpga::MODE_LEGACY_PINS) != 0;
    bool cle = (ctrl & (legacy_pins ? NANDCTRL_LEGACY_CLE : m_cle_bits)) != 0;
    bool ale = (ctrl & (legacy_pins ? NANDCTRL_LEGACY_ALE : m_ale_bits)) != 0;
    if (cle && ale) {
        Fault("write cycle with CLE and ALE both high");
        return;
    }
    u32 select = BlockReg(fpga::REG_DATA_SELECT);
    const Cycle kind = cle ? Cycle::Command : ale ? Cycle::Address : Cycle::Data;
    for (int k = 0; k < DUTS; ++k) {
        if (!(duts & (1u << k)) || !CeLow(k) || m_ports[k] == nullptr) continue;
        Deliver(k, kind, (select & (1u << k)) ? static_cast<u16>(BlockReg(fpga::REG_DUT0_WDATA + k)) : value);
    }
}

void SimFpgaDataPath::Deliver(int dut, Cycle kind, u16 value) {
    switch (kind) {
        case Cycle::Command: m_ports[dut]->CommandCycle(static_cast<u8>(value)); return;
        case Cycle::Address: m_ports[dut]->AddressCycle(static_cast<u8>(value)); return;
        case Cycle::Data: m_ports[dut]->DataIn(value); return;
    }
}

u8 SimFpgaDataPath::Reached() const {
    u8 duts = 0;
    for (int k = 0; k < DUTS; ++k)
        if ((ActiveDuts() & (1u << k)) && CeLow(k) && m_ports[k] != nullptr) duts = static_cast<u8>(duts | (1u << k));
    return duts;
}

void SimFpgaDataPath::EngineWrite(Cycle kind, const u16 values[DUTS]) {
    const u8 duts = Reached();
    for (int k = 0; k < DUTS; ++k)
        if (duts & (1u << k)) Deliver(k, kind, values[k]);
}

void SimFpgaDataPath::EngineRead(u16 words[DUTS]) {
    const u8 duts = Reached();
    for (int k = 0; k < DUTS; ++k) words[k] = (duts & (1u << k)) ? m_ports[k]->DataOut() : FLOATING_BUS;
}

bool SimFpgaDataPath::ProcessorLockedOut() {
    if (!engine_holds_bus || !engine_holds_bus()) return false;
    Fault("processor bus cycle while the engine holds the bus");
    return true;
}

u8 SimFpgaDataPath::ReadCycle(u16 words[DUTS]) {
    u32 ctrl = BlockReg(fpga::REG_NAND_CTRL);
    bool legacy_pins = (BlockReg(fpga::REG_FPGA_MODE) & fpga::MODE_LEGACY_PINS) != 0;
    if (ctrl & (legacy_pins ? (NANDCTRL_LEGACY_CLE | NANDCTRL_LEGACY_ALE) : (m_cle_bits | m_ale_bits)))
        Fault("read cycle with CLE or ALE high");
    bool own = (BlockReg(fpga::REG_FPGA_MODE) & fpga::MODE_PER_DUT_COMPARE) != 0;
    u16 mask = Reg(COMPARE_MASK);
    u8 active = ActiveDuts();
    u8 mismatch = 0;
    for (int k = 0; k < DUTS; ++k) {
        words[k] = FLOATING_BUS;
        if (!(active & (1u << k))) continue;
        if (CeLow(k) && m_ports[k] != nullptr) words[k] = m_ports[k]->DataOut();
        m_regs.Set(SimLayout::RegAddr(fpga::REG_DUT0_RDATA + k), words[k]);
        u16 expected = own ? static_cast<u16>(BlockReg(fpga::REG_DUT0_WDATA + k)) : Reg(COMPARE_DATA);
        if (((words[k] ^ expected) & ~mask & 0xFFFF) != 0) mismatch = static_cast<u8>(mismatch | (1u << k));
    }
    return mismatch;
}

u32 SimFpgaDataPath::Read(u32 addr, int width) {
    Window w = static_cast<Window>((addr - m_base) / WINDOW_SIZE);
    u32 mask = FpgaRegisterFile::WidthMask(width);
    if (w == COMPARE_DATA || w == COMPARE_MASK) return Reg(w) & mask;
    if (ProcessorLockedOut()) return w == GANG ? (1u << DUTS) - 1 : FLOATING_BUS & mask;
    if (StaticPins()) return 0;
    u16 words[DUTS];
    u8 mismatch = ReadCycle(words);
    if (w == GANG) return mismatch;
    int dut = (BlockReg(fpga::REG_SOCKET_CTRL) & fpga::SKTCTRL_READSEL_MASK) >> fpga::SKTCTRL_READSEL_SHIFT;
    return words[dut] & mask;
}

void SimFpgaDataPath::Write(u32 addr, int width, u32 value) {
    Window w = static_cast<Window>((addr - m_base) / WINDOW_SIZE);
    if (w == COMPARE_DATA || w == COMPARE_MASK) {
        u16& r = m_cmp[w - COMPARE_DATA];
        u32 m = FpgaRegisterFile::WidthMask(width) & 0xFFFF;
        r = static_cast<u16>((r & ~m) | (value & m));
        return;
    }
    if (ProcessorLockedOut()) return;
    u8 duts = ActiveDuts();
    if (w == SINGLE) {
        int dut = (BlockReg(fpga::REG_SOCKET_CTRL) & fpga::SKTCTRL_READSEL_MASK) >> fpga::SKTCTRL_READSEL_SHIFT;
        duts = static_cast<u8>(duts & (1u << dut));
    }
    WriteCycle(duts, static_cast<u16>(value));
}

void SimFpgaDataPath::Stick(u32 addr, u32 mask, bool high) {
    Window w = static_cast<Window>((addr - m_base) / WINDOW_SIZE);
    m_stuck.Stick(WindowAddr(w), mask, high);
}

}  // namespace sim
