// Platform services: the registered host API, error raising, socket and DUT masks,
// gang and single-socket modes, FPGA access wait states, per-DUT failure status and
// the aligned buffer pool. One object, theLM_Phapi; its state is module-wide.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "AlgorithmTypes.h"
#include "FlashProgAPI.h"
#include "regio.h"
#include "types.h"

class BadBlockMgr;

struct SocketFailStatusEntry {
    AlgorithmTypes::DEV_OP_E op;
    u64 address;
};

// An aligned-pool block is asked for by tag, so placement new picks the pool.
enum ALIGNED_BUF_E { ALIGNED_BUF };
// new (ALIGNED_BUF) T(...): a pool block. Once a host exists the pool's errors end the
// operation through the host; before that a refused block throws std::bad_alloc, so no
// constructor ever runs on a null block (AlignedBufCreate answers null instead). The
// delete form releases the newest block: C++ calls it when the constructor throws.
void* operator new(std::size_t size, ALIGNED_BUF_E);
void operator delete(void* p, ALIGNED_BUF_E) noexcept;

class LM_Phapi {
public:
    static const int MAX_SOCKET_NUM = 4;
    static const int POOL_MAX_BLOCKS = 14;
    // Pool size and block alignment: the controller's 14336 bytes in 4-byte steps; on a
    // 64-bit build objects hold 8-byte pointers, so the pool and its steps scale with them.
    static const u32 POOL_ALIGN = sizeof(void*) > 4 ? 8 : 4;
    static const u32 POOL_BYTES = 14336 * (sizeof(void*) / 4);
    static const int MAX_INIT_CALLBACKS = 10;

    LM_Phapi();

    static u8 m_initialized;
    static FlashProgAPI* m_flashapi_p;
    static BadBlockMgr* m_BBMgr_p;

    void LMRegisterAPI(FlashProgAPI* api);
    void Initialize();
    // With a registered host: the host's error call, which does not return.
    // Without: prints on the debug console and returns.
    void ExceptionThrow(u32 code, u16 line, const char* file, const char* message);

    u16 ActiveDUTMaskGet();
    u16 ActiveSocketMaskGet();
    bool ActiveReadDUTGet(u16* dut);
    bool ActiveReadSocketGet(u16* socket);
    void SetGangSktMode(u16 mask);
    void SetSingleSktMode(u16 n);
    void SetFPGAAccessWS(int ws);
    void SetNandLegacyMode(bool on);
    void SocketFailStatusSet(AlgorithmTypes::DEV_OP_E op, u8 dutMask, u64 address);
    void SocketFailStatusClear();
    void SocketFailStatusGet(int dut, AlgorithmTypes::DEV_OP_E& op, u64& address);
    u16 FPGAVerGet();
    void EnableHWByteSwap(bool on);
    void EnableAddressShift(bool on);
    void Set32BitAddressShift(int mode);
    void SetGNGWSBit(bool on);
    void ScopePinSet(bool on);
    void OSC_Control_A31(bool on, AlgorithmTypes::OSC_FREQ_E f);
    u32 SingleSktBaseAddrGet() const { return m_single_window; }
    u32 GangSktBaseAddrGet() const { return m_gang_window; }
    u32 CompareDataAddrGet() const { return m_compare_data; }
    u32 CompareMaskAddrGet() const { return m_compare_mask; }
    u32 ClockMS();
    void InitCallbackSet(void (*fn)());

    static void* AlignedBufGet(u32 size);
    static void AlignedBufFree(void* p);
    // Pool introspection for the module's own checks and tests.
    static int AlignedBufCount();
    static std::uintptr_t AlignedBufBoundary(int k);
    static std::uintptr_t AlignedBufPoolStart();

    u32 BoardTypeGet() const { return m_board_type; }
    u32 SavedWaitStatesGet() const { return m_saved_ws; }
    bool DebugToEventLog() const { return m_dbg_to_evtlog != 0; }

    // Resets the module-wide state to what static initialisation leaves (for a fresh
    // load of the module in the same process: tests, the host stand-in).
    static void ResetForNewLoad();

private:
    u32 m_saved_ws;
    u32 m_board_type;
    regio::Reg16 m_socket_ctrl;
    regio::Reg16 m_socket_mode;
    regio::Reg32 m_osc;
    regio::Reg32 m_osc2;
    regio::Reg16 m_fpga_mode;
    regio::Reg32 m_fpga_version;
    regio::Reg16 m_scope_pin;
    u32 m_single_window;
    u32 m_gang_window;
    u32 m_compare_data;
    u32 m_compare_mask;
    u8 m_dbg_to_evtlog;
    SocketFailStatusEntry SocketFailStatus[MAX_SOCKET_NUM];
    u32 m_last_clock_us;
    u32 m_clock_wraps;

    void EnsureInit();
};

extern LM_Phapi theLM_Phapi;

// Error call of the algorithm, the hardware interface and the schemes: initialises the
// platform when needed, then the host's error call. Does not return once a host exists.
void ExcErrorMsg(u32 code, u16 line, const char* file, const char* message);

u16 ActiveDUTMaskGet();
u16 ActiveSocketMaskGet();
int SysEvtChk();
void ScopePinSet(bool on);
u32 SingleSktBaseAddrGet();
u32 GangSktBaseAddrGet();

// Debug output: with "Debug Messages in Eventlog" set, to the event log, else the console.
void fc_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Splits at line breaks and into pieces of at most 85 characters, one EvtLogPost each.
void Post2EvtLog(const char* text);

void AddMallocInfo(void* p, int line, const char* file);
void RemoveMallocInfo(void* p);
void DumpMallocInfo();
int MallocInfoCount();

// Builds an object in a new aligned-pool block. No block (the pool's errors are only
// printed before a host exists): no object, null.
template <class T, class... Args>
T* AlignedBufCreate(Args&&... args) {
    void* block = LM_Phapi::AlignedBufGet(sizeof(T));
    if (block == nullptr) return nullptr;
    try {
        return new (block) T(std::forward<Args>(args)...);
    } catch (...) {
        LM_Phapi::AlignedBufFree(block);
        throw;
    }
}
