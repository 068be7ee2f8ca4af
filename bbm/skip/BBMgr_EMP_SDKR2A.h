// "EMP File System for SDKR2A": the skip placement; blocks 0 (MBBS) and 1 (IFBS) must be
// good, and the scan reads the marks through a special array of three spare bytes.
#pragma once
#include "bbm/BadBlockMgr.h"
#include "bbm/BBSchemeGlue.h"

class BBMgr_EMP_SDKR2A : public BadBlockMgr {
public:
    using BadBlockMgr::BadBlockMgr;
    void Initialize() override;
    // The skip translation from block 0; past the device raises 40 on any socket.
    void BlockNumTranslate(u32 logical, u32 phys[4]) override;
    u32 NumBlocksProgGet() override;
    u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
    bool BadBlocksReadNotify() override;
    int HasSpecialBBmark() override { return 1; }
    u16* GetSpecialBBmark() override { return m_special_bbmark; }
    ~BBMgr_EMP_SDKR2A() override;

private:
    static const u32 kMarkEntries = 9;
    u16* m_special_bbmark = nullptr;
};
