/*
 * Turns the bus cycles of one simulated NAND device into array operations, status and
 * protocol-fault records. A command cycle opens a set-up, address cycles fill it, and a confirm
 * command runs it on the main or OTP store through the page register; data cycles then move bytes
 * between that register and the host. Results are computed at once, while the model clock only
 * decides how long the device counts as busy. The run and quick calls bypass the cycle checks, so
 * they rest on conditions tested beforehand. Cycles that break the sequence are recorded and
 * otherwise mostly ignored, so a test can go on and inspect them afterwards.
 */
#include "sim/nand/NandPart.h"

#include <algorithm>
#include <bit>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "sim/os/DebugConsole.h"

namespace sim {

namespace {

// The pending command is kept in m_setup as its raw byte. The header's SETUP_READ, SETUP_PROGRAM
// and SETUP_OTP_PROGRAM repeat three of these values for its inline checks, so a change here must
// be made there too.
const u8 CMD_READ = 0x00, CMD_READ_CONFIRM = 0x30, CMD_PROGRAM = 0x80, CMD_PROGRAM_CONFIRM = 0x10,
         CMD_ERASE = 0x60, CMD_ERASE_CONFIRM = 0xD0, CMD_STATUS = 0x70, CMD_READ_ID = 0x90, CMD_RESET = 0xFF,
         CMD_SET_FEATURES = 0xEF, CMD_GET_FEATURES = 0xEE, CMD_OTP_READ = 0xAF, CMD_OTP_PROGRAM = 0xA0,
         CMD_OTP_PROTECT = 0xA5;
const u8 FEATURE_ARRAY_MODE = 0x90;
// Bits in the first of the four bytes stored under FEATURE_ARRAY_MODE; both may be set at once.
const u8 MODE_OTP = 0x01, MODE_ECC = 0x08;
// ST_WP reads inverted: the bit is set while writing is allowed and clear under write protection.
const u8 ST_FAIL = 0x01, ST_ARDY = 0x20, ST_RDY = 0x40, ST_WP = 0x80;

u64 Now() { return ModelClock::Get().NowNs(); }

// Rotates left within eight bits: 81h by 1 gives 03h. The mask turns the right shift for r = 0
// into 0, so the value comes back unchanged.
u8 Rotl(u8 v, unsigned r) { return static_cast<u8>((v << r) | (v >> ((8 - r) & 7))); }

// Parity of one ECC codeword; erased data gives erased parity, so blank pages read clean.
void EccParity(const u8* data, u32 bytes, u8* parity, u32 parity_bytes) {
    std::memset(parity, 0, parity_bytes);
    // Works on inverted data, so FFh bytes add nothing and the final inversion leaves FFh parity.
    // Each data bit lands on exactly one parity bit. With 16 parity bytes, a lone FEh at i = 16
    // becomes 01h, is rotated by 16 / 16 = 1 to 02h, and makes parity[0] FDh.
    for (u32 i = 0; i < bytes; ++i) parity[i % parity_bytes] ^= Rotl(static_cast<u8>(~data[i]), (i / parity_bytes) % 8);
    for (u32 j = 0; j < parity_bytes; ++j) parity[j] = static_cast<u8>(~parity[j]);
}

}  // namespace

const char* NandProtocolFaultName(NandProtocolFault::Kind kind) {
    // There is no default label, so a compiler that checks enum switches can point out a newly
    // added kind that has no name here.
    switch (kind) {
        case NandProtocolFault::Kind::RowBeyondLastBlock: return "row beyond the last block";
        case NandProtocolFault::Kind::ColumnBeyondPage: return "column beyond the page";
        case NandProtocolFault::Kind::TooManyPrograms: return "too many programs on a page";
        case NandProtocolFault::Kind::CommandWhileBusy: return "command while busy";
        case NandProtocolFault::Kind::CycleWhileBusy: return "bus cycle while busy";
        case NandProtocolFault::Kind::BadSequence: return "bad command sequence";
        case NandProtocolFault::Kind::UnknownCommand: return "unknown command";
    }
    return "?";
}

// Both stores draw on the same pool, and the page register starts out erased. A geometry that
// reports a problem ends construction with std::invalid_argument, so no device exists with one.
NandPart::NandPart(int dut, std::shared_ptr<PagePool> pool, const NandGeometry& geometry, const NandTiming& timing)
    : m_dut(dut),
      m_geo(geometry),
      m_time(timing),
      m_page_bytes(geometry.PageBytes()),
      m_bus_bytes(geometry.BusBytes()),
      m_page_address_cycles(geometry.column_cycles + geometry.row_cycles),
      m_main(pool, geometry.Rows(), geometry.PageBytes()),
      m_otp(pool, geometry.OtpRows(), geometry.PageBytes()),
      m_reg(geometry.PageBytes(), 0xFF) {
    std::string problem = geometry.Problem();
    if (!problem.empty()) throw std::invalid_argument("NAND geometry: " + problem);
}

// ---- bus cycles

bool NandPart::Arm(u8 kind) {
    // The quick path moves one byte per cycle, hence the 8-bit bus condition. The position is not
    // tested here because the quick calls compare it with the page size themselves.
    const bool ok = m_bus_bytes == 1 && (kind == QUICK_IN ? Loading() : ReadingOut()) && QuietNow();
    m_quick = ok ? kind : static_cast<u8>(QUICK_NONE);
    // A quiet device stays quiet only while the clock runs forward. After a clock reset the
    // present time may again lie before m_ready_at, so a changed reset count makes Armed() test
    // everything anew.
    m_quick_resets = ModelClock::Get().Resets();
    return ok;
}

void NandPart::CommandCycle(u8 cmd) {
    // Any full cycle may change the state the quick path was armed on, so it is disarmed before
    // anything else, even if the cycle is then refused.
    Disarm();
    if (m_faults.empty_socket) return;
    // Status and reset are the two commands taken while busy. Others are dropped without touching
    // the sequence, and recorded only if the normal busy time is still running.
    if (Busy() && cmd != CMD_STATUS && cmd != CMD_RESET) {
        if (!BusyFromFault()) Record(NandProtocolFault::Kind::CommandWhileBusy, "command %02Xh while busy", cmd);
        return;
    }
    switch (cmd) {
        case CMD_STATUS:
            // The register, its position and m_reg_loaded are left alone, so a bare 00h after
            // polling can go back to the page data.
            AbandonSetup(cmd);
            m_out = Out::Status;
            return;
        case CMD_RESET:
            // EndSetup rather than AbandonSetup: a reset may cut off any sequence without a
            // protocol fault. Features are kept, so OTP mode and ECC outlast a reset; PowerCycle
            // is what clears them. An injected stuck_busy also stays in force.
            EndSetup();
            m_out = Out::None;
            m_reg_loaded = false;
            m_fail = false;
            StartBusy(m_time.reset_ns);
            return;
        // The OTP mode is sampled as the command starts and kept in m_setup_otp until the confirm.
        case CMD_READ: BeginSetup(cmd, OtpMode()); return;
        case CMD_OTP_READ: BeginSetup(cmd, true); return;
        case CMD_PROGRAM:
        case CMD_OTP_PROGRAM:
            BeginSetup(cmd, cmd == CMD_OTP_PROGRAM || OtpMode());
            // Programming only clears bits, so columns the host does not load stay FFh and leave
            // the stored bytes as they are. The register no longer holds a read page, hence the
            // cleared flag below.
            std::fill(m_reg.begin(), m_reg.end(), 0xFF);
            m_reg_loaded = false;
            return;
        case CMD_OTP_PROTECT: BeginSetup(cmd, true); return;
        case CMD_ERASE:
        case CMD_READ_ID:
        case CMD_SET_FEATURES:
        case CMD_GET_FEATURES: BeginSetup(cmd, false); return;
        case CMD_READ_CONFIRM: ConfirmRead(); return;
        case CMD_PROGRAM_CONFIRM: ConfirmProgram(); return;
        case CMD_ERASE_CONFIRM: ConfirmErase(); return;
        default:
            AbandonSetup(cmd);
            Record(NandProtocolFault::Kind::UnknownCommand, "unknown command %02Xh", cmd);
            return;
    }
}

void NandPart::AddressCycle(u8 addr) {
    Disarm();
    if (m_faults.empty_socket) return;
    if (Busy()) {
        if (!BusyFromFault()) Record(NandProtocolFault::Kind::CycleWhileBusy, "address cycle %02Xh while busy", addr);
        return;
    }
    if (m_setup == NO_SETUP) {
        Record(NandProtocolFault::Kind::BadSequence, "address cycle %02Xh without a command", addr);
        return;
    }
    m_addr.push_back(addr);
    const u32 expected = ExpectedAddressCycles();
    // Only the first surplus cycle is recorded, but all are kept, so the count no longer matches
    // and data input or a confirm is refused. With five page address cycles, the sixth is recorded
    // and the seventh is silent.
    if (m_addr.size() > expected) {
        if (m_addr.size() == expected + 1)
            Record(NandProtocolFault::Kind::BadSequence, "more than %u address cycles after %02Xh", expected, m_setup);
        return;
    }
    // Nothing is decoded until the address is complete; the switch below runs once, on its last
    // cycle.
    if (m_addr.size() < expected) return;
    switch (m_setup) {
        case CMD_READ_ID:
            m_id_addr = addr;
            EndSetup();
            m_out = Out::Id;
            m_pos = 0;
            return;
        case CMD_GET_FEATURES: {
            auto it = m_features.find(addr);
            // A feature address that was never set reads as four zero bytes.
            m_feat_bytes = it == m_features.end() ? std::array<u8, 4>{} : it->second;
            EndSetup();
            m_out = Out::Feature;
            m_pos = 0;
            StartBusy(m_time.feature_ns);
            return;
        }
        case CMD_SET_FEATURES:
            // The set-up stays open here: DataIn collects the four value bytes and applies them
            // after the last.
            m_feat_addr = addr;
            m_feat_count = 0;
            return;
        case CMD_ERASE:
            // Called only for its record. ConfirmErase tests the row again and reports the failure
            // through the status, without a second record.
            RowInRange(Row(true), false);
            return;
        default: {
            // A page address: the column must lie in the page, the row in the array.
            const u32 column_byte = Column() * m_geo.BusBytes();
            // Columns count bus words while m_pos counts bytes: column 0400h is byte 1024 on an
            // 8-bit bus and byte 2048 on a 16-bit one.
            m_pos = column_byte;
            m_past_end_noted = column_byte >= m_geo.PageBytes();  // one record per sequence
            if (m_past_end_noted)
                Record(NandProtocolFault::Kind::ColumnBeyondPage, "column %u beyond the page of %u bytes", Column(),
                       m_geo.PageBytes());
            // An OTP sequence is held to the OTP area, 2 + 30 = 32 pages by default, instead of
            // the main array.
            RowInRange(Row(false), m_setup_otp);
            return;
        }
    }
}

u32 NandPart::DataInRoom() {
    if (m_faults.empty_socket) return ~0u;  // takes nothing, whenever
    // Zero means that no run is possible now and the caller has to use DataIn, which also does the
    // recording. Otherwise the result is in bus words: at byte 2176 of 2272 there is room for 96
    // on an 8-bit bus and 48 on a 16-bit one.
    if (!Loading() || !QuietNow() || m_pos >= m_page_bytes) return 0;
    return (m_page_bytes - m_pos) / m_bus_bytes;
}

void NandPart::DataInRun(const u16* words, u32 n) {
    if (m_faults.empty_socket) return;
    // Neither busy state nor bounds are tested: n must not exceed what DataInRoom() returned in
    // this same state. Only m_pos moves, and the quick calls compare it each time, so an armed
    // quick path stays valid.
    u8* reg = &m_reg[m_pos];
    if (m_bus_bytes == 1) {
        for (u32 i = 0; i < n; ++i) reg[i] = static_cast<u8>(words[i]);
    } else {
        for (u32 i = 0; i < n; ++i) {
            reg[2 * i] = static_cast<u8>(words[i]);
            reg[2 * i + 1] = static_cast<u8>(words[i] >> 8);
        }
    }
    m_pos += n * m_bus_bytes;
}

u32 NandPart::DataOutRoom() {
    if (m_faults.empty_socket) return ~0u;  // FFFFh, whenever
    // ReadingOut() is false after a bare 00h, so the first cycle goes through DataOut, which
    // switches the output back to the page.
    if (!ReadingOut() || !QuietNow() || m_pos >= m_page_bytes) return 0;
    return (m_page_bytes - m_pos) / m_bus_bytes;
}

void NandPart::DataOutRun(u16* words, u32 n) {
    if (m_faults.empty_socket) {
        std::fill(words, words + n, u16(0xFFFF));
        return;
    }
    // The same terms as DataInRun, with n bounded by DataOutRoom(). On an 8-bit bus the upper half
    // of each word reads FFh, as in DataOut.
    const u8* reg = &m_reg[m_pos];
    if (m_bus_bytes == 1) {
        for (u32 i = 0; i < n; ++i) words[i] = static_cast<u16>(0xFF00 | reg[i]);
    } else {
        for (u32 i = 0; i < n; ++i) words[i] = static_cast<u16>(reg[2 * i] | (reg[2 * i + 1] << 8));
    }
    m_pos += n * m_bus_bytes;
}

void NandPart::DataIn(u16 word) {
    Disarm();
    if (m_faults.empty_socket) return;
    if (Busy()) {
        if (!BusyFromFault()) Record(NandProtocolFault::Kind::CycleWhileBusy, "data input %04Xh while busy", word);
        return;
    }
    const bool program = m_setup == CMD_PROGRAM || m_setup == CMD_OTP_PROGRAM;
    // Data is accepted only after exactly the full address; a missing or surplus address cycle
    // makes it a bad sequence.
    if (program && m_addr.size() == ExpectedAddressCycles()) {
        // The low byte goes to the lower address. Past the page the position still advances, but
        // the byte is dropped and the overrun recorded once.
        for (u32 i = 0; i < m_geo.BusBytes(); ++i, ++m_pos) {
            if (m_pos < m_geo.PageBytes())
                m_reg[m_pos] = static_cast<u8>(word >> (8 * i));
            else
                PastPageEnd();
        }
        return;
    }
    if (m_setup == CMD_SET_FEATURES && m_addr.size() == 1) {
        // Takes one value byte per cycle, the low half, on either bus width. The fourth ends the
        // set-up through ApplyFeature, so the index cannot pass the array and a fifth byte no
        // longer belongs to this command.
        m_feat_bytes[m_feat_count++] = static_cast<u8>(word);
        if (m_feat_count == m_feat_bytes.size()) ApplyFeature();
        return;
    }
    Record(NandProtocolFault::Kind::BadSequence, "data input %04Xh without a program or set-features command", word);
}

u16 NandPart::DataOut() {
    Disarm();
    if (m_faults.empty_socket) return 0xFFFF;
    // A bare 00h after status polling returns to the page data; it starts no read.
    if (m_setup == CMD_READ && m_addr.empty()) {
        // Resumes at the current m_pos. Without a loaded register, as after a program command or a
        // reset, there is nothing to return to and the cycle ends in the bad-sequence case below.
        m_setup = NO_SETUP;
        m_out = m_reg_loaded ? Out::Page : Out::None;
    }
    // Must come before the busy test, since status is what a driver polls while the device is
    // busy.
    if (m_out == Out::Status) return Narrow(Status());
    if (Busy()) {
        if (!BusyFromFault()) Record(NandProtocolFault::Kind::CycleWhileBusy, "data output while busy");
        return 0xFFFF;
    }
    switch (m_out) {
        case Out::Page: {
            // An 8-bit part leaves the upper half of the word at FFh. Bytes beyond the page also
            // read FFh.
            u16 word = m_geo.bus_width == 8 ? 0xFF00 : 0;
            for (u32 i = 0; i < m_geo.BusBytes(); ++i, ++m_pos) {
                u8 b = 0xFF;
                if (m_pos < m_geo.PageBytes())
                    b = m_reg[m_pos];
                else
                    PastPageEnd();
                word = static_cast<u16>(word | (b << (8 * i)));
            }
            return word;
        }
        case Out::Id: {
            const std::vector<u8> id = IdBytes();
            const u32 i = m_pos++;
            // The identity answers only at address 00h; any other address gives zeros. By default
            // an 8-bit part returns FF2Ch, then FFDAh.
            return Narrow(m_id_addr == 0 && i < id.size() ? id[i] : 0);
        }
        case Out::Feature: {
            const u32 i = m_pos++;
            return Narrow(i < m_feat_bytes.size() ? m_feat_bytes[i] : 0);
        }
        default:
            Record(NandProtocolFault::Kind::BadSequence, "data output without a read");
            return 0xFFFF;
    }
}

// An empty socket reports ready, so a wait for it ends at once.
bool NandPart::Ready() { return m_faults.empty_socket || !Busy(); }

// ---- command sequences

void NandPart::BeginSetup(u8 cmd, bool otp) {
    // Must run before m_setup is overwritten, because it judges the sequence being left.
    AbandonSetup(cmd);
    m_setup = cmd;
    m_setup_otp = otp;
    m_addr.clear();
    m_out = Out::None;
}

void NandPart::AbandonSetup(u8 next_cmd) {
    // A read set-up may be left without its confirm: resets latch a page address, poll the
    // status and return with 00h without ever reading.
    if (m_setup != NO_SETUP && m_setup != CMD_READ && m_setup != CMD_OTP_READ)
        Record(NandProtocolFault::Kind::BadSequence, "command %02Xh interrupts the %02Xh sequence", next_cmd, m_setup);
    EndSetup();
}

u32 NandPart::ExpectedAddressCycles() const {
    // The default covers the page-addressed commands, OTP protect included. It would also answer
    // for NO_SETUP, so callers establish that a command is pending first.
    switch (m_setup) {
        case CMD_READ_ID:
        case CMD_SET_FEATURES:
        case CMD_GET_FEATURES: return 1;
        case CMD_ERASE: return m_geo.row_cycles;
        default: return m_geo.column_cycles + m_geo.row_cycles;
    }
}

u32 NandPart::Column() const {
    u32 col = 0;
    // The low byte arrives first: cycles 00h 08h give column 0800h, which is 2048. m_addr must
    // already hold the full address, as the index is not checked.
    for (u32 i = 0; i < m_geo.column_cycles; ++i) col |= static_cast<u32>(m_addr[i]) << (8 * i);
    return col;
}

u32 NandPart::Row(bool row_only) const {
    // An erase sends the row alone, while a page address puts the column cycles in front. Row
    // cycles 41h 00h 00h give row 65, page 1 of block 1 at 64 pages per block.
    const u32 first = row_only ? 0 : m_geo.column_cycles;
    u32 row = 0;
    for (u32 i = 0; i < m_geo.row_cycles; ++i) row |= static_cast<u32>(m_addr[first + i]) << (8 * i);
    return row;
}

bool NandPart::RowInRange(u32 row, bool otp) {
    const u32 rows = otp ? m_geo.OtpRows() : m_geo.Rows();
    if (row < rows) return true;
    if (otp)
        Record(NandProtocolFault::Kind::RowBeyondLastBlock, "OTP page %u beyond the OTP area of %u pages", row, rows);
    else
        Record(NandProtocolFault::Kind::RowBeyondLastBlock, "row %u (block %u) beyond the last block %u", row,
               row / m_geo.pages_per_block, m_geo.blocks - 1);
    return false;
}

bool NandPart::Confirm(u8 confirm, std::initializer_list<int> setups, const char* what) {
    // The set-up test comes first because the expected cycle count depends on the command.
    if (std::find(setups.begin(), setups.end(), m_setup) == setups.end()) {
        Record(NandProtocolFault::Kind::BadSequence, "%02Xh without %s", confirm, what);
    } else if (m_addr.size() != ExpectedAddressCycles()) {
        Record(NandProtocolFault::Kind::BadSequence, "%02Xh after %zu address cycles, expected %u", confirm,
               m_addr.size(), ExpectedAddressCycles());
    } else {
        // On success the set-up stays open, since the caller still needs Row() and Column() from
        // m_addr. On failure it is closed and no operation or busy period follows.
        return true;
    }
    EndSetup();
    return false;
}

void NandPart::EndSetup() {
    m_setup = NO_SETUP;
    m_addr.clear();
}

void NandPart::ConfirmRead() {
    u32 row = m_last_row, col = m_last_col;
    bool otp = m_last_otp;
    // 00h 30h right after a read reads the same page again.
    const bool again = m_setup == CMD_READ && m_addr.empty() && m_have_last;
    if (!again) {
        if (!Confirm(CMD_READ_CONFIRM, {CMD_READ, CMD_OTP_READ}, "a read command")) return;
        row = Row(false);
        col = Column();
        otp = m_setup_otp;
    }
    // Clears m_addr, so row and column have to be taken before this point.
    EndSetup();
    // The register is filled right away; the busy period started below is what keeps DataOut from
    // handing the data over early.
    LoadRegister(row, otp);
    m_last_row = row;
    m_last_col = col;
    m_last_otp = otp;
    m_have_last = true;
    m_reg_loaded = true;
    m_out = Out::Page;
    m_pos = col * m_geo.BusBytes();
    // A column beyond the page was already recorded at the address cycles, so the data cycles must
    // not record it again.
    m_past_end_noted = m_pos >= m_geo.PageBytes();
    // The injected fault latches: stuck_busy outlasts the read time and nothing in the device's
    // own sequences clears it.
    if (m_faults.stuck_busy_on_read) m_faults.stuck_busy = true;
    StartBusy(m_time.read_ns);
}

void NandPart::ConfirmProgram() {
    // Taken before the set-up is closed; needed below to tell OTP protect from an ordinary
    // program.
    const int setup = m_setup;
    if (!Confirm(CMD_PROGRAM_CONFIRM, {CMD_PROGRAM, CMD_OTP_PROGRAM, CMD_OTP_PROTECT}, "a program command")) return;
    const u32 row = Row(false);
    const bool otp = m_setup_otp;
    EndSetup();
    if (m_faults.write_protect) return;  // ignored: no busy period, status shows the protection
    u32 programs = 0;
    if (row >= (otp ? m_geo.OtpRows() : m_geo.Rows())) {
        m_fail = true;  // reported at the address cycles
    } else if (otp) {
        // In OTP mode any of the three program commands aimed at this page sets the lock, whatever
        // data was loaded.
        if (row == m_geo.otp_protect_page) {
            m_otp_locked = true;
            m_fail = false;
        } else if (setup == CMD_OTP_PROTECT) {
            Record(NandProtocolFault::Kind::BadSequence, "OTP protect at page %u, not at the protect page %u", row,
                   m_geo.otp_protect_page);
            m_fail = true;
        } else if (m_otp_locked || row < m_geo.otp_first_page) {
            // Once locked, or below the first data page, nothing is stored and the status shows
            // the failure.
            m_fail = true;
        } else {
            programs = m_otp.Program(row, m_reg.data());
            m_fail = false;
        }
    } else if (BlockFailsNow(row / m_geo.pages_per_block, m_faults.program_fail) ||
               m_faults.program_fail_rows.count(row) != 0) {
        // A failing block or row keeps its stored data, but still goes through the busy period.
        m_fail = true;
    } else {
        // The parity has to be in the register before the page is stored. OTP pages are programmed
        // without it.
        if (EccEnabled() && m_geo.HasEcc()) AddEccParity(row);
        programs = m_main.Program(row, m_reg.data());
        m_fail = false;
    }
    // The surplus program has already been carried out; it is only recorded. With a limit of 4,
    // the fifth program on a page is the first one reported. Refused programs leave the count at
    // 0.
    if (programs > m_geo.partial_programs)
        Record(NandProtocolFault::Kind::TooManyPrograms,
               "%s page %u of block %u programmed %u times since its erase, the part allows %u", otp ? "OTP" : "main",
               row % m_geo.pages_per_block, row / m_geo.pages_per_block, programs, m_geo.partial_programs);
    if (m_faults.stuck_busy_on_program) m_faults.stuck_busy = true;
    StartBusy(m_time.program_ns);
}

void NandPart::ConfirmErase() {
    if (!Confirm(CMD_ERASE_CONFIRM, {CMD_ERASE}, "an erase command")) return;
    const u32 row = Row(true);
    EndSetup();
    if (m_faults.write_protect) return;
    // Any row selects its whole block: row 70 is in block 1, and the erase starts at row 64.
    const u32 block = row / m_geo.pages_per_block;
    if (OtpMode()) {
        Record(NandProtocolFault::Kind::BadSequence, "erase of block %u in OTP mode", block);
        m_fail = true;
    } else if (row >= m_geo.Rows() || BlockFailsNow(block, m_faults.erase_fail)) {
        // The range is tested before BlockFailsNow, so an erase outside the array does not use up
        // a block's goes_bad_after count.
        m_fail = true;
    } else {
        m_main.Erase(block * m_geo.pages_per_block, m_geo.pages_per_block);
        m_fail = false;
    }
    if (m_faults.stuck_busy_on_erase) m_faults.stuck_busy = true;
    StartBusy(m_time.erase_ns);
}

void NandPart::ApplyFeature() {
    // Takes effect with the next command, as OtpMode() and EccEnabled() look the value up in this
    // map.
    m_features[m_feat_addr] = m_feat_bytes;
    EndSetup();
    StartBusy(m_time.feature_ns);
}

// ---- array

void NandPart::LoadRegister(u32 row, bool otp) {
    const PageStore& store = otp ? m_otp : m_main;
    // A row outside the store reads as an erased page; the fault was recorded when the address
    // arrived.
    if (row >= store.Rows()) {
        std::fill(m_reg.begin(), m_reg.end(), 0xFF);
        return;
    }
    store.Read(row, m_reg.data());
    // Injected flips apply to the main array only, and to the register only, so the stored page
    // keeps its bits.
    if (!otp) ApplyReadFlips(row);
}

void NandPart::ApplyReadFlips(u32 row) {
    std::vector<const NandBitFlip*> flips;
    for (const auto& f : m_faults.read_flips)
        if (f.row == row && f.byte < m_geo.PageBytes()) flips.push_back(&f);
    if (flips.empty()) return;
    const bool ecc = EccEnabled() && m_geo.HasEcc();
    const u32 sectors = ecc ? m_geo.EccSectors() : 0;
    // With the default layout this is 2048 + 64 = 2112, and the parity of sector 1 takes bytes
    // 2128 to 2143.
    const u32 parity_base = m_geo.main_bytes + m_geo.ecc_parity_offset;
    // Maps a page byte to its codeword, or to -1 where the ECC does not protect it. By default
    // byte 600 and byte 2130 both belong to codeword 1, while byte 2048 belongs to none.
    auto codeword = [&](u32 byte) -> int {
        if (!ecc) return -1;
        if (byte < m_geo.main_bytes) return static_cast<int>(byte / m_geo.ecc_sector_bytes);
        if (byte >= parity_base && byte < parity_base + sectors * m_geo.ecc_parity_bytes)
            return static_cast<int>((byte - parity_base) / m_geo.ecc_parity_bytes);
        return -1;
    };
    // A codeword corrects when its stored parity belongs to its stored data (written with
    // the ECC on, or erased) and its flipped bits stay within the budget.
    std::vector<bool> correctable(sectors);
    std::vector<u32> bits(sectors, 0);
    std::vector<u8> parity(m_geo.ecc_parity_bytes);
    for (u32 s = 0; s < sectors; ++s) {
        // The register still holds the page as stored here. Applying the flips before this
        // comparison would make every flipped codeword look mismatched.
        EccParity(&m_reg[s * m_geo.ecc_sector_bytes], m_geo.ecc_sector_bytes, parity.data(), m_geo.ecc_parity_bytes);
        correctable[s] = std::memcmp(parity.data(), &m_reg[parity_base + s * m_geo.ecc_parity_bytes],
                                     m_geo.ecc_parity_bytes) == 0;
    }
    for (const auto* f : flips)
        if (int cw = codeword(f->byte); cw >= 0) bits[cw] += std::popcount(f->mask);
    for (u32 s = 0; s < sectors; ++s) {
        // A codeword without flips is not counted, even if its stored parity does not match.
        if (bits[s] == 0) continue;
        correctable[s] = correctable[s] && bits[s] <= m_geo.ecc_correctable_bits;
        // The two counters differ in unit: corrected bits are added one by one, whereas an
        // uncorrectable codeword counts once.
        if (correctable[s])
            m_ecc_corrected += bits[s];
        else
            ++m_ecc_uncorrectable;
    }
    for (const auto* f : flips) {
        const int cw = codeword(f->byte);
        // Correction means leaving the flips out. With a budget of 8, eight flipped bits in a
        // matching codeword never show, while nine all reach the register, as do flips outside any
        // codeword.
        if (cw < 0 || !correctable[cw]) m_reg[f->byte] ^= f->mask;
    }
}

void NandPart::AddEccParity(u32 row) {
    // The device writes the parity of the data as it will be stored; the host's bytes at
    // the parity positions are replaced.
    std::vector<u8> merged(m_geo.PageBytes());
    m_main.Read(row, merged.data());
    // Programming can only clear bits, so the stored result is the AND of old and new: 0Fh
    // programmed with F3h becomes 03h. Parity over the register alone would not match a page
    // programmed in parts.
    for (u32 i = 0; i < m_geo.main_bytes; ++i) merged[i] &= m_reg[i];
    const u32 parity_base = m_geo.main_bytes + m_geo.ecc_parity_offset;
    for (u32 s = 0; s < m_geo.EccSectors(); ++s)
        EccParity(&merged[s * m_geo.ecc_sector_bytes], m_geo.ecc_sector_bytes,
                  &m_reg[parity_base + s * m_geo.ecc_parity_bytes], m_geo.ecc_parity_bytes);
}

bool NandPart::BlockFailsNow(u32 block, const NandBlockSet& fails) {
    // Asking has side effects, so call this once per program or erase. A block that has gone bad
    // fails both from then on.
    if (m_grown_bad.count(block)) return true;
    auto it = m_faults.goes_bad_after.find(block);
    if (it != m_faults.goes_bad_after.end()) {
        // The count is the number of operations still allowed, shared by program and erase: with
        // 2, two more pass this step and the third turns the block bad and marks its page 0.
        if (it->second == 0) {
            m_faults.goes_bad_after.erase(it);
            m_grown_bad.insert(block);
            WriteBadMark(block, 0, 0x00);
            return true;
        }
        --it->second;
    }
    // Reached after the countdown, so an operation that fails through this set still uses up one
    // of the allowed ones.
    return fails.Has(block);
}

void NandPart::WriteBadMark(u32 block, u32 page, u8 value) {
    // All other bytes are FFh and leave the page as it is. The mark goes straight to the store,
    // past write protection, ECC and the injected failures.
    std::vector<u8> data(m_geo.PageBytes(), 0xFF);
    data[m_geo.main_bytes] = value;
    m_main.Program(block * m_geo.pages_per_block + page, data.data(), false);
}

void NandPart::MarkFactoryBad(u32 block, u32 page, u8 value) { WriteBadMark(block, page, value); }

std::vector<u8> NandPart::StoredPage(u32 row) const {
    std::vector<u8> page(m_geo.PageBytes());
    m_main.Read(row, page.data());
    return page;
}

void NandPart::PastPageEnd() {
    // One record per sequence: the flag is set afresh by the next complete page address or
    // confirmed read.
    if (m_past_end_noted) return;
    m_past_end_noted = true;
    Record(NandProtocolFault::Kind::ColumnBeyondPage, "data cycle past the end of the page of %u bytes",
           m_geo.PageBytes());
}

// ---- state

std::vector<u8> NandPart::IdBytes() const {
    // An injected identity replaces everything, the extra bytes included.
    if (m_faults.identity) return *m_faults.identity;
    std::vector<u8> id{MFR_ID, DEV_ID};
    id.insert(id.end(), m_extra_id.begin(), m_extra_id.end());
    return id;
}

bool NandPart::EccEnabled() const {
    // A feature that was never set counts as off, which is also the state after PowerCycle.
    auto it = m_features.find(FEATURE_ARRAY_MODE);
    return it != m_features.end() && (it->second[0] & MODE_ECC);
}

bool NandPart::OtpMode() const {
    auto it = m_features.find(FEATURE_ARRAY_MODE);
    return it != m_features.end() && (it->second[0] & MODE_OTP);
}

u8 NandPart::Status() const {
    if (m_faults.empty_socket) return 0xFF;
    u8 s = m_faults.write_protect ? 0 : ST_WP;
    // The failure bit appears only once the device is ready. An unprotected part gives 80h while
    // busy, E0h when done and E1h after a failure; a protected idle one without a failure gives
    // 60h.
    if (!Busy()) s |= ST_RDY | ST_ARDY | (m_fail ? ST_FAIL : 0);
    return s;
}

u16 NandPart::Narrow(u8 b) const { return static_cast<u16>(m_geo.bus_width == 8 ? 0xFF00 | b : b); }

bool NandPart::Busy() const { return m_faults.stuck_busy || Now() < m_ready_at; }

// Busy only through an injected fault: a driver cannot avoid cycles to such a device, so
// they are not held against it.
bool NandPart::BusyFromFault() const { return m_faults.stuck_busy || Now() >= m_typical_ready_at; }

void NandPart::StartBusy(u64 ns) {
    const u64 now = Now();
    m_typical_ready_at = now + ns;
    // A factor of 0 is treated as 1, so it cannot remove the busy period.
    m_ready_at = now + ns * std::max<u32>(1, m_faults.busy_factor);
}

void NandPart::PowerCycle() {
    Disarm();
    m_features.clear();
    EndSetup();
    m_out = Out::None;
    m_reg_loaded = false;
    m_have_last = false;
    // Zero lies in the past for any clock value, so the device is ready at once unless stuck_busy
    // is set. Stored pages, the OTP lock, blocks gone bad and the injected faults are kept.
    m_ready_at = m_typical_ready_at = 0;
    m_fail = false;
}

void NandPart::Record(NandProtocolFault::Kind kind, const char* fmt, ...) {
    // Counted before the limit is tested, so the total stays right after the list is full.
    ++m_protocol_count;
    if (m_protocol.size() >= MAX_RECORDED_FAULTS) return;
    char text[200];
    int n = std::snprintf(text, sizeof text, "DUT%d: ", m_dut);
    va_list ap;
    va_start(ap, fmt);
    // Appends after the device prefix; a longer message is cut to fit the buffer and stays
    // terminated.
    std::vsnprintf(text + n, sizeof text - n, fmt, ap);
    va_end(ap);
    m_protocol.push_back({kind, Now(), text});
}

void NandPart::ClearProtocolFaults() {
    m_protocol.clear();
    m_protocol_count = 0;
}

// ---- gang

NandGang::NandGang(const NandGeometry& geometry, const NandTiming& timing) : m_pool(std::make_shared<PagePool>()) {
    // Each device is numbered by its socket index, which appears in its fault texts, and all of
    // them share the one page pool.
    for (int k = 0; k < DUTS; ++k) m_parts[k] = std::make_unique<NandPart>(k, m_pool, geometry, timing);
}

u64 NandGang::ProtocolFaultCount() const {
    u64 n = 0;
    // Adds up the full counts, including faults beyond the recorded lists.
    for (const auto& p : m_parts) n += p->ProtocolFaultCount();
    return n;
}

}  // namespace sim
