/*
 * Runs page writes and page compares on the NAND bus in modelled time. A control-register write
 * reaches OnControlWrite, which resets the engine or has Start take over the settings and Plan
 * turn the operation into a list of steps. RunUntil then works through the list, moving the clock
 * to each piece of work, with data cycles grouped by RunData where possible and made singly by Run
 * otherwise. Finish posts the results and empties the list. A non-empty list is what makes the
 * engine busy, so whoever owns the engine has to keep calling RunUntil or CatchUp for an operation
 * to end.
 */
#include "sim/fpga/SimFpgaEngine.h"

#include <algorithm>
#include <bit>

#include "fpga_regs.h"
#include "sim/fpga/SimLayout.h"
#include "sim/nand/NandPart.h"
#include "sim/os/DebugConsole.h"

namespace sim {

namespace {
const u32 STATUS_BITS = 0xFF;  // the low byte is the engine's state
const u32 OP_BITS = fpga::ENGCTRL_PAGE_WRITE | fpga::ENGCTRL_PAGE_COMPARE | fpga::ENGCTRL_PAGE_COMPARE2;
const u32 COUNT_ADDR_BYTES = 0x7, COUNT_TWO_BYTE_READ = 0x10, COUNT_INTERLEAVED = 0x20, COUNT_X16 = 0x400;
const u32 COUNT_WS_SHIFT = 12, COUNT_WS_MASK = 0x7;
const u32 START_WORDS = 0xFFFF, START_BUFFER1 = 0x20000000;
const u32 PRE_REV4_BUFFER1 = 0x1000;
const u32 SLOT1_WORD = 8;
const u32 ENGINE_CLOCK_KHZ = 48000;
const u8 CMD_READ = 0x00, CMD_READ_CONFIRM = 0x30, CMD_PROGRAM = 0x80, CMD_PROGRAM_CONFIRM = 0x10, CMD_STATUS = 0x70;
const u16 STATUS_FAIL = 0x01;
const int DUTS = SimFpgaDataPath::DUTS;

u64 Now() { return ModelClock::Get().NowNs(); }
// Multiplies before dividing and drops the fraction: 3 clocks give 3000000 / 48000 = 62 ns.
u64 ClocksNs(u64 clocks) { return clocks * 1000000 / ENGINE_CLOCK_KHZ; }
}  // namespace

SimFpgaEngine::SimFpgaEngine(FpgaRegisterFile& regs, const FpgaRegisterFile& blocks, SimFpgaDataPath& data,
                             const Memories& mem, const FpgaRegisterFile& ms)
    : m_regs(regs), m_blocks(blocks), m_data(data), m_mem(mem), m_ms(ms) {
    // A bus write cannot touch the state byte; SetStatus can, because Set ignores the writable
    // mask.
    m_regs.SetWritable(SimLayout::ENGINE_BASE + fpga::ENG_CTRL, ~STATUS_BITS);
    // HoldsBus keeps its answer until Changes() moves, so each register that UpdateHoldsBus reads
    // has to be watched here.
    for (u32 r : {fpga::ENG_SWITCH_DATA, fpga::ENG_SWITCH_CTRL, fpga::ENG_SWITCH_STROBE})
        m_regs.Watch(SimLayout::ENGINE_BASE + r);
}

u32 SimFpgaEngine::Reg(u32 offset) const { return m_regs.Get(SimLayout::ENGINE_BASE + offset); }

void SimFpgaEngine::SetReg(u32 offset, u32 value) { m_regs.Set(SimLayout::ENGINE_BASE + offset, value); }

void SimFpgaEngine::SetStatus(u32 low_byte) {
    const u32 addr = SimLayout::ENGINE_BASE + fpga::ENG_CTRL;
    // Starts from the raw cell, so that stuck bits seen by Get are not written into the store for
    // good.
    m_regs.Set(addr, (m_regs.Raw(addr) & ~STATUS_BITS) | (low_byte & STATUS_BITS));
}

void SimFpgaEngine::Fault(const char* what) { m_data.RecordFault(std::string("engine: ") + what); }

u16 SimFpgaEngine::Version() const { return static_cast<u16>(m_blocks.Get(SimLayout::RegAddr(fpga::REG_IDENTITY))); }

void SimFpgaEngine::UpdateHoldsBus() const {
    m_holds = Reg(fpga::ENG_SWITCH_DATA) != 0 || Reg(fpga::ENG_SWITCH_CTRL) != 0 || Reg(fpga::ENG_SWITCH_STROBE) != 0;
    m_holds_seen = m_regs.Changes();
}

void SimFpgaEngine::OnControlWrite(u32 old_value, u32 value) {
    const u32 addr = SimLayout::ENGINE_BASE + fpga::ENG_CTRL;
    // Reset comes before the start check, so operation bits written together with it start
    // nothing. Set does not call on_write, so storing the result here does not come back into this
    // method.
    if (value & fpga::ENGCTRL_RESET) {
        Abort();
        m_regs.Set(addr, value & ~(STATUS_BITS | OP_BITS));
        SetReg(fpga::ENG_COMP_Q, 0);
        SetReg(fpga::ENG_BIT_ERRORS, 0);
        return;
    }
    // Only bits going from 0 to 1 count. As the next step takes them out of the register again,
    // writing the same value later is a new start.
    const u32 started = value & ~old_value & OP_BITS;
    if (started == 0) return;
    // Done before the busy check, so a refused start leaves no operation bit behind either. The
    // raw value is read again because the register already holds the new write.
    m_regs.Set(addr, m_regs.Raw(addr) & ~OP_BITS);
    if (std::popcount(started) > 1) Fault("more than one operation bit at a start");
    if (Busy()) {
        Fault("start while busy");
        return;
    }
    Start(started);
}

void SimFpgaEngine::Abort() {
    // Busy() tests this list, so clearing it is enough to stop the work and make NextEventNs
    // report IDLE.
    m_steps.clear();
    m_step = 0;
}

void SimFpgaEngine::Start(u32 op) {
    // The bits left by Finish are still there if a DUT failed or timed out. This is recorded as a
    // fault only; the start goes on and SetStatus below wipes them.
    if (Reg(fpga::ENG_CTRL) & fpga::ENGCTRL_DUT_BUSY_MASK) Fault("start over an unfetched failure");
    const u16 version = Version();
    m_ts = version == 0xF112 || version == 0xF117;
    m_records = version == 0xF116 || version == 0xF117;
    if (m_ts && !(m_ms.Get(fpga::MS_CTRL) & fpga::MSCTRL_RAM_MUX)) Fault("TS start while the page RAM is not switched to it");

    const u32 count = Reg(fpga::ENG_COUNT);
    const u32 start = Reg(fpga::ENG_START_ADDR);
    m_write = (op & fpga::ENGCTRL_PAGE_WRITE) != 0;
    m_words = start & START_WORDS;
    m_slot1 = (start & START_BUFFER1) != 0;
    m_bus_bytes = (count & COUNT_X16) ? 2 : 1;
    m_data_mask = Reg(fpga::ENG_SWITCH_DATA) & (m_bus_bytes == 2 ? 0xFFFF : 0xFF);
    // The stream register counts bus words, the page RAM bytes: 0x100 on a 16-bit bus is byte
    // 0x200.
    m_stream = Reg(fpga::ENG_STREAM_ADDR) * m_bus_bytes;
    m_cycle_ns = ClocksNs(((count >> COUNT_WS_SHIFT) & COUNT_WS_MASK) + 2);
    // The DUTs are fixed here for the whole operation; waiting, status and compare results look at
    // this set and not at later changes of the data path.
    m_duts = m_data.Reached();
    m_timed_out = m_failed = m_mismatch = 0;
    std::fill(std::begin(m_errors), std::end(m_errors), 0u);
    m_record_count = 0;
    m_bus_fault_noted = false;
    m_waiting = false;
    // Results are zeroed at the start, so a page write without verify, for which Finish posts
    // none, does not show those of an earlier page.
    SetReg(fpga::ENG_COMP_Q, 0);
    SetReg(fpga::ENG_BIT_ERRORS, 0);
    if (m_records)
        for (u32 i = 0; i < m_mem.records.Size(); ++i) m_mem.records.SetByte(i, 0);

    Plan(op);
    m_step = 0;
    m_index = 0;
    m_next_ns = Now();
    SetStatus(fpga::ENGCTRL_BUSY);
}

void SimFpgaEngine::Plan(u32 op) {
    const u32 count = Reg(fpga::ENG_COUNT);
    const u32 addr_cycles = count & COUNT_ADDR_BYTES;
    // A Delay step counts nanoseconds, not cycles: a busy-wait of 480 clocks is 10000 ns, plus the
    // 100 ns sample time.
    const u64 delay = BUSY_SAMPLE_NS + ClocksNs(Reg(fpga::ENG_BUSYWAIT));
    m_steps.clear();
    if (op & fpga::ENGCTRL_PAGE_WRITE) {
        m_steps = {{Kind::Command, 1, CMD_PROGRAM},         {Kind::Address, addr_cycles, 0},
                   {Kind::DataIn, m_words, 0},              {Kind::Command, 1, CMD_PROGRAM_CONFIRM},
                   {Kind::Delay, static_cast<u32>(delay), 0}, {Kind::WaitReady, 1, 0},
                   {Kind::Status, 1, 0}};
        // With interleaved verify the write goes on into the same read-back steps that a page
        // compare consists of.
        if (!(count & COUNT_INTERLEAVED)) return;
    }
    m_steps.push_back({Kind::Command, 1, CMD_READ});
    m_steps.push_back({Kind::Address, addr_cycles, 0});
    if (count & COUNT_TWO_BYTE_READ) m_steps.push_back({Kind::Command, 1, CMD_READ_CONFIRM});
    m_steps.push_back({Kind::Delay, static_cast<u32>(delay), 0});
    m_steps.push_back({Kind::WaitReady, 1, 0});
    m_steps.push_back({Kind::Compare, m_words, 0});
}

void SimFpgaEngine::RunUntil(u64 until) {
    ModelClock& clock = ModelClock::Get();
    // Each pass either moves the time or the step on. Work falls due by its own m_next_ns, so the
    // end of an operation too waits until the last cycle's time has passed.
    while (Busy() && m_next_ns <= until) {
        // The clock is only moved forward; work that is overdue runs at the present time.
        if (m_next_ns > clock.NowNs()) clock.Advance(m_next_ns - clock.NowNs());
        if (m_step >= m_steps.size()) {
            Finish();
            return;
        }
        const Step& s = m_steps[m_step];
        // A step with a count of 0, such as no address cycles, is passed over without touching the
        // bus. WaitReady is left out because it moves m_step itself when it is done.
        if (m_index >= s.count && s.kind != Kind::WaitReady) {
            ++m_step;
            m_index = 0;
            continue;
        }
        if ((s.kind == Kind::DataIn || s.kind == Kind::Compare) && RunData(s, until)) continue;
        Run(s);
    }
}

// Gives the same words as PageWord called for each index, but straight from the store. The choice
// of RAM and base must stay the same in both, or runs and single cycles would carry different
// data.
inline void SimFpgaEngine::PageWords(u32 first, u32 n, u16* out) const {
    const BlockRam* ram = &m_mem.buffer0;
    u32 base = 0;
    if (m_ts) {
        ram = &m_mem.page_ram;
        base = m_stream;
    } else if (m_slot1) {
        const u8 revision = static_cast<u8>(m_blocks.Get(SimLayout::RegAddr(fpga::REG_IDENTITY)) >> 24);
        if (revision >= 4)
            ram = &m_mem.buffer1;
        else
            base = PRE_REV4_BUFFER1;
    }
    // The plain store does not show stuck bits, so a damaged RAM goes byte by byte through
    // PageWord.
    if (!ram->Clean()) {
        for (u32 j = 0; j < n; ++j) out[j] = PageWord(first + j);
        return;
    }
    // The byte at page offset 'off' is the store's at (base + off) modulo its size.
    const u8* mem = ram->Bytes();
    const u32 size = ram->Size();
    // The wrap is taken per byte, so a 16-bit word may have its high byte at the end of the RAM
    // and its low byte at 0.
    u32 at = (base + first * m_bus_bytes) % size;
    if (m_bus_bytes == 1 && at + n <= size) {
        for (u32 j = 0; j < n; ++j) out[j] = mem[at + j];
        return;
    }
    for (u32 j = 0; j < n; ++j) {
        u16 w = mem[at];
        if (++at == size) at = 0;
        if (m_bus_bytes == 2) {
            w = static_cast<u16>((w << 8) | mem[at]);
            if (++at == size) at = 0;
        }
        out[j] = w;
    }
}

// The step's data cycles due by 'until' as runs, as far as every DUT reached takes them
// alike whenever they come (see NandPort::DataInRoom); false: make the next one singly.
bool SimFpgaEngine::RunData(const Step& s, u64 until) {
    constexpr u32 CHUNK = 128;
    // Without the bus the cycles have to go through Run, where HasBus notes the fault and the bus
    // is left alone.
    if (!HoldsBus()) return false;
    // Cycles due by 'until': counted on, as there are mostly a few between two accesses.
    const u32 most = std::min(s.count - m_index, CHUNK);
    // The cycle at m_next_ns is already due, so counting starts at 1. With m_next_ns 1000, a 62 ns
    // cycle and until 1200, the cycles at 1062, 1124 and 1186 are added: 4.
    u32 due = 1;
    for (u64 t = m_next_ns + m_cycle_ns; due < most && t <= until; t += m_cycle_ns) ++due;
    const u8 duts = m_data.Reached();
    const bool in = s.kind == Kind::DataIn;
    u32 room = ~0u;
    u8 quick = 0;  // DUTs that take the run inline
    // The run is as long as the tightest DUT allows. A part with no quick room falls back on its
    // port's room, and one DUT with room 0 sends the cycle to Run for all of them.
    for (int k = 0; k < DUTS; ++k) {
        if (!(duts & (1u << k))) continue;
        NandPart* part = m_data.Part(k);
        u32 r = part == nullptr ? 0 : in ? part->QuickRoomIn() : part->QuickRoomOut();
        if (r != 0)
            quick = static_cast<u8>(quick | (1u << k));
        else
            r = in ? m_data.Port(k)->DataInRoom() : m_data.Port(k)->DataOutRoom();
        room = std::min(room, r);
    }
    const u32 n = std::min(due, room);
    if (n < 2) return false;
    u16 page[CHUNK];
    PageWords(m_index, n, page);
    if (in) {
        for (u32 j = 0; j < n; ++j) page[j] = static_cast<u16>(page[j] & m_data_mask);
        for (int k = 0; k < DUTS; ++k) {
            if (quick & (1u << k))
                m_data.Part(k)->QuickRunIn(page, n);
            else if (duts & (1u << k))
                m_data.Port(k)->DataInRun(page, n);
        }
    } else {
        u16 words[DUTS][CHUNK];
        const u32 mask = m_data_mask & ~static_cast<u32>(m_data.CompareMask());
        // DUTs that timed out or failed are still read, so their output moves on with the others,
        // but their words do not count.
        const u8 compared = m_duts & ~m_timed_out & ~m_failed;
        u32 diff = 0;
        for (int k = 0; k < DUTS; ++k) {
            if (quick & (1u << k))
                m_data.Part(k)->QuickRunOut(words[k], n);
            else if (duts & (1u << k))
                m_data.Port(k)->DataOutRun(words[k], n);
            else
                std::fill(words[k], words[k] + n, u16(0xFFFF));
            if (compared & (1u << k))
                for (u32 j = 0; j < n; ++j) diff |= (words[k][j] ^ page[j]) & mask;
        }
        // The words are looked at one by one only if something differs, and then in page order, so
        // that error counts and records come out as from single cycles.
        if (diff != 0)
            for (u32 j = 0; j < n; ++j) {
                const u16 w[DUTS] = {words[0][j], words[1][j], words[2][j], words[3][j]};
                CompareWordAt(m_index + j, w, page[j]);
            }
    }
    // Index and time move exactly as n passes of Run would move them, so runs and single cycles
    // can be mixed within a step.
    m_index += n;
    m_next_ns += n * m_cycle_ns;
    return true;
}

void SimFpgaEngine::Run(const Step& s) {
    using C = SimFpgaDataPath::Cycle;
    switch (s.kind) {
        case Kind::Command:
            Cycle(C::Command, s.value);
            break;
        case Kind::Address: {
            const u32 w = AddressWord(m_index);
            u16 v[DUTS];
            // Each DUT gets its own address byte: word 0x44332211 puts 0x11 on DUT 0 and 0x44 on
            // DUT 3.
            for (int k = 0; k < DUTS; ++k) v[k] = static_cast<u16>((w >> (8 * k)) & 0xFF);
            Cycle(C::Address, v);
            break;
        }
        case Kind::DataIn:
            Cycle(C::Data, static_cast<u16>(PageWord(m_index) & m_data_mask));
            break;
        case Kind::Compare:
            CompareWord();
            break;
        case Kind::Delay:
            // Filling up the index makes RunUntil go to the next step; the return keeps a bus
            // cycle's time from being added to the delay.
            m_index = s.count;
            m_next_ns += s.count;
            return;
        case Kind::WaitReady:
            WaitReady();
            return;
        case Kind::Status: {
            Cycle(C::Command, CMD_STATUS);
            u16 words[DUTS];
            ReadCycle(words);
            // A DUT that timed out is already marked and its status is not looked at. If the
            // engine does not hold the bus, ReadCycle gives 0xFFFF, which has the fail bit set, so
            // the page does not pass as written.
            for (int k = 0; k < DUTS; ++k)
                if ((m_duts & ~m_timed_out & (1u << k)) && (words[k] & STATUS_FAIL)) m_failed |= static_cast<u8>(1u << k);
            break;
        }
    }
    ++m_index;
    m_next_ns += m_cycle_ns;
}

void SimFpgaEngine::WaitReady() {
    const u64 now = Now();
    // The timeout runs from the first poll of this step. m_waiting is cleared on leaving, so the
    // wait of an interleaved read-back gets a full timeout of its own.
    if (!m_waiting) {
        m_waiting = true;
        m_wait_start = now;
    }
    u8 pending = 0;
    for (int k = 0; k < DUTS; ++k) {
        NandPort* p = m_data.Port(k);
        if ((m_duts & ~m_timed_out & (1u << k)) && p != nullptr && !p->Ready()) pending |= static_cast<u8>(1u << k);
    }
    if (pending != 0 && now - m_wait_start < READY_TIMEOUT_NS) {
        SetStatus(fpga::ENGCTRL_BUSY | (static_cast<u32>(pending) << fpga::ENGCTRL_DUT_BUSY_SHIFT));
        // Counted from the present time when the poll is overdue; otherwise polls would pile up in
        // the past and all sample the same moment.
        m_next_ns = std::max(m_next_ns, now) + READY_POLL_NS;
        return;
    }
    // Pending is 0 if all became ready; after 2 ms it holds the DUTs given up, which later waits
    // and compares leave out.
    m_timed_out |= pending;
    m_waiting = false;
    SetStatus(fpga::ENGCTRL_BUSY);
    ++m_step;
    m_index = 0;
}

void SimFpgaEngine::CompareWord() {
    u16 words[DUTS];
    ReadCycle(words);
    CompareWordAt(m_index, words, PageWord(m_index));
}

void SimFpgaEngine::CompareWordAt(u32 index, const u16 words[DUTS], u16 expected) {
    const u32 mask = m_data_mask & ~static_cast<u32>(m_data.CompareMask());
    const u32 nibble_max = 0xF;
    u32 record = 0;
    for (int k = 0; k < DUTS; ++k) {
        if (!((m_duts & ~m_timed_out & ~m_failed) & (1u << k))) continue;
        // Bits outside the mask do not count: expected 0xA5 and read 0xA1 under mask 0xFF differ
        // in 0x04, one flipped bit.
        const u32 diff = (words[k] ^ expected) & mask;
        if (diff == 0) continue;
        const u32 bits = static_cast<u32>(std::popcount(diff));
        m_mismatch |= static_cast<u8>(1u << k);
        m_errors[k] += bits;
        // Capped at 15 so that a count cannot run into the next DUT's nibble; m_errors keeps the
        // full number.
        record |= std::min(bits, nibble_max) << (4 * k);
    }
    // When the records are full, mismatches and bit counts above still go on.
    if (record == 0 || !m_records || m_record_count >= MAX_RECORDS) return;
    // Word 3 with one flipped bit on DUT 2 gives 0x00030100, stored high byte first.
    const u32 v = (index << 16) | record;
    for (u32 i = 0; i < 4; ++i) m_mem.records.SetByte(4 * m_record_count + i, static_cast<u8>(v >> (24 - 8 * i)));
    ++m_record_count;
}

void SimFpgaEngine::Finish() {
    u32 errors = 0;
    const u32 width = m_records ? 8 : 4;
    const u32 max = (1u << width) - 1;
    // Each count is capped to its field: 20 flipped bits on DUT 1 show as 0x1400 with bytes, but
    // as 0xF0 with nibbles.
    for (int k = 0; k < DUTS; ++k) errors |= std::min(m_errors[k], max) << (width * k);
    const bool compared = !m_write || (Reg(fpga::ENG_COUNT) & COUNT_INTERLEAVED);
    if (m_write) {
        // An interleaved verify's mismatch fails the page write.
        m_failed |= m_mismatch;
        ++m_pages_written;
    } else {
        ++m_pages_compared;
    }
    if (compared) {
        SetReg(fpga::ENG_COMP_Q, m_mismatch);
        SetReg(fpga::ENG_BIT_ERRORS, errors);
    }
    Abort();
    // Written without the busy bit, after the list is emptied. Mismatches of a plain page compare
    // are not in m_failed, so they show in the compare register alone.
    SetStatus(static_cast<u32>(m_timed_out | m_failed) << fpga::ENGCTRL_DUT_BUSY_SHIFT);
}

u16 SimFpgaEngine::PageWord(u32 index) const {
    auto byte = [this](u32 off) -> u8 {
        // The stream offset is added before the modulo, so a page may run over the end of the page
        // RAM and go on at its start.
        if (m_ts) return m_mem.page_ram.Byte((m_stream + off) % m_mem.page_ram.Size());
        if (!m_slot1) return m_mem.buffer0.Byte(off);
        const u8 revision = static_cast<u8>(m_blocks.Get(SimLayout::RegAddr(fpga::REG_IDENTITY)) >> 24);
        return revision >= 4 ? m_mem.buffer1.Byte(off) : m_mem.buffer0.Byte(PRE_REV4_BUFFER1 + off);
    };
    if (m_bus_bytes == 1) return byte(index);
    return static_cast<u16>((byte(2 * index) << 8) | byte(2 * index + 1));
}


u32 SimFpgaEngine::AddressWord(u32 index) const {
    // One 32-bit word per address cycle: cycle 2 of slot 1 is word 10, at bytes 40 to 43.
    const u32 off = 4 * ((m_slot1 ? SLOT1_WORD : 0) + index);
    u32 w = 0;
    for (u32 i = 0; i < 4; ++i) w = (w << 8) | m_mem.addr_ram.Byte(off + i);
    return w;
}

bool SimFpgaEngine::HasBus() {
    if (HoldsBus()) return true;
    // Noted once per operation, as Start clears the flag; the cycles are dropped but still take
    // their time.
    if (!m_bus_fault_noted) Fault("cycle while the processor holds the bus");
    m_bus_fault_noted = true;
    return false;
}

void SimFpgaEngine::Cycle(SimFpgaDataPath::Cycle kind, const u16 values[DUTS]) {
    if (HasBus()) m_data.EngineWrite(kind, values);
}

void SimFpgaEngine::ReadCycle(u16 words[DUTS]) {
    if (HasBus()) {
        m_data.EngineRead(words);
        return;
    }
    std::fill(words, words + DUTS, u16(0xFFFF));
}

void SimFpgaEngine::Cycle(SimFpgaDataPath::Cycle kind, u16 value) {
    const u16 v[DUTS] = {value, value, value, value};
    Cycle(kind, v);
}

}  // namespace sim
