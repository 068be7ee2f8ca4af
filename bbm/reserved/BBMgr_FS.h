// "File System style": good blocks keep their numbers; each socket's bad blocks are
// replaced by blocks of a reserved area of X blocks at the device top. The pairs {bad block,
// replacement} go into page 0 of block 0 from byte 8 on, behind the image's first eight
// bytes; block 0 must be good.
#pragma once
#include "bbm/BBSchemeGlue.h"
#include "bbm/BadBlockMgr.h"

class BBMgrFS : public BadBlockMgr {
public:
    using BadBlockMgr::BadBlockMgr;
    ~BBMgrFS() override;

    void Initialize() override;
    void BlockNumTranslate(u32 logical, u32 phys[4]) override;
    u32 NumBlocksProgGet() override;
    u32 NumBlocksReadGet() override;
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    bool BadBlocksReadNotify() override;
    // Builds the replacements and map pages; true when the host said stop.
    bool BMPBufferGenerate();

    u32 m_usRBAStartNo = 0;
    u32 m_usRBABlkAmount = 0;
    u32 m_MapPageBytes = 0;
    u8* m_FSMap_p[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};
    u8* m_FSMapPage0_p[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};

private:
    // True when the host answered stop.
    bool FailSocket(int s, u16 value);
};
