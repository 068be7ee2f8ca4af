// The combined base of a device algorithm: image paging, flash operations and 64-bit
// geometry, in that order. The image-paging part comes first in the object, so the
// full object lies that part's size before the QXAlgorithm (= FlashAlg) part handed
// to the host. Defaults raise 33 with this file's name.
#pragma once
#include "Alg64.h"
#include "AlgImagePaging.h"
#include "FlashAlg.h"

class FlashAlg64 : public AlgImagePaging, public FlashAlg, public Alg64 {
public:
    // Image-paging table.
    ~FlashAlg64() override = default;
    int Program(ImagePageInfo&) override { Unsupported(__LINE__, "FlashAlg64"); return 2; }
    int Verify(ImagePageInfo&) override { Unsupported(__LINE__, "FlashAlg64"); return 2; }
    int VerifySecProt() override { Unsupported(__LINE__, "FlashAlg64"); return 2; }
    int Read(ImagePageInfo&) override { Unsupported(__LINE__, "FlashAlg64"); return 2; }
    virtual int ReadSecProt() { Unsupported(__LINE__, "FlashAlg64"); return 2; }

    // Flash table: Program (), Verify () and Read () stay FlashAlg's.
    using FlashAlg::Program;
    using FlashAlg::Verify;
    using FlashAlg::Read;
    void PowerUp() override { Unsupported(__LINE__, "FlashAlg64"); }
    void PowerDown() override { Unsupported(__LINE__, "FlashAlg64"); }
    bool IDCheck() override { Unsupported(__LINE__, "FlashAlg64"); return false; }
    int BlankCheck() override { Unsupported(__LINE__, "FlashAlg64"); return 2; }
    int Erase() override { Unsupported(__LINE__, "FlashAlg64"); return 2; }
    int Protect() override { Unsupported(__LINE__, "FlashAlg64"); return 2; }
    int Function1(void*, int) override { Unsupported(__LINE__, "FlashAlg64"); return 0; }
    int Function2(void*, int) override { Unsupported(__LINE__, "FlashAlg64"); return 0; }
    int Function3(void*, int) override { Unsupported(__LINE__, "FlashAlg64"); return 0; }
    int Op1(void*, int) override { Unsupported(__LINE__, "FlashAlg64"); return 0; }
    int Op2(void*, int) override { Unsupported(__LINE__, "FlashAlg64"); return 0; }
    int Op3(void*, int) override { Unsupported(__LINE__, "FlashAlg64"); return 0; }
    int EraseBlock(int) override { Unsupported(__LINE__, "FlashAlg64"); return 0; }
    int ProgramBlock(int) override { Unsupported(__LINE__, "FlashAlg64"); return 0; }
    int ProtectBlock(int) override { Unsupported(__LINE__, "FlashAlg64"); return 0; }

protected:
    // Only the parts' own set-up; the device algorithm's constructor fills the rest.
    FlashAlg64(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, DEVSECTORGROUPS* groups, DEVPARMS_64* parms64)
        : FlashAlg(parms, pins, sectors), Alg64(groups, parms64) {}
};
