#include "LM_Phapi.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "fpga_regs.h"
#include "os.h"

static const char* const kFile = "LM_Phapi";

u8 LM_Phapi::m_initialized = 0;
FlashProgAPI* LM_Phapi::m_flashapi_p = nullptr;
BadBlockMgr* LM_Phapi::m_BBMgr_p = nullptr;

namespace {

void (*InitializeCallBacks[LM_Phapi::MAX_INIT_CALLBACKS])();
int nNumInitCB = 0;

alignas(8) unsigned char PsHeapBuff[LM_Phapi::POOL_BYTES];
// Entry k = start of block k; entry (live count) = first free byte.
std::uintptr_t pPsElements[LM_Phapi::POOL_MAX_BLOCKS + 1];
int pPSCurPtrNum = 0;

std::uintptr_t RoundUp(std::uintptr_t v, u32 step) { return (v + step - 1) / step * step; }

void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DebugPrintf(const char* format, ...) {
    char buf[1000];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    OsDebugPuts(buf);
}

}  // namespace

LM_Phapi theLM_Phapi;

LM_Phapi::LM_Phapi()
    : m_saved_ws(8),
      m_board_type(0),
      m_single_window(0),
      m_gang_window(0),
      m_compare_data(0),
      m_compare_mask(0),
      m_dbg_to_evtlog(0),
      m_last_clock_us(0),
      m_clock_wraps(0) {
    SocketFailStatusClear();
}

void LM_Phapi::ResetForNewLoad() {
    m_initialized = 0;
    m_flashapi_p = nullptr;
    m_BBMgr_p = nullptr;
    nNumInitCB = 0;
    pPSCurPtrNum = 0;
    std::memset(pPsElements, 0, sizeof pPsElements);
    theLM_Phapi = LM_Phapi();
}

void LM_Phapi::EnsureInit() {
    if (!m_initialized) Initialize();
}

void LM_Phapi::LMRegisterAPI(FlashProgAPI* api) {
    if (api == nullptr) return;
    m_flashapi_p = api;
    if (!m_initialized) Initialize();
}

void LM_Phapi::Initialize() {
    if (m_flashapi_p == nullptr) {
        // Nothing to read the registers' addresses from yet.
        ExceptionThrow(32, __LINE__, kFile, "LM_Phapi::Initialize: no host API registered");
        return;
    }
    FlashProgAPI* api = m_flashapi_p;
    m_socket_ctrl = regio::Reg16(api->HWRegAddrGet(fpga::REG_SOCKET_CTRL));
    m_socket_mode = regio::Reg16(api->HWRegAddrGet(fpga::REG_SOCKET_MODE));
    m_fpga_mode = regio::Reg16(api->HWRegAddrGet(fpga::REG_FPGA_MODE));
    m_fpga_version = regio::Reg32(api->HWRegAddrGet(fpga::REG_IDENTITY));
    m_scope_pin = regio::Reg16((m_socket_ctrl.Addr() & 0xFFFF0000u) | 0x000Cu);
    m_single_window = api->SingleSktBaseAddrGet();
    m_gang_window = api->GangSktBaseAddrGet();
    m_compare_data = api->CompareDataAddrGet();
    m_compare_mask = api->CompareMaskAddrGet();
    m_osc = regio::Reg32(api->HWRegAddrGet(fpga::REG_OSC));
    m_osc2 = regio::Reg32(api->HWRegAddrGet(fpga::REG_OSC2));

    regio::Reg32 br3(memctl::BR3), br0(memctl::BR0), or3(memctl::OR3), or0(memctl::OR0);
    if ((br3.Read() & memctl::BR_BASE_MASK) == memctl::FPGA_BASE) {
        m_board_type = 1;
        m_saved_ws = (or3.Read() & memctl::OR_WS_MASK) >> memctl::OR_WS_SHIFT;
    } else if ((br0.Read() & memctl::BR_BASE_MASK) == memctl::FPGA_BASE) {
        m_board_type = 2;
        m_saved_ws = (or0.Read() & memctl::OR_WS_MASK) >> memctl::OR_WS_SHIFT;
    } else {
        m_board_type = 0;
        ExceptionThrow(37, __LINE__, kFile, "unable to determine Controller Board type");
    }

    u32 dbg = 0;
    if (api->SFValueGet("Debug Messages in Eventlog", &dbg)) m_dbg_to_evtlog = (dbg != 0);

    SocketFailStatusClear();
    m_initialized = 1;
    for (int i = 0; i < nNumInitCB; ++i) {
        DebugPrintf("LM_Phapi: InitializeCallBack_%i\n", i);
        InitializeCallBacks[i]();
    }
}

void LM_Phapi::ExceptionThrow(u32 code, u16 line, const char* file, const char* message) {
    if (m_flashapi_p != nullptr) m_flashapi_p->ExceptionThrow(code, line, file, message);
    if (message != nullptr)
        DebugPrintf("Error at %s line %d: %s\n", file, line, message);
    else
        DebugPrintf("Error at %s line %d\n", file, line);
}

void ExcErrorMsg(u32 code, u16 line, const char* file, const char* message) {
    if (LM_Phapi::m_flashapi_p != nullptr && !LM_Phapi::m_initialized) theLM_Phapi.Initialize();
    theLM_Phapi.ExceptionThrow(code, line, file, message);
}

u16 LM_Phapi::ActiveDUTMaskGet() {
    return static_cast<u16>((m_socket_ctrl.Read() & fpga::SKTCTRL_ACTIVE_MASK) >> fpga::SKTCTRL_ACTIVE_SHIFT);
}

u16 LM_Phapi::ActiveSocketMaskGet() {
    u16 duts = ActiveDUTMaskGet();
    u16 sockets = 0;
    for (int k = 0; k < MAX_SOCKET_NUM; ++k)
        if (duts & (1u << k)) sockets |= static_cast<u16>(1u << (MAX_SOCKET_NUM - 1 - k));
    return sockets;
}

bool LM_Phapi::ActiveReadDUTGet(u16* dut) {
    u16 ctrl = m_socket_ctrl.Read();
    *dut = static_cast<u16>(((ctrl & fpga::SKTCTRL_READSEL_MASK) >> fpga::SKTCTRL_READSEL_SHIFT) + 1);
    return (m_socket_mode.Read() & fpga::SKTMODE_SINGLE) != 0;
}

bool LM_Phapi::ActiveReadSocketGet(u16* socket) {
    u16 dut = 0;
    bool single = ActiveReadDUTGet(&dut);
    *socket = static_cast<u16>(5 - dut);
    return single;
}

void LM_Phapi::SetGangSktMode(u16 mask) {
    if (mask > 15) {
        ExceptionThrow(39, __LINE__, kFile, nullptr);
        return;
    }
    m_socket_mode.ClearBits(fpga::SKTMODE_SINGLE);
    u16 ctrl = m_socket_ctrl.Read();
    ctrl = static_cast<u16>((ctrl & ~fpga::SKTCTRL_ACTIVE_MASK) | (mask << fpga::SKTCTRL_ACTIVE_SHIFT));
    m_socket_ctrl.Write(ctrl);
}

void LM_Phapi::SetSingleSktMode(u16 n) {
    if (n > 4) {
        ExceptionThrow(39, __LINE__, kFile, nullptr);
        return;
    }
    m_socket_mode.SetBits(fpga::SKTMODE_SINGLE);
    u16 ctrl = m_socket_ctrl.Read();
    ctrl = static_cast<u16>(ctrl & ~(fpga::SKTCTRL_READSEL_MASK | fpga::SKTCTRL_ACTIVE_MASK));
    if (n > 0) {
        u16 dut = static_cast<u16>(n - 1);
        ctrl = static_cast<u16>(ctrl | (dut << fpga::SKTCTRL_READSEL_SHIFT) | (1u << (fpga::SKTCTRL_ACTIVE_SHIFT + dut)));
    }
    m_socket_ctrl.Write(ctrl);
}

void LM_Phapi::SetFPGAAccessWS(int ws) {
    if (m_board_type == 0) {
        ExceptionThrow(37, __LINE__, kFile, "unknown Controller Board type");
        return;
    }
    u32 value;
    if (ws == -1) {
        if (m_saved_ws > 15) {
            ExceptionThrow(39, __LINE__, kFile, nullptr);
            return;
        }
        value = m_saved_ws;
    } else if (ws >= 0 && ws <= 15) {
        value = static_cast<u32>(ws);
    } else {
        ExceptionThrow(39, __LINE__, kFile, nullptr);
        return;
    }
    regio::Reg32 orx(m_board_type == 1 ? memctl::OR3 : memctl::OR0);
    u32 reg = orx.Read();
    reg = (reg & ~memctl::OR_WS_MASK) | (value << memctl::OR_WS_SHIFT);
    orx.Write(reg);
    if (m_board_type == 1 && (orx.Read() & memctl::OR3_PATCH_BIT)) {
        DebugPrintf("LM_Phapi::SetFPGAAccessWS: patching mem controller setup\n");
        orx.ClearBits(memctl::OR3_PATCH_BIT);
    }
}

void LM_Phapi::SetNandLegacyMode(bool on) {
    if (on)
        m_fpga_mode.SetBits(fpga::MODE_LEGACY);
    else
        m_fpga_mode.ClearBits(fpga::MODE_LEGACY);
}

void LM_Phapi::SocketFailStatusSet(AlgorithmTypes::DEV_OP_E op, u8 dutMask, u64 address) {
    for (int k = 0; k < MAX_SOCKET_NUM; ++k)
        if (dutMask & (1u << k)) SocketFailStatus[k] = SocketFailStatusEntry{op, address};
}

void LM_Phapi::SocketFailStatusClear() {
    for (auto& e : SocketFailStatus) e = SocketFailStatusEntry{AlgorithmTypes::DEV_OP_NONE, 0};
}

void LM_Phapi::SocketFailStatusGet(int dut, AlgorithmTypes::DEV_OP_E& op, u64& address) {
    if (dut < 0) {
        ExceptionThrow(32, __LINE__, kFile, "assert failed: nDUT>=0");
        return;
    }
    if (dut >= MAX_SOCKET_NUM) {
        ExceptionThrow(32, __LINE__, kFile, "assert failed: nDUT<MAX_SOCKET_NUM");
        return;
    }
    op = SocketFailStatus[dut].op;
    address = SocketFailStatus[dut].address;
}

u16 LM_Phapi::FPGAVerGet() { return static_cast<u16>(m_fpga_version.Read() & 0xFFFF); }

void LM_Phapi::EnableHWByteSwap(bool on) {
    if (on)
        m_socket_ctrl.SetBits(fpga::SKTCTRL_BYTESWAP);
    else
        m_socket_ctrl.ClearBits(fpga::SKTCTRL_BYTESWAP);
}

void LM_Phapi::EnableAddressShift(bool on) {
    bool swap = (m_socket_ctrl.Read() & fpga::SKTCTRL_BYTESWAP) != 0;
    if (on == swap)
        m_fpga_mode.SetBits(fpga::MODE_ADDR_SHIFT);
    else
        m_fpga_mode.ClearBits(fpga::MODE_ADDR_SHIFT);
}

void LM_Phapi::Set32BitAddressShift(int mode) {
    u16 v = static_cast<u16>(m_fpga_mode.Read() & ~(fpga::MODE_ADDR_SHIFT_32 | fpga::MODE_ADDR_SHIFT_16));
    if (mode == 1)
        v |= fpga::MODE_ADDR_SHIFT_32;
    else if (mode == 0)
        v |= fpga::MODE_ADDR_SHIFT_16;
    m_fpga_mode.Write(v);
}

void LM_Phapi::SetGNGWSBit(bool on) {
    if (on)
        m_socket_mode.SetBits(fpga::SKTMODE_GNG_WS);
    else
        m_socket_mode.ClearBits(fpga::SKTMODE_GNG_WS);
}

void LM_Phapi::ScopePinSet(bool on) {
    if (on)
        m_scope_pin.SetBits(0x80);
    else
        m_scope_pin.ClearBits(0x80);
}

void LM_Phapi::OSC_Control_A31(bool on, AlgorithmTypes::OSC_FREQ_E f) {
    if (on) {
        m_osc.ClearBits(0x80000000u);
        u32 v = m_osc2.Read();
        m_osc2.Write((v & ~0x00FF0000u) | (static_cast<u32>(f) << 16));
        m_socket_mode.SetBits(fpga::SKTMODE_OSC_ON);
    } else {
        m_socket_mode.ClearBits(fpga::SKTMODE_OSC_ON);
        m_osc.SetBits(0x80000000u);
    }
}

u32 LM_Phapi::ClockMS() {
    u32 now = OsClockUs();
    if (now < m_last_clock_us) ++m_clock_wraps;
    m_last_clock_us = now;
    return now / 1000 + m_clock_wraps * 4294967u;
}

void LM_Phapi::InitCallbackSet(void (*fn)()) {
    if (nNumInitCB >= MAX_INIT_CALLBACKS) {
        DebugPrintf("LM_Phapi::InitCallbackSet: Max exceeded\n");
        return;
    }
    InitializeCallBacks[nNumInitCB++] = fn;
}

void* LM_Phapi::AlignedBufGet(u32 size) {
    if (pPSCurPtrNum == 0) pPsElements[0] = RoundUp(reinterpret_cast<std::uintptr_t>(PsHeapBuff), POOL_ALIGN);
    if (pPSCurPtrNum >= POOL_MAX_BLOCKS) {
        ExcErrorMsg(31, __LINE__, kFile, "too many elements allocated");
        return nullptr;
    }
    if (size == 0) size = 1;
    std::uintptr_t start = pPsElements[pPSCurPtrNum];
    std::uintptr_t end = RoundUp(start + size, POOL_ALIGN);
    if (end > reinterpret_cast<std::uintptr_t>(PsHeapBuff) + POOL_BYTES) {
        char msg[64];
        std::snprintf(msg, sizeof msg, "unable to alloc %d bytes", static_cast<int>(size));
        ExcErrorMsg(31, __LINE__, kFile, msg);
        return nullptr;
    }
    ++pPSCurPtrNum;
    pPsElements[pPSCurPtrNum] = end;
    return reinterpret_cast<void*>(start);
}

void* operator new(std::size_t size, ALIGNED_BUF_E) {
    void* p = LM_Phapi::AlignedBufGet(static_cast<u32>(size));
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void operator delete(void* p, ALIGNED_BUF_E) noexcept { LM_Phapi::AlignedBufFree(p); }

void LM_Phapi::AlignedBufFree(void* p) {
    // Releases come newest first; the pointer is not consulted.
    if (pPSCurPtrNum <= 0) return;
    if (p != nullptr && reinterpret_cast<std::uintptr_t>(p) != pPsElements[pPSCurPtrNum - 1])
        DebugPrintf("LM_Phapi::AlignedBufFree: %p is not the newest block\n", p);
    --pPSCurPtrNum;
}

int LM_Phapi::AlignedBufCount() { return pPSCurPtrNum; }
std::uintptr_t LM_Phapi::AlignedBufBoundary(int k) { return pPsElements[k]; }
std::uintptr_t LM_Phapi::AlignedBufPoolStart() { return reinterpret_cast<std::uintptr_t>(PsHeapBuff); }

u16 ActiveDUTMaskGet() {
    if (!LM_Phapi::m_initialized) theLM_Phapi.Initialize();
    return theLM_Phapi.ActiveDUTMaskGet();
}
u16 ActiveSocketMaskGet() { return theLM_Phapi.ActiveSocketMaskGet(); }
int SysEvtChk() {
    if (!LM_Phapi::m_initialized) theLM_Phapi.Initialize();
    return LM_Phapi::m_flashapi_p ? LM_Phapi::m_flashapi_p->SysEvtChk() : 0;
}
void ScopePinSet(bool on) { theLM_Phapi.ScopePinSet(on); }
u32 SingleSktBaseAddrGet() { return theLM_Phapi.SingleSktBaseAddrGet(); }
u32 GangSktBaseAddrGet() { return theLM_Phapi.GangSktBaseAddrGet(); }

void Post2EvtLog(const char* text) {
    FlashProgAPI* api = LM_Phapi::m_flashapi_p;
    if (api == nullptr || text == nullptr) return;
    const size_t kPiece = 85;
    const char* p = text;
    while (*p) {
        const char* eol = std::strchr(p, '\n');
        size_t len = eol ? static_cast<size_t>(eol - p) : std::strlen(p);
        for (size_t off = 0; off < len; off += kPiece) {
            char piece[kPiece + 1];
            size_t n = len - off < kPiece ? len - off : kPiece;
            std::memcpy(piece, p + off, n);
            piece[n] = '\0';
            api->EvtLogPost(piece);
        }
        if (!eol) break;
        p = eol + 1;
    }
}

void fc_printf(const char* format, ...) {
    char buf[1000];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    if (LM_Phapi::m_initialized && theLM_Phapi.DebugToEventLog())
        Post2EvtLog(buf);
    else
        OsDebugPuts(buf);
}

namespace {
struct MallocRecord {
    void* p;
    int line;
    char file[100];
};
std::vector<MallocRecord>* MallocInfo = nullptr;
struct MallocInfoOwner {
    MallocInfoOwner() { MallocInfo = new std::vector<MallocRecord>(); }
    ~MallocInfoOwner() {
        delete MallocInfo;
        MallocInfo = nullptr;
    }
} s_malloc_info_owner;
}  // namespace

void AddMallocInfo(void* p, int line, const char* file) {
    if (!MallocInfo) return;
    MallocRecord r{p, line, {0}};
    std::snprintf(r.file, sizeof r.file, "%s", file ? file : "");
    MallocInfo->push_back(r);
}

void RemoveMallocInfo(void* p) {
    if (!MallocInfo) return;
    for (auto it = MallocInfo->begin(); it != MallocInfo->end(); ++it) {
        if (it->p == p) {
            MallocInfo->erase(it);
            return;
        }
    }
    DebugPrintf("DynPtrArray::Remove: element not in list\n");
}

void DumpMallocInfo() {
    DebugPrintf("DumpMallocInfo:\n");
    if (!MallocInfo) return;
    for (const auto& r : *MallocInfo)
        DebugPrintf("MALLOC: p=0x%X, %s line %d\n", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(r.p)), r.file, r.line);
}

int MallocInfoCount() { return MallocInfo ? static_cast<int>(MallocInfo->size()) : 0; }
