// The flash interface: the job operations the host calls on a flash algorithm. Every
// operation a derived algorithm does not provide raises 33 (not supported) with this
// file's name and the operation's own line.
#pragma once
#include "QXAlgorithm.h"

class FlashAlg : public QXAlgorithm {
public:
    FlashAlg(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors);

    void ProgApiPtrSet(ProgAPI* api) override;
    void PowerUp() override { Unsupported(__LINE__, "FlashAlg"); }
    void PowerDown() override { Unsupported(__LINE__, "FlashAlg"); }
    // Slots 9-26.
    virtual bool IDCheck() { Unsupported(__LINE__, "FlashAlg"); return false; }
    virtual int BlankCheck() { Unsupported(__LINE__, "FlashAlg"); return 2; }
    virtual int Erase() { Unsupported(__LINE__, "FlashAlg"); return 2; }
    virtual int Program() { Unsupported(__LINE__, "FlashAlg"); return 2; }
    virtual int Protect() { Unsupported(__LINE__, "FlashAlg"); return 2; }
    virtual int Verify() { Unsupported(__LINE__, "FlashAlg"); return 2; }
    virtual DEVSECTORS* GetDevSectors() { return m_devsectors_p; }
    virtual u32 GetNumSectors() { return m_devparms_p ? m_devparms_p->num_sectors : 0; }
    virtual int Read() { Unsupported(__LINE__, "FlashAlg"); return 2; }
    virtual int Function1(void*, int) { Unsupported(__LINE__, "FlashAlg"); return 0; }
    virtual int Function2(void*, int) { Unsupported(__LINE__, "FlashAlg"); return 0; }
    virtual int Function3(void*, int) { Unsupported(__LINE__, "FlashAlg"); return 0; }
    virtual int Op1(void*, int) { Unsupported(__LINE__, "FlashAlg"); return 0; }
    virtual int Op2(void*, int) { Unsupported(__LINE__, "FlashAlg"); return 0; }
    virtual int Op3(void*, int) { Unsupported(__LINE__, "FlashAlg"); return 0; }
    virtual int EraseBlock(int) { Unsupported(__LINE__, "FlashAlg"); return 0; }
    virtual int ProgramBlock(int) { Unsupported(__LINE__, "FlashAlg"); return 0; }
    virtual int ProtectBlock(int) { Unsupported(__LINE__, "FlashAlg"); return 0; }
    // The deleting destructor follows ProtectBlock in the table.
    virtual ~FlashAlg() = default;

protected:
    // Error 33 without a message through the host (printed only before a host exists).
    void Unsupported(u16 line, const char* file);

    FlashProgAPI* m_flashapi_p;
    DEVSECTORS* m_devsectors_p;  // null: none
};
