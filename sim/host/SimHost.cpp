#include "sim/host/SimHost.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "fpga_regs.h"
#include "sim/bus/SimBus.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define HOST_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define HOST_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define HOST_POISON(p, n) ((void)(p), (void)(n))
#define HOST_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace sim {

namespace {
const size_t kQuarantineBytes = 64u << 20;

std::string ErrorWhat(u32 c, u16 l, const std::string& f, const char* t) {
    return "host error " + std::to_string(c) + " at " + f + " line " + std::to_string(l) + (t ? std::string(": ") + t : "");
}
}  // namespace

HostError::HostError(u32 c, u16 l, std::string f, const char* t)
    : std::runtime_error(ErrorWhat(c, l, f, t)), code(c), line(l), file(std::move(f)), text(t ? t : ""), has_text(t != nullptr) {}

SimHost::SimHost() {
    for (int i = 0; i < static_cast<int>(SimLayout::REG_COUNT); ++i) m_reg_addr[i] = SimLayout::RegAddr(i);
    SetWorkSpace(1u << 20);
}

SimHost::~SimHost() {
    for (auto& a : m_allocs) std::free(a.first);
    ReleaseQuarantine(0);
}

size_t SimHost::LiveBytes() const {
    size_t n = 0;
    for (const auto& a : m_allocs) n += a.second;
    return n;
}

void SimHost::ReleaseQuarantine(size_t keep_bytes) {
    while (m_quarantine_bytes > keep_bytes && !m_quarantine.empty()) {
        auto [p, size] = m_quarantine.front();
        m_quarantine.pop_front();
        m_quarantine_bytes -= size;
        m_freed.erase(p);
        HOST_UNPOISON(p, size);
        std::free(p);
    }
}

std::optional<HostError> SimHost::RunOperation(const std::function<void()>& op) {
    try {
        op();
    } catch (const HostError& e) {
        return e;
    }
    return std::nullopt;
}

void SimHost::SetString(const std::string& name, const std::string& s) {
    std::vector<u8> bytes(s.begin(), s.end());
    bytes.push_back(0);
    m_data[name] = std::move(bytes);
}

bool SimHost::EventLogContains(const std::string& needle) const {
    for (const auto& l : m_evtlog)
        if (l.find(needle) != std::string::npos) return true;
    return false;
}

void SimHost::Select(int kind, u32 sector, bool on) {
    if (on)
        m_selected[kind].insert(sector);
    else
        m_selected[kind].erase(sector);
}

void SimHost::SelectRange(int kind, u32 first, u32 count, bool on) {
    for (u32 i = 0; i < count; ++i) Select(kind, first + i, on);
}

bool SimHost::Selected(int kind, u32 sector) const {
    auto it = m_selected.find(kind);
    return it != m_selected.end() && it->second.count(sector) != 0;
}

int SimHost::PinLevel(int pin) const {
    auto it = m_pins.find(pin);
    return it == m_pins.end() ? -1 : it->second;
}

void SimHost::SupplyASet(u16 level, int) { m_supply[0] = level; }
void SimHost::SupplyBSet(u16 level, int) { m_supply[1] = level; }
void SimHost::SupplyCSet(u16 level, int) { m_supply[2] = level; }

void SimHost::PinSet(int pin, int level, int, int) {
    m_pins[pin] = level;
    if (on_pin_set) on_pin_set(pin, level);
}

int SimHost::SysEvtChk() {
    ++m_evt_calls;
    if (m_stop_evt_at > 0 && m_evt_calls >= m_stop_evt_at) return 1;
    return m_stop_request ? 1 : 0;
}

void SimHost::PinFuncSet(int pin, int func, int) { m_pins[pin] = func; }

void SimHost::DelayAWait(u32 n) {
    if (on_delay_a) on_delay_a(n);
}

void SimHost::DelayBWait(u32 n) {
    if (on_delay_b) on_delay_b(n);
}

const char* SimHost::JobStringGet(int index) {
    if (index == 18) return m_image_size_text.c_str();
    auto it = m_job_strings.find(index);
    return it == m_job_strings.end() ? "" : it->second.c_str();
}

u8 SimHost::OptionFlagGet(int index) {
    auto it = m_option_flags.find(index);
    return it == m_option_flags.end() ? 0 : it->second;
}

void SimHost::PinConfigInit(int count, ...) {
    std::vector<int> args;
    va_list ap;
    va_start(ap, count);
    // The module passes the four strobe pins after the count.
    for (int i = 0; i < 4; ++i) args.push_back(va_arg(ap, int));
    va_end(ap);
    m_pin_config.emplace_back(count, args);
}

u8 SimHost::MisCompare(AlgorithmTypes::DEV_OP_E op, u8 dutMask, u32 address, u16 value) {
    m_miscompares.push_back(MisCompareRecord{op, dutMask, address, value});
    bool stop = m_stop_at > 0 && static_cast<long>(m_miscompares.size()) >= m_stop_at;
    if (m_take_out && !stop) {
        for (int k = 0; k < 4; ++k)
            if (dutMask & (1u << k)) SocketStateSet(4, 4 - k);
        // Go on while any socket is still in the job.
        bool any = false;
        for (int s = 1; s <= 4; ++s) any = any || m_socket_state[s - 1] == 1;
        if (!any) stop = true;
    }
    return stop ? 0 : 1;
}

int SimHost::SectorSelectGet(int kind, u32 sector) { return Selected(kind, sector) ? 1 : 0; }

void SimHost::SectorSelectSet(int kind, u32 sector, int on) { m_staged[kind][sector] = on != 0; }

void SimHost::SectorSelectApply() {
    ++m_apply_count;
    for (auto& [kind, changes] : m_staged)
        for (auto& [sector, on] : changes) Select(kind, sector, on);
    m_staged.clear();
}

void* SimHost::MemAlloc(u32 size) {
    ++m_alloc_calls;
    if (m_fail_alloc_from > 0 && m_alloc_calls >= m_fail_alloc_from) return nullptr;
    void* p = std::malloc(size ? size : 1);
    if (p) {
        m_allocs[p] = size;
        m_freed.erase(p);
    }
    return p;
}

void SimHost::MemFree(void* p) {
    if (p == nullptr) return;
    auto it = m_allocs.find(p);
    if (it == m_allocs.end()) {
        m_mem_faults.push_back(m_freed.count(p) ? "MemFree of a pointer freed twice"
                                                : "MemFree of a pointer the host did not hand out");
        return;
    }
    u32 size = it->second ? it->second : 1;
    m_allocs.erase(it);
    HOST_POISON(p, size);
    m_quarantine.emplace_back(p, size);
    m_quarantine_bytes += size;
    m_freed.insert(p);
    ReleaseQuarantine(kQuarantineBytes);
}

int SimHost::SFValueGet(const char* name, u32* value) {
    m_value_reads.emplace_back(name);
    auto it = m_values.find(name);
    if (it == m_values.end()) return 0;
    *value = it->second;
    return 1;
}

int SimHost::SFDataGet(const char* name, void** data) {
    m_value_reads.emplace_back(name);
    auto it = m_data.find(name);
    if (it == m_data.end()) return 0;
    // A host buffer the caller may give back with MemFree.
    void* p = MemAlloc(static_cast<u32>(it->second.size()));
    if (p == nullptr) return 0;
    if (!it->second.empty()) std::memcpy(p, it->second.data(), it->second.size());
    *data = p;
    return 1;
}

void SimHost::EvtLogPost(const char* text) { m_evtlog.emplace_back(text ? text : ""); }

int SimHost::PinChk(int pin) {
    auto it = m_pins.find(pin);
    return it == m_pins.end() ? 0 : it->second;
}

void SimHost::ExceptionThrow(u32 code, u16 line, const char* file, const char* message) {
    HostError e(code, line, file ? file : "", message);
    m_errors.push_back(e);
    throw e;
}

// The firmware's own write to the socket control register: not a module bus access.
void SimHost::SocketToFpga(int socket, bool active) {
    u32 addr = HWRegAddrGet(fpga::REG_SOCKET_CTRL);
    SimBus& bus = TheBus();
    u32 bit = 1u << (fpga::SKTCTRL_ACTIVE_SHIFT + (4 - socket));
    u32 v = bus.Peek(addr, 2);
    bus.Poke(addr, 2, active ? (v | bit) : (v & ~bit));
}

void SimHost::SocketStateSet(int state, int socket) {
    if (socket < 1 || socket > 4) return;
    m_socket_state[socket - 1] = state;
    SocketToFpga(socket, state == 1);
}

int SimHost::SocketStateGet(u16 socket) {
    if (socket < 1 || socket > 4) return 0;
    return m_socket_state[socket - 1];
}

u32 SimHost::WorkSpaceGet(void** base) {
    *base = m_workspace.get();
    return m_workspace_size;
}

u32 SimHost::ImageBufGet(u32 offset, void** dst, u32 length) {
    if (dst == nullptr || *dst == nullptr || offset >= m_image.size()) return 0;
    u32 n = static_cast<u32>(std::min<size_t>(length, m_image.size() - offset));
    std::memcpy(*dst, m_image.data() + offset, n);
    return n;
}

u32 SimHost::HWRegAddrGet(int index) {
    auto it = m_reg_addr.find(index);
    return it == m_reg_addr.end() ? 0 : it->second;
}

int SimHost::ImageStreamCtrl(int mode, u64* a, u64* b, u64* c) {
    return image_stream ? image_stream(mode, a, b, c) : stream.Ctrl(mode, a, b, c);
}

}  // namespace sim
