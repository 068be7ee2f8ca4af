// Zone skip schemes: the device is cut into zones of 1024 blocks, each with a fixed share
// of 1000 logical blocks (zone 0 may hold one more); inside a zone the listed bad blocks
// are skipped, counted from the zone's first block, so one zone's bad blocks never move
// the next zone's data. The zone's other blocks are its reserve; a socket whose zone lists
// more bad blocks than the family allows fails.
#pragma once
#include "bbm/BadBlockMgr.h"
#include "bbm/skip/SkipFamily.h"

class BBMgr_ZoneSkip : public BadBlockMgr {
public:
    static const u32 kZoneBlocks = 1024;
    static const u32 kZoneShare = 1000;

    struct Config {
        const char* class_name;      // the destructor's debug line
        bbm::SchemeFileNameText file;  // error source
        u32 zone0_extra;             // logical blocks zone 0 holds beyond the share
        u32 zone_limit;              // listed bad blocks a zone may hold
        u32 setting_mark_offset;     // "Bad Block Marker Offset" 1 moves the mark here; 0: not read
    };

    BBMgr_ZoneSkip(const Config& config, BBM_SCHEME_CTOR_PARAMS);
    void Initialize() override;
    void BlockNumTranslate(u32 logical, u32 phys[4]) override;
    u32 NumBlocksProgGet() override;
    u32 NumBlocksReadGet() override;
    bool BadBlocksReadNotify() override;
    ~BBMgr_ZoneSkip() override;

    u16 m_zones;  // whole zones of the device

private:
    u32 ZoneOf(u32 logical) const;
    // Counts dut's listed blocks per zone; the first zone over the limit, or -1.
    int ZoneOverLimit(int dut, u32* count) const;
    // Keeps the first zone_limit listed blocks of each zone, drops the rest.
    void ZonesClip(int dut);

    const Config& m_config;
};
