// The host programming API: the operations the module calls on the programmer's
// firmware, in slot order. The host object arrives with the start signal; the module
// sees it as ProgAPI and, for flash algorithms, as FlashProgAPI (the same object).
#pragma once
#include "AlgorithmTypes.h"
#include "types.h"

class ProgAPI {
public:
    virtual ~ProgAPI() = default;
};

class FlashProgAPI : public ProgAPI {
public:
    virtual void SupplyASet(u16 level, int flag) = 0;
    virtual void SupplyBSet(u16 level, int flag) = 0;
    virtual void SupplyCSet(u16 level, int flag) = 0;
    virtual void PinSet(int pin, int level, int a, int b) = 0;
    // Nonzero: the user asked to stop.
    virtual int SysEvtChk() = 0;
    virtual void PinFuncSet(int pin, int func, int flag) = 0;
    virtual void DelayAWait(u32 n) = 0;
    virtual void DelayBWait(u32 n) = 0;
    virtual u32 BaseAddrGet() = 0;
    virtual u32 GangSktBaseAddrGet() = 0;
    virtual u32 CompareDataAddrGet() = 0;
    virtual u32 CompareMaskAddrGet() = 0;
    // 18: image size in decimal.
    virtual const char* JobStringGet(int index) = 0;
    // 8: byte order option of 16-bit buses.
    virtual u8 OptionFlagGet(int index) = 0;
    virtual u32 SingleSktBaseAddrGet() = 0;
    // (16, we, re, ale, cle): first pin set-up call.
    virtual void PinConfigInit(int count, ...) = 0;
    // Records a failure of the DUTs in mask; 0 = stop.
    virtual u8 MisCompare(AlgorithmTypes::DEV_OP_E op, u8 dutMask, u32 address, u16 value) = 0;
    virtual int SectorSelectGet(int kind, u32 sector) = 0;
    virtual void SectorSelectSet(int kind, u32 sector, int on) = 0;
    virtual void SectorSelectApply() = 0;
    virtual void HWModeSet(int mode) = 0;
    virtual void* MemAlloc(u32 size) = 0;
    virtual void MemFree(void* p) = 0;
    // 0 = absent, *value untouched.
    virtual int SFValueGet(const char* name, u32* value) = 0;
    // 0 = absent; else *data addresses the host's bytes (returned with MemFree).
    virtual int SFDataGet(const char* name, void** data) = 0;
    virtual void EvtLogPost(const char* text) = 0;
    virtual int PinChk(int pin) = 0;
    // Ends the host's current operation; never returns.
    [[noreturn]] virtual void ExceptionThrow(u32 code, u16 line, const char* file, const char* message) = 0;
    // 4 = out of the job, 1 = back; socket 1-4.
    virtual void SocketStateSet(int state, int socket) = 0;
    // Word 0: the job's current operation.
    virtual u32* OpInfoGet() = 0;
    // 1 = active.
    virtual int SocketStateGet(u16 socket) = 0;
    virtual u32 WorkSpaceGet(void** base) = 0;
    // Copies image bytes from offset into the buffer *dst addresses; answers the count.
    virtual u32 ImageBufGet(u32 offset, void** dst, u32 length) = 0;
    virtual void ReadPhaseSet(int phase) = 0;
    virtual u32 HWRegAddrGet(int index) = 0;
    virtual void BBScanModeSet(int on) = 0;
    virtual void PowerSeqSet(int a, int b) = 0;
    // 1 = a program job.
    virtual int JobTypeGet() = 0;
    // 0 = failure.
    virtual int ImageStreamCtrl(int mode, u64* a, u64* b, u64* c) = 0;
};
