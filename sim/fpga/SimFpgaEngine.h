// The FPGA's SM engine: it writes a page to every DUT the data path reaches, or reads it
// back and compares it, by itself, with the same NAND cycles as a processor-driven page,
// while the processor goes on with other work.
//
// Start: a rising page-write (0x100) or page-compare (0x200, 0x400) bit of the control
// register (the bit is a strobe: the engine takes it away). The start register gives the
// bus words (bits 0-15) and with bit 29 buffer 1 and address slot 1. Page data: on TS
// FPGAs from the page RAM at the stream-address register (bytes on an 8-bit bus, 16-bit
// words on a 16-bit bus), the address taken modulo the RAM; elsewhere from buffer 0 or
// buffer 1 (the second block RAM from revision 4, else buffer 0 + 0x1000). The count
// register gives the address cycles, the second read command, interleaved verify, the bus
// width and the wait states of the engine's cycles ((wait states + 2) clocks at 48 MHz).
//
// Page write: 80h, the slot's address cycles (DUT k takes byte k of each word), the data,
// 10h, the busy-poll delay (busy-wait register, 48 MHz clocks), R/B# until ready, then one
// status read (70h). With interleaved verify the page is then read back (00h, address, 30h,
// R/B#) and compared with the buffer. Page compare: 00h, address, 30h, the delay, R/B#,
// then the words compared under the compare-mask window and the data mask.
//
// Control low byte while it works: bit 0 busy, bits 4-7 the DUTs it waits for. A DUT not
// ready within READY_TIMEOUT_NS is given up; the others go on. At the end bit 0 clears and
// bits 4-7 keep the DUTs that did not finish right: timed out, or (page write) status FAIL
// or an interleaved-verify mismatch. They stay until the next start or a reset, so the
// processor's result poll sees them whenever it comes (a program failure is never lost).
//
// Compare results: the compare register gets the mismatching DUTs; the bit-error register
// their flipped bits (byte k = DUT k up to 255 on FPGAs with bit-error records, 0xF116 and
// 0xF117, else nibble k up to 15); those FPGAs also write one record per mismatching word
// (bits 16-31 the word's position, nibble k DUT k's flipped bits, up to 15), 256 at most.
//
// Reset (0x10000): the engine stops at once, idle, with no results. The engine holds the
// bus while any switch mask is set. Module faults go to the data path's fault list: a
// start while busy, a start over an unfetched failure, more than one operation bit, a
// cycle while the processor holds the bus, a TS start while the page RAM is not switched
// to the engine (mass-storage control bit 31).
#pragma once
#include <vector>

#include "sim/fpga/SimFpgaDataPath.h"
#include "sim/fpga/SimFpgaDevices.h"
#include "sim/os/DebugConsole.h"

namespace sim {

class SimFpgaEngine {
public:
    static constexpr u64 READY_TIMEOUT_NS = 2000000;
    static constexpr u64 READY_POLL_NS = 500;
    static constexpr u64 BUSY_SAMPLE_NS = 100;  // before the first R/B# sample after a confirm
    static constexpr u32 MAX_RECORDS = 256;
    static constexpr u64 IDLE = ~0ull;

    struct Memories {
        BlockRam& buffer0;
        BlockRam& buffer1;
        BlockRam& addr_ram;
        BlockRam& records;
        BlockRam& page_ram;
    };

    // regs: the engine block; blocks: the register blocks (identity); ms: mass storage.
    SimFpgaEngine(FpgaRegisterFile& regs, const FpgaRegisterFile& blocks, SimFpgaDataPath& data, const Memories& mem,
                  const FpgaRegisterFile& ms);

    void OnControlWrite(u32 old_value, u32 value);
    // While any switch mask is set (kept from the registers until they change).
    bool HoldsBus() const {
        if (m_regs.Changes() != m_holds_seen) UpdateHoldsBus();
        return m_holds;
    }
    bool Busy() const { return !m_steps.empty(); }

    // Work due at the modelled time; the time of the next piece of work (IDLE: none).
    void CatchUp() { RunUntil(ModelClock::Get().NowNs()); }
    u64 NextEventNs() const { return Busy() ? m_next_ns : IDLE; }
    // Work due up to 'until': the clock is moved on to each piece of work's own time (work
    // already overdue runs at the clock's time); data cycles in a row go as runs.
    void RunUntil(u64 until);

    u64 PagesWritten() const { return m_pages_written; }
    u64 PagesCompared() const { return m_pages_compared; }

private:
    enum class Kind { Command, Address, DataIn, Compare, Delay, WaitReady, Status };
    struct Step {
        Kind kind;
        u32 count;  // cycles; for Delay nanoseconds
        u8 value;   // command
    };

    u32 Reg(u32 offset) const;
    void SetReg(u32 offset, u32 value);
    void SetStatus(u32 low_byte);
    void Fault(const char* what);
    void Start(u32 op);
    void Plan(u32 op);
    void AddReadBack();
    void Run(const Step& s);
    bool RunData(const Step& s, u64 until);
    void UpdateHoldsBus() const;
    void PageWords(u32 first, u32 n, u16* out) const;
    void CompareWordAt(u32 index, const u16 words[SimFpgaDataPath::DUTS], u16 expected);
    void Finish();
    void Abort();
    u16 PageWord(u32 index) const;
    u32 AddressWord(u32 index) const;
    void Cycle(SimFpgaDataPath::Cycle kind, const u16 values[SimFpgaDataPath::DUTS]);
    void Cycle(SimFpgaDataPath::Cycle kind, u16 value);
    void ReadCycle(u16 words[SimFpgaDataPath::DUTS]);
    bool HasBus();
    void CompareWord();
    void WaitReady();
    u16 Version() const;

    FpgaRegisterFile& m_regs;
    const FpgaRegisterFile& m_blocks;
    SimFpgaDataPath& m_data;
    Memories m_mem;
    const FpgaRegisterFile& m_ms;

    // The operation in progress.
    std::vector<Step> m_steps;
    size_t m_step = 0;
    u32 m_index = 0;
    u64 m_next_ns = 0;
    u64 m_cycle_ns = 0;
    u64 m_wait_start = 0;
    bool m_waiting = false;
    bool m_write = false;
    bool m_slot1 = false;
    bool m_ts = false;
    bool m_records = false;
    bool m_bus_fault_noted = false;
    u32 m_words = 0;
    u32 m_bus_bytes = 1;
    u32 m_data_mask = 0xFF;
    u32 m_stream = 0;
    u8 m_duts = 0;       // DUTs of the operation
    u8 m_timed_out = 0;
    u8 m_failed = 0;
    u8 m_mismatch = 0;
    u32 m_errors[SimFpgaDataPath::DUTS] = {0, 0, 0, 0};
    u32 m_record_count = 0;

    u64 m_pages_written = 0;
    u64 m_pages_compared = 0;

    mutable bool m_holds = false;
    mutable u64 m_holds_seen = ~0ull;
};

}  // namespace sim
