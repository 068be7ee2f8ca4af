// The simulated programmer FPGA as far as the platform services see it: plain register
// blocks at the layout's addresses (socket control, socket mode, FPGA mode, version,
// oscillators, ...), the scope pin register, and the controller's memory-controller
// registers. Data windows, compare logic, the engine and the NAND parts attach later.
#pragma once
#include <memory>

#include "sim/bus/SimBus.h"
#include "sim/fpga/SimLayout.h"

namespace sim {

class SimFpga {
public:
    explicit SimFpga(SimBus& bus = TheBus());
    ~SimFpga();
    SimFpga(const SimFpga&) = delete;
    SimFpga& operator=(const SimFpga&) = delete;

    // Register block by HWRegAddrGet index, as the bus sees it.
    u32 Reg(int index) const;
    void SetReg(int index, u32 value);
    u16 SocketCtrl() const { return static_cast<u16>(Reg(6)); }
    void SetSocketCtrl(u16 v) { SetReg(6, v); }
    u16 SocketMode() const { return static_cast<u16>(Reg(5)); }
    void SetVersion(u16 version, u8 revision) { SetReg(12, (static_cast<u32>(revision) << 24) | version); }

    // Memory controller: defaults give board type 1 (FPGA on chip select 3).
    u32 MemCtl(u32 addr) const;
    void SetMemCtl(u32 addr, u32 value);
    void SetBoardType(int type);  // 1, 2, or 0 (neither recognised)

    SimBus& Bus() { return m_bus; }

private:
    SimBus& m_bus;
    std::unique_ptr<RegisterDevice> m_regs;
    std::unique_ptr<RegisterDevice> m_scope;
    std::unique_ptr<RegisterDevice> m_memctl;
};

}  // namespace sim
