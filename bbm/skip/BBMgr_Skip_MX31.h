// "Skip_MX31": whole-device images for an i.MX31 target, 2112-byte pages. The boot area's
// first eight pages come from the socket's copy, whose 528-byte sectors carry the sector
// code and a 10-bit code of their first three spare bytes.
#pragma once
#include "bbm/skip/BootAreaSkip.h"

class BBMgr_Skip_MX31 : public BBMgr_BootAreaSkip {
public:
    BBMgr_Skip_MX31(BBM_SCHEME_CTOR_PARAMS);
    ~BBMgr_Skip_MX31() override;

    static const Layout kLayout;

protected:
    void GeometryCheck() override;
    [[noreturn]] void SignatureMissing(u32 index) override;
    void PatchCopy(int dut, u8* copy) override;
};
