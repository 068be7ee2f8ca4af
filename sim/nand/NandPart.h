// One simulated NAND device as the FPGA's pins reach it: the command set the module drives
// (read ID, reset, page read, program, erase, status, features, the OTP commands), busy
// periods on sim::ModelClock, on-die ECC, OTP lock, injectable faults, raw dumps, and a
// record of protocol faults that expose a driver that breaks the part's rules.
#pragma once
#include <array>
#include <initializer_list>
#include <map>
#include <set>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "sim/nand/NandFaults.h"
#include "sim/nand/NandGeometry.h"
#include "sim/nand/NandPort.h"
#include "sim/nand/PageStore.h"
#include "sim/os/DebugConsole.h"

namespace sim {

struct NandProtocolFault {
    enum class Kind {
        RowBeyondLastBlock,  // a row past the last block (or past the OTP area)
        ColumnBeyondPage,    // a column, or a data cycle, past the end of the page
        TooManyPrograms,     // more program operations on a page than the part allows
        CommandWhileBusy,    // a command other than status or reset while busy
        CycleWhileBusy,      // an address or data cycle while busy
        BadSequence,         // a cycle that does not fit the command in progress
        UnknownCommand,
    };
    Kind kind;
    u64 time_ns;
    std::string text;
};
const char* NandProtocolFaultName(NandProtocolFault::Kind kind);

// A malformed or wrong-sized dump, or a file that cannot be read or written.
struct NandDumpError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class NandPart : public NandPort {
public:
    static constexpr u8 MFR_ID = 0x2C;
    static constexpr u8 DEV_ID = 0xDA;
    static constexpr size_t MAX_RECORDED_FAULTS = 1000;

    // dut names the device in protocol-fault texts; pool is shared by the devices of a gang.
    NandPart(int dut, std::shared_ptr<PagePool> pool, const NandGeometry& geometry = NandGeometry(),
             const NandTiming& timing = NandTiming());

    void CommandCycle(u8 cmd) override;
    void AddressCycle(u8 addr) override;
    void DataIn(u16 word) override;
    u16 DataOut() override;
    bool Ready() override;
    u32 DataInRoom() override;
    void DataInRun(const u16* words, u32 n) override;
    u32 DataOutRoom() override;
    void DataOutRun(u16* words, u32 n) override;

    // One data cycle on the common path (8-bit bus, a page loading or read out, inside the
    // page, not busy), inline for the FPGA model: true when taken as DataIn / DataOut takes
    // it, false when the caller must make the full cycle. The conditions are checked once
    // and hold (armed) until any other call reaches the device or the clock is reset.
    bool QuickDataIn(u16 word) {
        if (!Armed(QUICK_IN) || m_pos >= m_page_bytes) return false;
        m_reg[m_pos++] = static_cast<u8>(word);
        return true;
    }
    bool QuickDataOut(u16* word) {
        if (!Armed(QUICK_OUT) || m_pos >= m_page_bytes) return false;
        *word = static_cast<u16>(0xFF00 | m_reg[m_pos++]);
        return true;
    }
    // Runs on the same terms: the cycles QuickDataIn / QuickDataOut would take from now on
    // (0: none), and a run of at most that many.
    u32 QuickRoomIn() { return Armed(QUICK_IN) && m_pos < m_page_bytes ? m_page_bytes - m_pos : 0; }
    u32 QuickRoomOut() { return Armed(QUICK_OUT) && m_pos < m_page_bytes ? m_page_bytes - m_pos : 0; }
    void QuickRunIn(const u16* words, u32 n) {
        u8* reg = &m_reg[m_pos];
        for (u32 i = 0; i < n; ++i) reg[i] = static_cast<u8>(words[i]);
        m_pos += n;
    }
    void QuickRunOut(u16* words, u32 n) {
        const u8* reg = &m_reg[m_pos];
        for (u32 i = 0; i < n; ++i) words[i] = static_cast<u16>(0xFF00 | reg[i]);
        m_pos += n;
    }

    const NandGeometry& Geometry() const { return m_geo; }
    int Dut() const { return m_dut; }

    // Identity: 2Ch, DAh, then the extra bytes; reads past them give 00h.
    void SetExtraIdBytes(std::vector<u8> bytes) { m_extra_id = std::move(bytes); }
    std::vector<u8> IdBytes() const;

    // Changes through the reference belong before the next bus cycle.
    NandFaults& Faults() {
        m_quick = QUICK_NONE;
        return m_faults;
    }
    // A factory bad-block mark: value at the first spare byte of the page.
    void MarkFactoryBad(u32 block, u32 page = 0, u8 value = 0x00);
    // Volatile state back to power-on: features off, no command in progress, not busy.
    void PowerCycle();

    PageStore& Main() { return m_main; }
    const PageStore& Main() const { return m_main; }
    PageStore& Otp() { return m_otp; }
    const PageStore& Otp() const { return m_otp; }
    std::vector<u8> StoredPage(u32 row) const;  // as stored, without read faults
    bool OtpLocked() const { return m_otp_locked; }
    bool EccEnabled() const;
    bool OtpMode() const;
    u8 Status() const;
    u64 EccCorrectedBits() const { return m_ecc_corrected; }
    u64 EccUncorrectableReads() const { return m_ecc_uncorrectable; }

    // Raw dumps: the main array as pages in order, each main bytes then spare bytes, erased
    // bytes FFh; the OTP data pages likewise in a second file (none when the path is
    // empty). Loading checks both files first: a refused dump throws NandDumpError and
    // changes nothing. Loaded pages count as programmed once.
    void SaveDump(const std::string& path, const std::string& otp_path = "") const;
    void LoadDump(const std::string& path, const std::string& otp_path = "");

    // The first MAX_RECORDED_FAULTS protocol faults; the count goes on past them.
    const std::vector<NandProtocolFault>& ProtocolFaults() const { return m_protocol; }
    u64 ProtocolFaultCount() const { return m_protocol_count; }
    void ClearProtocolFaults();

private:
    enum class Out { None, Page, Status, Id, Feature };
    static constexpr int NO_SETUP = -1;
    static constexpr int SETUP_READ = 0x00, SETUP_PROGRAM = 0x80, SETUP_OTP_PROGRAM = 0xA0;

    // Not busy now, so not busy at any later cycle until a command; a device there.
    bool QuietNow() const {
        return !m_faults.empty_socket && !m_faults.stuck_busy && ModelClock::Get().NowNs() >= m_ready_at;
    }
    // Page data goes to the page register (all address cycles of a program taken).
    bool Loading() const {
        return (m_setup == SETUP_PROGRAM || m_setup == SETUP_OTP_PROGRAM) && m_addr.size() == m_page_address_cycles;
    }
    // Page data comes from the page register (not a bare 00h that returns to it first).
    bool ReadingOut() const { return m_out == Out::Page && !(m_setup == SETUP_READ && m_addr.empty()); }
    enum : u8 { QUICK_NONE, QUICK_IN, QUICK_OUT };
    bool Armed(u8 kind) {
        if (m_quick == kind && m_quick_resets == ModelClock::Get().Resets()) return true;
        return Arm(kind);
    }
    bool Arm(u8 kind);
    void Disarm() { m_quick = QUICK_NONE; }

    bool Busy() const;
    bool BusyFromFault() const;
    void StartBusy(u64 ns);
    void Record(NandProtocolFault::Kind kind, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
    void BeginSetup(u8 cmd, bool otp);
    void AbandonSetup(u8 next_cmd);
    u32 ExpectedAddressCycles() const;
    u32 Column() const;
    u32 Row(bool row_only) const;
    bool RowInRange(u32 row, bool otp);
    bool Confirm(u8 confirm, std::initializer_list<int> setups, const char* what);
    void EndSetup();
    void ConfirmRead();
    void ConfirmProgram();
    void ConfirmErase();
    void ApplyFeature();
    void LoadRegister(u32 row, bool otp);
    void AddEccParity(u32 row);
    bool BlockFailsNow(u32 block, const NandBlockSet& fails);
    void WriteBadMark(u32 block, u32 page, u8 value);
    void PastPageEnd();
    void ApplyReadFlips(u32 row);
    u16 Narrow(u8 b) const;

    int m_dut;
    NandGeometry m_geo;
    NandTiming m_time;
    u32 m_page_bytes;
    u32 m_bus_bytes;
    u32 m_page_address_cycles;
    std::vector<u8> m_extra_id;
    NandFaults m_faults;
    PageStore m_main;
    PageStore m_otp;
    bool m_otp_locked = false;
    std::map<u8, std::array<u8, 4>> m_features;
    std::set<u32> m_grown_bad;

    // Bus state.
    int m_setup = NO_SETUP;  // command awaiting its address, data or confirm
    bool m_setup_otp = false;
    std::vector<u8> m_addr;
    Out m_out = Out::None;
    u32 m_pos = 0;  // byte position in the page register or the identity / feature bytes
    bool m_past_end_noted = false;
    std::vector<u8> m_reg;  // page register
    bool m_reg_loaded = false;
    u32 m_last_row = 0;
    u32 m_last_col = 0;
    bool m_last_otp = false;
    bool m_have_last = false;
    u8 m_id_addr = 0;
    u8 m_feat_addr = 0;
    std::array<u8, 4> m_feat_bytes{};
    u32 m_feat_count = 0;
    u8 m_quick = QUICK_NONE;
    u64 m_quick_resets = 0;
    u64 m_ready_at = 0;
    u64 m_typical_ready_at = 0;
    bool m_fail = false;

    u64 m_ecc_corrected = 0;
    u64 m_ecc_uncorrectable = 0;
    std::vector<NandProtocolFault> m_protocol;
    u64 m_protocol_count = 0;
};

// The four devices of the programmer's sockets, sharing one page pool.
class NandGang {
public:
    static const int DUTS = 4;
    explicit NandGang(const NandGeometry& geometry = NandGeometry(), const NandTiming& timing = NandTiming());
    NandPart& Dut(int k) { return *m_parts[k]; }
    const NandPart& Dut(int k) const { return *m_parts[k]; }
    const PagePool& Pool() const { return *m_pool; }
    u64 ProtocolFaultCount() const;

private:
    std::shared_ptr<PagePool> m_pool;
    std::array<std::unique_ptr<NandPart>, DUTS> m_parts;
};

}  // namespace sim
