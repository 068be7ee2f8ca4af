// The ZEL boot-area schemes: only a boot area of A blocks at the device start, whose size
// follows from the page geometry, is programmed; each bad block of its user part (the first
// A - R blocks) is replaced by a good block counted down from the area's top. No table is
// written: the target finds the replacements by the same rule.
//
// One engine; each registered id is the engine with a constant Config (which listed blocks
// count against which limit, and the message).
#pragma once
#include <memory>

#include "bbm/BBSchemeGlue.h"
#include "bbm/BadBlockMgr.h"
#include "bbm/skip/SkipFamily.h"

class BBMgr_ZELBootArea : public BadBlockMgr {
public:
    struct Config {
        const char* class_name;        // debug-console lines
        bbm::SchemeFileNameText file;  // error source
        bool limit_setting;            // "# of Allowable Bad Blocks in Boot Area" (default R)
        bool boot_area_only;           // only listed blocks below A count
        const char* too_many_text;     // socket number, count
    };

    BBMgr_ZELBootArea(const Config& config, BBM_SCHEME_CTOR_PARAMS);
    ~BBMgr_ZELBootArea() override;

    void Initialize() override;
    void BlockNumTranslate(u32 logical, u32 phys[4]) override;
    u32 NumBlocksProgGet() override;
    u32 NumBlocksReadGet() override;
    bool BadBlocksReadNotify() override;

    u32 m_BootAreaBlocks = 0;
    u32 m_ReservedBlocks = 0;
    u32 m_AllowedBad = 0;
    std::unique_ptr<u32[]> m_BlockMap_p[MAX_SOCKET_NUM];

private:
    u32 BadCount(int s) const;
    void MapBuild(int s);

    const Config& m_config;
};
