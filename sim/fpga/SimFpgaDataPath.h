// The FPGA's processor-driven NAND data path: the single-socket, gang, compare-data and
// compare-mask windows, and the bus cycles they make on the four DUTs.
//
// Which DUTs a cycle reaches: those active in the socket control register (bits 12-15)
// whose CE is low. CE comes from the NAND control register (bit k cleared = DUT k
// selected) in legacy mode (FPGA mode 0x10); otherwise from the host's CE pin, which is
// common to all DUTs. An active DUT whose CE is high does not drive the bus: its reads
// float to FFFFh. An empty socket (no NandPort) reads FFFFh and is always ready.
//
// Writes: the NAND control register's CLE bit makes a command cycle, its ALE bit an
// address cycle, neither a data cycle. With legacy pin routing (FPGA mode 0x100) CLE is
// bit 0x10 and ALE bit 0x20; otherwise the bits that pin set-up routed (SetStrobeBits).
// DUT k takes its value from its write register (block k) when bit k of the data-select
// register is set (0xFFFF: all DUTs), else the value written to the window.
//
// Reads: one read cycle on every active DUT; each DUT's word is latched in its read-data
// register (blocks 13-16). The gang window returns the mismatch bits (bit k = DUT k)
// against the compare data under the compare mask (a set mask bit is not compared); in
// per-DUT compare mode (FPGA mode 0x8) each DUT is compared with its own write register.
// The single window returns the word of the read-select DUT (socket control bits 8-9)
// and its writes reach that DUT only.
//
// While pin control (block 8) has bit 0x40 set the processor holds the data pins itself:
// window accesses make no strobe.
//
// The SM engine (SimFpgaEngine.h) makes its own cycles here, driving CLE and ALE itself
// and giving each DUT its own value, to the DUTs a processor cycle would reach. While the
// engine holds the bus (its switch masks are set) a processor cycle on the single or gang
// window reaches no DUT and is recorded as a fault; reads then float (the gang window
// reports every DUT as mismatching).
#pragma once
#include <string>
#include <vector>

#include "sim/fpga/SimFpgaDevices.h"
#include "sim/nand/NandPort.h"

namespace sim {

class NandPart;
class SimFpgaEngine;

class SimFpgaDataPath : public FpgaDevice {
public:
    static constexpr int DUTS = 4;
    static constexpr u32 WINDOW_SIZE = 0x100;
    enum Window { SINGLE = 0, GANG = 1, COMPARE_DATA = 2, COMPARE_MASK = 3 };

    SimFpgaDataPath(u32 base, FpgaRegisterFile& regs);

    void Attach(int dut, NandPort* port);
    void Detach(int dut) { Attach(dut, nullptr); }
    NandPort* Port(int dut) const { return m_ports[dut]; }
    NandPart* Part(int dut) const { return m_parts[dut]; }  // null unless the port is a NandPart

    // The host's CE pin (routed mode): level 0 selects the DUTs.
    void SetRoutedCeLevel(int level) {
        m_routed_ce_low = level == 0;
        m_stale = true;
    }
    bool RoutedCeLow() const { return m_routed_ce_low; }
    // NAND control bits that act as CLE and ALE without legacy pin routing.
    void SetStrobeBits(u32 cle, u32 ale) {
        m_cle_bits = cle;
        m_ale_bits = ale;
        m_stale = true;
    }

    // ---- the engine's side
    enum class Cycle { Command, Address, Data };
    // DUTs a cycle reaches now (active, CE low, a device attached).
    u8 Reached() { return Decoded().reach; }
    // One write cycle: DUT k takes values[k].
    void EngineWrite(Cycle kind, const u16 values[DUTS]);
    // One read cycle: the words of the reached DUTs, FFFFh for the others.
    void EngineRead(u16 words[DUTS]);
    // The engine whose hold of the bus locks the processor out (null: none).
    void SetEngine(const SimFpgaEngine* engine) { m_engine = engine; }

    u16 CompareData() const { return Reg(COMPARE_DATA); }
    u16 CompareMask() const { return Reg(COMPARE_MASK); }
    // Module faults seen on the bus (both strobes high, a read with a strobe high).
    const std::vector<std::string>& Faults() const { return m_faults; }
    void ClearFaults() { m_faults.clear(); }
    void RecordFault(const std::string& what) { m_faults.push_back(what); }

    u32 Read(u32 addr, int width) override;
    void Write(u32 addr, int width, u32 value) override;
    void Stick(u32 addr, u32 mask, bool high) override;

private:
    // What the registers and settings make of a cycle, kept until one of them changes.
    struct State {
        u8 active = 0;    // socket control bits 12-15
        u8 reach = 0;     // active, CE low, a device attached
        bool all_parts = false;  // every DUT reached, each a NandPart
        int read_dut = 0;  // socket control bits 8-9
        bool static_pins = false;
        bool cle = false, ale = false;  // the NAND control register's strobes
        bool own_compare = false;       // per-DUT compare mode
        u32 select = 0;                 // data-select register
    };
    const State& Decoded() {
        if (m_stale || m_regs.Changes() != m_regs_seen) Decode();
        return m_state;
    }
    void Decode();
    u32 BlockReg(int index) const;
    u16 Reg(Window w) const { return static_cast<u16>(m_stuck.Apply(WindowAddr(w), m_cmp[w - COMPARE_DATA])); }
    u32 WindowAddr(Window w) const { return m_base + static_cast<u32>(w) * WINDOW_SIZE; }
    // The single and gang windows, out of line: the compare windows' accesses stay cheap.
    [[gnu::noinline]] u32 ProcessorRead(Window w, u32 mask);
    [[gnu::noinline]] void ProcessorWrite(Window w, u32 value);
    void WriteCycle(const State& d, u8 duts, u16 value);
    void Deliver(int dut, Cycle kind, u16 value);
    u16 DataOut(int dut);
    u8 ReadCycle(const State& d, u16 words[DUTS]);
    bool ProcessorLockedOut();
    // Out of line: the string's construction would otherwise weigh on every cycle.
    [[gnu::noinline, gnu::cold]] void Fault(const char* what) { m_faults.push_back(what); }

    FpgaRegisterFile& m_regs;
    NandPort* m_ports[DUTS] = {nullptr, nullptr, nullptr, nullptr};
    NandPart* m_parts[DUTS] = {nullptr, nullptr, nullptr, nullptr};  // the ports that are NandParts
    const SimFpgaEngine* m_engine = nullptr;
    u16 m_cmp[2] = {0, 0};
    bool m_routed_ce_low = false;
    u32 m_cle_bits = 0x20020000u;  // CLE on pin 177 or 189 of an accelerated FPGA
    u32 m_ale_bits = 0x50040000u;  // ALE on pin 178, 188 or 190
    std::vector<std::string> m_faults;
    State m_state;
    u32* m_rdata[DUTS];  // the read-data registers
    bool m_stale = true;
    u64 m_regs_seen = 0;
};

}  // namespace sim
