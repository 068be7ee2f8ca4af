#include "sim/fpga/SimFpga.h"

#include "fpga_regs.h"

namespace sim {

SimFpga::SimFpga(SimBus& bus)
    : m_bus(bus),
      m_regs(new RegisterDevice(SimLayout::REG_BASE, SimLayout::REG_COUNT * SimLayout::REG_STRIDE)),
      m_scope(new RegisterDevice(SimLayout::FPGA_BASE, 0x10)),
      m_memctl(new RegisterDevice(memctl::IMMR_BASE, 0x200)) {
    m_bus.Map(m_regs->Base(), m_regs->Size(), m_regs.get());
    m_bus.Map(m_scope->Base(), m_scope->Size(), m_scope.get());
    m_bus.Map(m_memctl->Base(), m_memctl->Size(), m_memctl.get());
    // All four DUTs active, FPGA with an SM engine, board type 1 with 3 wait states.
    SetSocketCtrl(0xF000);
    SetVersion(0xF116, 2);
    SetBoardType(1);
}

SimFpga::~SimFpga() {
    m_bus.Unmap(m_regs.get());
    m_bus.Unmap(m_scope.get());
    m_bus.Unmap(m_memctl.get());
}

u32 SimFpga::Reg(int index) const { return m_regs->Get(SimLayout::RegAddr(index)); }

void SimFpga::SetReg(int index, u32 value) { m_regs->Set(SimLayout::RegAddr(index), value); }

u32 SimFpga::MemCtl(u32 addr) const { return m_memctl->Get(addr); }

void SimFpga::SetMemCtl(u32 addr, u32 value) { m_memctl->Set(addr, value); }

void SimFpga::SetBoardType(int type) {
    const u32 bank = memctl::FPGA_BASE | 0x1;  // valid bit
    SetMemCtl(memctl::BR0, type == 2 ? bank : 0xFE000001);
    SetMemCtl(memctl::OR0, 0xFE000000 | (3u << memctl::OR_WS_SHIFT));
    SetMemCtl(memctl::BR3, type == 1 ? bank : 0xF0000001);
    SetMemCtl(memctl::OR3, 0xFFF80000 | (3u << memctl::OR_WS_SHIFT));
}

}  // namespace sim
