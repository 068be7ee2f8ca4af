// The host stand-in: the programmer firmware's side of the host programming API.
// Every operation the module calls, with what a test or the job runner needs to set
// and to observe: settings, event log, memory, image, sector selection, socket state,
// failure records with a configurable answer, stop requests and register addresses.
#pragma once
#include <deque>
#include <functional>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "FlashProgAPI.h"
#include "sim/fpga/SimLayout.h"
#include "sim/host/ImageStream.h"

namespace sim {

// What ExceptionThrow throws; the host catches it at the boundary of the operation.
struct HostError : std::runtime_error {
    u32 code;
    u16 line;
    std::string file;
    std::string text;  // empty for a null message
    bool has_text;
    HostError(u32 c, u16 l, std::string f, const char* t);
};

struct MisCompareRecord {
    AlgorithmTypes::DEV_OP_E op;
    u8 dut_mask;
    u32 address;
    u16 value;
};

class SimHost : public FlashProgAPI {
public:
    SimHost();
    ~SimHost() override;

    // ---- settings
    void SetValue(const std::string& name, u32 value) { m_values[name] = value; }
    void EraseValue(const std::string& name) { m_values.erase(name); }
    void SetData(const std::string& name, std::vector<u8> bytes) { m_data[name] = std::move(bytes); }
    void SetString(const std::string& name, const std::string& s);
    std::vector<std::string> ValueReads() const { return m_value_reads; }  // names asked, in order

    // ---- event log
    const std::vector<std::string>& EventLog() const { return m_evtlog; }
    void ClearEventLog() { m_evtlog.clear(); }
    bool EventLogContains(const std::string& needle) const;

    // ---- memory. Freed blocks stay poisoned in a quarantine for a while, so a second
    // MemFree is told apart from a pointer the host never handed out.
    size_t LiveAllocations() const { return m_allocs.size(); }
    size_t LiveBytes() const;
    const std::vector<std::string>& MemoryFaults() const { return m_mem_faults; }
    void FailAllocationsFrom(long n) { m_fail_alloc_from = n; }  // n-th call on fails (-1: never)
    // Zeroed pages from calloc: what the module never touches costs no memory.
    void SetWorkSpace(u32 size) {
        m_workspace.reset(size ? static_cast<u8*>(std::calloc(size, 1)) : nullptr);
        m_workspace_size = m_workspace ? size : 0;
    }

    // ---- image and job
    void SetImage(std::vector<u8> image) { m_image = std::move(image); m_image_size_text = std::to_string(m_image.size()); }
    void SetImageSizeText(const std::string& s) { m_image_size_text = s; }
    const std::vector<u8>& Image() const { return m_image; }
    void SetJobType(int t) { m_job_type = t; }
    void SetOperation(u32 op) { m_opinfo[0] = op; }
    void SetOptionFlag(int index, u8 v) { m_option_flags[index] = v; }
    void SetJobString(int index, const std::string& s) { m_job_strings[index] = s; }

    // ---- sector selection: kind -> selected sectors. Set is staged, Apply commits.
    void Select(int kind, u32 sector, bool on);
    void SelectRange(int kind, u32 first, u32 count, bool on);
    bool Selected(int kind, u32 sector) const;
    int ApplyCount() const { return m_apply_count; }

    // ---- failures and stop
    const std::vector<MisCompareRecord>& MisCompares() const { return m_miscompares; }
    void ClearMisCompares() { m_miscompares.clear(); }
    // Answer of MisCompare: go on (1) always (n = -1, the default), or stop (0) from the
    // n-th call on (1-based; n = 1: stop at once).
    void StopAtMisCompare(long n) { m_stop_at = n; }
    // A failed socket leaves the job (state 4) while others remain, as a programmer does.
    void SetTakeFailedSocketsOut(bool on) { m_take_out = on; }
    void RequestStop(bool on) { m_stop_request = on; }
    void StopAtSysEvtChk(long n) { m_stop_evt_at = n; }
    long SysEvtChkCalls() const { return m_evt_calls; }

    // ---- errors
    const std::vector<HostError>& Errors() const { return m_errors; }
    // Calls one operation as the firmware does: a host error ends it and is returned.
    std::optional<HostError> RunOperation(const std::function<void()>& op);

    // ---- sockets, supplies, pins
    int SocketState(int socket) const { return m_socket_state[socket - 1]; }
    u16 SupplyLevel(char which) const { return m_supply[which - 'A']; }
    int PinLevel(int pin) const;
    std::function<void(int pin, int level)> on_pin_set;  // routed pins reach the FPGA model
    std::function<void(u32 n)> on_delay_a, on_delay_b;   // delays advance the modelled clock

    // ---- register addresses
    void SetRegAddr(int index, u32 addr) { m_reg_addr[index] = addr; }

    // FlashProgAPI
    void SupplyASet(u16 level, int flag) override;
    void SupplyBSet(u16 level, int flag) override;
    void SupplyCSet(u16 level, int flag) override;
    void PinSet(int pin, int level, int a, int b) override;
    int SysEvtChk() override;
    void PinFuncSet(int pin, int func, int flag) override;
    void DelayAWait(u32 n) override;
    void DelayBWait(u32 n) override;
    u32 BaseAddrGet() override { return SimLayout::BASE_ADDR; }
    u32 GangSktBaseAddrGet() override { return SimLayout::GANG_WINDOW; }
    u32 CompareDataAddrGet() override { return SimLayout::COMPARE_DATA; }
    u32 CompareMaskAddrGet() override { return SimLayout::COMPARE_MASK; }
    const char* JobStringGet(int index) override;
    u8 OptionFlagGet(int index) override;
    u32 SingleSktBaseAddrGet() override { return SimLayout::SINGLE_WINDOW; }
    void PinConfigInit(int count, ...) override;
    u8 MisCompare(AlgorithmTypes::DEV_OP_E op, u8 dutMask, u32 address, u16 value) override;
    int SectorSelectGet(int kind, u32 sector) override;
    void SectorSelectSet(int kind, u32 sector, int on) override;
    void SectorSelectApply() override;
    void HWModeSet(int mode) override { m_hw_mode = mode; }
    void* MemAlloc(u32 size) override;
    void MemFree(void* p) override;
    int SFValueGet(const char* name, u32* value) override;
    int SFDataGet(const char* name, void** data) override;
    void EvtLogPost(const char* text) override;
    int PinChk(int pin) override;
    [[noreturn]] void ExceptionThrow(u32 code, u16 line, const char* file, const char* message) override;
    void SocketStateSet(int state, int socket) override;
    u32* OpInfoGet() override { return m_opinfo; }
    int SocketStateGet(u16 socket) override;
    u32 WorkSpaceGet(void** base) override;
    u32 ImageBufGet(u32 offset, void** dst, u32 length) override;
    void ReadPhaseSet(int phase) override { m_read_phase = phase; }
    u32 HWRegAddrGet(int index) override;
    void BBScanModeSet(int on) override { m_bbscan_mode = on; }
    void PowerSeqSet(int a, int b) override { m_power_seq = a; (void)b; }
    int JobTypeGet() override { return m_job_type; }
    int ImageStreamCtrl(int mode, u64* a, u64* b, u64* c) override;
    // Image stream for the streaming path: the job runner's own when attached, else the
    // stream model.
    std::function<int(int mode, u64*, u64*, u64*)> image_stream;
    ImageStream stream;

    int HWMode() const { return m_hw_mode; }
    int ReadPhase() const { return m_read_phase; }
    int BBScanMode() const { return m_bbscan_mode; }
    const std::vector<std::pair<int, std::vector<int>>>& PinConfigCalls() const { return m_pin_config; }

private:
    void SocketToFpga(int socket, bool active);

    std::map<std::string, u32> m_values;
    std::map<std::string, std::vector<u8>> m_data;
    std::vector<std::string> m_value_reads;
    std::vector<std::string> m_evtlog;
    void ReleaseQuarantine(size_t keep_bytes);

    std::map<void*, u32> m_allocs;
    std::deque<std::pair<void*, u32>> m_quarantine;
    std::set<void*> m_freed;
    size_t m_quarantine_bytes = 0;
    std::vector<std::string> m_mem_faults;
    long m_alloc_calls = 0;
    long m_fail_alloc_from = -1;
    struct FreeDeleter {
        void operator()(u8* p) const { std::free(p); }
    };
    std::unique_ptr<u8, FreeDeleter> m_workspace;
    u32 m_workspace_size = 0;
    std::vector<u8> m_image;
    std::string m_image_size_text = "0";
    std::map<int, std::string> m_job_strings;
    int m_job_type = 1;
    u32 m_opinfo[8] = {0};
    std::map<int, u8> m_option_flags;
    std::map<int, std::set<u32>> m_selected;
    std::map<int, std::map<u32, bool>> m_staged;
    int m_apply_count = 0;
    std::vector<MisCompareRecord> m_miscompares;
    long m_stop_at = -1;
    bool m_take_out = true;
    bool m_stop_request = false;
    long m_stop_evt_at = -1;
    long m_evt_calls = 0;
    std::vector<HostError> m_errors;
    int m_socket_state[4] = {1, 1, 1, 1};
    u16 m_supply[3] = {0, 0, 0};
    std::map<int, int> m_pins;
    std::map<int, u32> m_reg_addr;
    int m_hw_mode = 0;
    int m_read_phase = 0;
    int m_bbscan_mode = 0;
    int m_power_seq = 0;
    std::vector<std::pair<int, std::vector<int>>> m_pin_config;
};

}  // namespace sim
