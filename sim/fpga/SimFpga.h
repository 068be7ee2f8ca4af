// The simulated programmer FPGA: the register blocks at the layout's addresses, the
// NAND data path behind the four windows (SimFpgaDataPath.h), the SM engine with its
// registers and block RAMs (SimFpgaEngine.h), the mass-storage controller with the TS page
// RAM, also seen at 0xFA824000 (SimMassStorage.h), the scope pin register, the
// controller's memory-controller registers and its 16-bit timer. DUTs attach as NandPorts.
//
// Modelled time (sim::ModelClock, nanoseconds): every access on the local bus (FPGA, timer)
// takes the FPGA's access time, (wait states + 2) cycles of the 33 MHz local bus
// (30 ns each; 150 ns at the board's 3 wait states). Host delays: DelayAWait (n) is n
// microseconds, DelayBWait (n) is n milliseconds. The engine and the mass-storage controller
// work in that time: while the clock runs through an access or a delay, each of their steps
// happens at its own modelled moment.
#pragma once
#include <algorithm>
#include <memory>

#include "sim/bus/SimBus.h"
#include "sim/fpga/SimFpgaDataPath.h"
#include "sim/fpga/SimFpgaDevices.h"
#include "sim/fpga/SimFpgaEngine.h"
#include "sim/fpga/SimMassStorage.h"
#include "sim/fpga/SimLayout.h"

namespace sim {

class SimHost;

class SimFpga {
public:
    static constexpr u32 LOCAL_BUS_CYCLE_NS = 30;
    static constexpr u64 DELAY_A_UNIT_NS = 1000;
    static constexpr u64 DELAY_B_UNIT_NS = 1000000;

    explicit SimFpga(SimBus& bus = TheBus());
    ~SimFpga();
    SimFpga(const SimFpga&) = delete;
    SimFpga& operator=(const SimFpga&) = delete;

    // Register block by HWRegAddrGet index, as the FPGA's logic sees it.
    u32 Reg(int index) const;
    void SetReg(int index, u32 value);
    u16 SocketCtrl() const { return static_cast<u16>(Reg(6)); }
    void SetSocketCtrl(u16 v) { SetReg(6, v); }
    u16 SocketMode() const { return static_cast<u16>(Reg(5)); }
    void SetVersion(u16 version, u8 revision) { SetReg(12, (static_cast<u32>(revision) << 24) | version); }

    // Engine block registers by offset from D (0x80-0x253).
    u32 EngineReg(u32 offset) const;
    void SetEngineReg(u32 offset, u32 value);
    // Mass-storage registers by address (0xFA800200-0xFA800247).
    u32 MsReg(u32 addr) const;

    // Memory controller: defaults give board type 1 (FPGA on chip select 3).
    u32 MemCtl(u32 addr) const;
    void SetMemCtl(u32 addr, u32 value);
    void SetBoardType(int type);  // 1, 2, or 0 (neither recognised)

    // DUT k's device (null: an empty socket).
    void AttachDut(int dut, NandPort* port) { m_data->Attach(dut, port); }
    void DetachDut(int dut) { m_data->Detach(dut); }
    SimFpgaDataPath& DataPath() { return *m_data; }
    SimFpgaEngine& Engine() { return *m_sm; }
    SimMassStorage& MassStorage() { return *m_ms; }

    // Runs the modelled clock on by ns, the engine and the mass-storage controller with it.
    void Run(u64 ns) {
        ModelClock& clock = ModelClock::Get();
        const u64 end = clock.NowNs() + ns;
        if (end < NextEventNs()) {
            clock.Advance(ns);  // nothing due on the way
            return;
        }
        RunThrough(end);
    }
    // The next piece of work of the engine or the mass-storage controller (IDLE: none).
    u64 NextEventNs() const { return std::min(m_sm->NextEventNs(), m_ms->NextEventNs()); }
    // A stopped timer keeps its value (a fault).
    void StopTimer(bool stopped) { m_timer->Stop(stopped); }

    // The host's routed pins (CE), delays and image stream reach this FPGA and its clock.
    void ConnectHost(SimHost& host, int ce_pin = 8);

    // Damage: the mask bits of the register (block RAM: 32-bit word) at addr read as
    // 'high' from now on. Any FPGA register, window register or block RAM address.
    void InjectStuckBits(u32 addr, u32 mask, bool high);
    void ClearStuckBits();

    // Modelled duration of one FPGA access at the current wait states.
    u64 AccessNs() const {
        if (m_memctl->Changes() != m_access_seen) UpdateAccessNs();
        return m_access_ns;
    }

    SimBus& Bus() { return m_bus; }

private:
    static void OnAccess(void* self, u32 addr);
    void RunThrough(u64 end);
    void UpdateAccessNs() const;
    void OnEngineWrite(u32 addr, u32 old_value, u32 value);

    SimBus& m_bus;
    std::unique_ptr<FpgaRegisterFile> m_regs;
    std::unique_ptr<SimFpgaDataPath> m_data;
    std::unique_ptr<FpgaRegisterFile> m_engine;
    std::unique_ptr<BlockRam> m_bram0;
    std::unique_ptr<BlockRam> m_addr_ram;
    std::unique_ptr<BlockRam> m_bram1;
    std::unique_ptr<BlockRam> m_errb;
    std::unique_ptr<BlockRam> m_ts_bram;
    std::unique_ptr<SimMassStorage> m_ms;
    std::unique_ptr<BlockRamAlias> m_page_ram_view;
    std::unique_ptr<SimFpgaEngine> m_sm;
    std::unique_ptr<RegisterDevice> m_scope;
    std::unique_ptr<RegisterDevice> m_memctl;
    std::unique_ptr<TimerDevice> m_timer;
    std::vector<FpgaDevice*> m_damageable;
    mutable u64 m_access_ns = 0;
    mutable u64 m_access_seen = ~0ull;
};

}  // namespace sim
