/*
 * Builds the simulated FPGA from its devices, maps them on the bus and drives the modelled clock.
 * The bus hook charges an access in the FPGA's address region its duration through Run, and the
 * host's delays go there too. When engine or mass-storage work is due on the way, RunThrough steps
 * the clock from event to event. OnEngineWrite hands control and load-address writes to the part
 * that acts on them.
 */
#include "sim/fpga/SimFpga.h"

#include <algorithm>

#include "fpga_regs.h"
#include "sim/host/SimHost.h"
#include "sim/os/DebugConsole.h"

namespace sim {

namespace {
const u32 ENGINE_REGS = fpga::ENG_CTRL;
const u32 ENGINE_REGS_SIZE = fpga::ENG_MS_LOAD_ADDR + 4 - fpga::ENG_CTRL;
const u32 LOAD_ADDR_KEPT = ~7u;  // the load-address register drops the low 3 bits

// Implemented bits of the register blocks the module tests or relies on.
struct BlockWidth {
    int index;
    u32 writable;
};
const BlockWidth kBlockWidths[] = {
    {fpga::REG_DUT0_WDATA, 0xFFFF}, {fpga::REG_DUT1_WDATA, 0xFFFF}, {fpga::REG_DUT2_WDATA, 0xFFFF},
    {fpga::REG_DUT3_WDATA, 0xFFFF}, {fpga::REG_SOCKET_MODE, 0xFFFF}, {fpga::REG_SOCKET_CTRL, 0xFFFF},
    {fpga::REG_DATA_SELECT, 0xFFFF}, {fpga::REG_PIN_CTRL_B, 0xFF},   {fpga::REG_IDENTITY, 0},
    {fpga::REG_DUT0_RDATA, 0},       {fpga::REG_DUT1_RDATA, 0},       {fpga::REG_DUT2_RDATA, 0},
    {fpga::REG_DUT3_RDATA, 0},       {fpga::REG_FPGA_MODE, 0xFFFF},
};
}  // namespace

// Members are built in the order the header declares them, so a device must be declared after
// those it refers to: m_data after m_regs, m_ms and m_page_ram_view after m_ts_bram. The engine
// refers to several of them and is made in the body.
SimFpga::SimFpga(SimBus& bus)
    : m_bus(bus),
      m_regs(new FpgaRegisterFile(SimLayout::REG_BASE, SimLayout::REG_COUNT * SimLayout::REG_STRIDE)),
      m_data(new SimFpgaDataPath(SimLayout::SINGLE_WINDOW, *m_regs)),
      m_engine(new FpgaRegisterFile(SimLayout::ENGINE_BASE + ENGINE_REGS, ENGINE_REGS_SIZE)),
      m_bram0(new BlockRam(SimLayout::ENGINE_BASE + fpga::ENG_BRAM0, 0x2000)),
      m_addr_ram(new BlockRam(SimLayout::ENGINE_BASE + fpga::ENG_ADDR_RAM, 0x40)),
      m_bram1(new BlockRam(SimLayout::ENGINE_BASE + fpga::ENG_BRAM1, 0x2000)),
      m_errb(new BlockRam(SimLayout::ENGINE_BASE + fpga::ENG_BITERR_RECORDS, 0x400)),
      m_ts_bram(new BlockRam(SimLayout::ENGINE_BASE + fpga::ENG_BRAM0_TS, fpga::TS_PAGE_RAM_SIZE)),
      m_ms(new SimMassStorage(SimLayout::MS_REG_BASE, SimLayout::MS_REG_SIZE, *m_ts_bram)),
      m_page_ram_view(new BlockRamAlias(fpga::TS_PAGE_RAM, *m_ts_bram)),
      m_scope(new RegisterDevice(SimLayout::FPGA_BASE, 0x10)),
      m_memctl(new RegisterDevice(memctl::IMMR_BASE, 0x200)),
      m_timer(new TimerDevice) {
    static_assert(SimLayout::COMPARE_MASK + SimFpgaDataPath::WINDOW_SIZE ==
                      SimLayout::SINGLE_WINDOW + 4 * SimFpgaDataPath::WINDOW_SIZE,
                  "the four windows are one device");
    for (const BlockWidth& b : kBlockWidths) m_regs->SetWritable(SimLayout::RegAddr(b.index), b.writable);
    m_sm.reset(new SimFpgaEngine(*m_engine, *m_regs, *m_data,
                                 SimFpgaEngine::Memories{*m_bram0, *m_bram1, *m_addr_ram, *m_errb, *m_ts_bram}, *m_ms));
    m_engine->on_write = [this](u32 addr, u32 old_value, u32 value) { OnEngineWrite(addr, old_value, value); };
    m_data->SetEngine(m_sm.get());
    m_damageable = {m_regs.get(), m_data.get(), m_engine.get(), m_bram0.get(), m_addr_ram.get(),
                    m_bram1.get(), m_errb.get(), m_ts_bram.get(), m_ms.get()};
    for (FpgaDevice* d : m_damageable) m_bus.Map(d->Base(), d->Size(), d);
    m_bus.Map(m_scope->Base(), m_scope->Size(), m_scope.get());
    m_bus.Map(m_memctl->Base(), m_memctl->Size(), m_memctl.get());
    m_bus.Map(fpga::TIMER16, 4, m_timer.get());
    m_bus.Map(m_page_ram_view->Base(), m_page_ram_view->Size(), m_page_ram_view.get());
    m_bus.SetAccessHook(&SimFpga::OnAccess, this);
    // All four DUTs active, FPGA with an SM engine, board type 1 with 3 wait states.
    SetSocketCtrl(0xF000);
    // Register 12 becomes 0x0200F116: the revision in the top byte, the version in the low half.
    SetVersion(0xF116, 2);
    SetBoardType(1);
}

SimFpga::~SimFpga() {
    // The bus can outlive this object and does not own the devices. The hook and the mappings must
    // go before the members are freed, or a later access would reach freed memory.
    m_bus.SetAccessHook(nullptr, nullptr);
    for (FpgaDevice* d : m_damageable) m_bus.Unmap(d);
    m_bus.Unmap(m_scope.get());
    m_bus.Unmap(m_memctl.get());
    m_bus.Unmap(m_timer.get());
    m_bus.Unmap(m_page_ram_view.get());
}

u32 SimFpga::Reg(int index) const { return m_regs->Get(SimLayout::RegAddr(index)); }

void SimFpga::SetReg(int index, u32 value) { m_regs->Set(SimLayout::RegAddr(index), value); }

u32 SimFpga::EngineReg(u32 offset) const { return m_engine->Get(SimLayout::ENGINE_BASE + offset); }

void SimFpga::SetEngineReg(u32 offset, u32 value) { m_engine->Set(SimLayout::ENGINE_BASE + offset, value); }

u32 SimFpga::MsReg(u32 addr) const { return m_ms->Get(addr); }

u32 SimFpga::MemCtl(u32 addr) const { return m_memctl->Get(addr); }

void SimFpga::SetMemCtl(u32 addr, u32 value) { m_memctl->Set(addr, value); }

// Puts the FPGA's base in BR3 for type 1, in BR0 for type 2 and in neither for another value. Both
// option registers get 3 wait states, so the access time is the same whichever one UpdateAccessNs
// picks.
void SimFpga::SetBoardType(int type) {
    const u32 bank = memctl::FPGA_BASE | 0x1;  // valid bit
    SetMemCtl(memctl::BR0, type == 2 ? bank : 0xFE000001);
    SetMemCtl(memctl::OR0, 0xFE000000 | (3u << memctl::OR_WS_SHIFT));
    SetMemCtl(memctl::BR3, type == 1 ? bank : 0xF0000001);
    SetMemCtl(memctl::OR3, 0xFFF80000 | (3u << memctl::OR_WS_SHIFT));
}

// The callbacks keep raw pointers to this object and its parts, so the host may call them only
// while this object lives.
void SimFpga::ConnectHost(SimHost& host, int ce_pin) {
    SimFpgaDataPath* data = m_data.get();
    host.on_pin_set = [data, ce_pin](int pin, int level) {
        if (pin == ce_pin) data->SetRoutedCeLevel(level);
    };
    host.on_delay_a = [this](u32 n) { Run(n * DELAY_A_UNIT_NS); };
    // The unit is 64-bit, so the product is too: n = 5000 gives 5,000,000,000 ns, more than 32
    // bits hold.
    host.on_delay_b = [this](u32 n) { Run(n * DELAY_B_UNIT_NS); };
    SimMassStorage* ms = m_ms.get();
    host.stream.on_position = [ms](u64 position) { ms->Preload(position); };
    m_ms->Connect(&host.stream);
}

void SimFpga::RunThrough(u64 end) {
    // Each piece of work at its own time, the engine's before the mass-storage controller's
    // at the same time; work already overdue first, at the clock's time.
    ModelClock& clock = ModelClock::Get();
    for (;;) {
        // With the clock at 0, end at 150 and one mass-storage event at 60, the first round stops
        // at 60 and the next at 150. The max keeps stop from falling behind the clock when an
        // event is overdue. NextEventNs is read again each round, since the work just done can
        // change it.
        const u64 stop = std::max(clock.NowNs(), std::min(end, m_ms->NextEventNs()));
        m_sm->RunUntil(stop);
        // The engine may have moved the clock itself, so only the remainder is added.
        if (clock.NowNs() < stop) clock.Advance(stop - clock.NowNs());
        m_ms->CatchUp();
        if (clock.NowNs() >= end) return;
    }
}

void SimFpga::InjectStuckBits(u32 addr, u32 mask, bool high) {
    for (FpgaDevice* d : m_damageable)
        if (d->Holds(addr)) {
            d->Stick(addr, mask, high);
            return;
        }
}

void SimFpga::ClearStuckBits() {
    for (FpgaDevice* d : m_damageable) d->Unstick();
}

// Takes the wait states from OR3 if BR3 holds the FPGA's base, else from OR0: 3 wait states give
// (3 + 2) * 30 = 150 ns. The change count is kept so that AccessNs recomputes only after a
// memory-controller register has changed.
void SimFpga::UpdateAccessNs() const {
    bool on_cs3 = (MemCtl(memctl::BR3) & memctl::BR_BASE_MASK) == memctl::FPGA_BASE;
    u32 ws = (MemCtl(on_cs3 ? memctl::OR3 : memctl::OR0) & memctl::OR_WS_MASK) >> memctl::OR_WS_SHIFT;
    m_access_ns = static_cast<u64>(ws + 2) * LOCAL_BUS_CYCLE_NS;
    m_access_seen = m_memctl->Changes();
}

void SimFpga::OnAccess(void* self, u32 addr) {
    // The controller's own registers take no local-bus cycle.
    if ((addr & 0xFF000000u) != (memctl::FPGA_BASE & 0xFF000000u)) return;
    SimFpga* fpga = static_cast<SimFpga*>(self);
    // The bus calls the hook after the device has answered, so an access sees the state from
    // before its own duration has run.
    fpga->Run(fpga->AccessNs());
}

void SimFpga::OnEngineWrite(u32 addr, u32 old_value, u32 value) {
    switch (addr - SimLayout::ENGINE_BASE) {
        case fpga::ENG_CTRL: m_sm->OnControlWrite(old_value, value); return;
        case fpga::ENG_MS_LOAD_ADDR:
            // Writing 0x1237 leaves 0x1230 in the register, while the mass-storage controller is
            // given the full value.
            m_engine->Set(addr, value & LOAD_ADDR_KEPT);
            m_ms->OnLoadAddressWrite(value);
            return;
        default: return;
    }
}

}  // namespace sim
