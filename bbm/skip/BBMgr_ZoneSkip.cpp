#include "bbm/skip/BBMgr_ZoneSkip.h"

#include <cstdio>

BBMgr_ZoneSkip::BBMgr_ZoneSkip(const Config& config, BBM_SCHEME_CTOR_PARAMS)
    : BadBlockMgr(BBM_SCHEME_CTOR_ARGS), m_zones(static_cast<u16>(m_dev_blocks / kZoneBlocks)), m_config(config) {
    if (m_config.setting_mark_offset != 0) MarkOffsetSettingApply(m_config.setting_mark_offset, __LINE__, m_config.file.text);
}

BBMgr_ZoneSkip::~BBMgr_ZoneSkip() { DebugPrint("%s: dtor\n", m_config.class_name); }

void BBMgr_ZoneSkip::Initialize() {
    m_zones = static_cast<u16>(m_dev_blocks / kZoneBlocks);
    if (m_zones == 0) ErrorRaise(553, __LINE__, m_config.file.text, "Device does not contain the correct number of blocks for this method");
    BadBlockMgr::Initialize();
}

u32 BBMgr_ZoneSkip::ZoneOf(u32 logical) const {
    const u32 e = m_config.zone0_extra;
    return logical < e ? 0 : (logical - e) / kZoneShare;
}

void BBMgr_ZoneSkip::BlockNumTranslate(u32 logical, u32 phys[4]) {
    const u32 z = ZoneOf(logical);
    const u32 reserve = kZoneBlocks - kZoneShare;
    const u32 start = z == 0 ? logical : logical + reserve * z - m_config.zone0_extra;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        phys[s] = SkipTranslateDut(s, start, z * kZoneBlocks);
        if (phys[s] >= m_dev_blocks) ErrorRaise(40, __LINE__, m_config.file.text, nullptr);
    }
}

u32 BBMgr_ZoneSkip::NumBlocksProgGet() {
    const u32 room = m_dev_blocks - ((kZoneBlocks - kZoneShare) * m_zones - m_config.zone0_extra);
    return m_img_blocks < room ? m_img_blocks : room;
}

u32 BBMgr_ZoneSkip::NumBlocksReadGet() { return NumBlocksProgGet(); }

bool BBMgr_ZoneSkip::BadBlocksReadNotify() {
    if (BadBlockMgr::BadBlocksReadNotify()) return true;
    bool stop = false;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        u32 count = 0;
        const int z = ZoneOverLimit(s, &count);
        if (z < 0) continue;
        char text[80];
        std::snprintf(text, sizeof text, "Too many bad blocks in DUT%d (Zone %d: %d blks)", s + 1, z, static_cast<int>(count));
        m_flashapi_p->EvtLogPost(text);
        if (m_flashapi_p->MisCompare(AlgorithmTypes::DEV_OP_READ, static_cast<u8>(1u << s), 0, 1) == 0) stop = true;
        // The failed socket is still translated: keep its blocks inside their zones.
        ZonesClip(s);
    }
    return stop;
}

int BBMgr_ZoneSkip::ZoneOverLimit(int dut, u32* count) const {
    for (u32 z = 0; z < m_zones; ++z) {
        u32 n = 0;
        for (u32 i = 0; i < m_bad_listed[dut]; ++i)
            if (m_bad_list[dut][i].block / kZoneBlocks == z) ++n;
        if (n > m_config.zone_limit) {
            *count = n;
            return static_cast<int>(z);
        }
    }
    return -1;
}

void BBMgr_ZoneSkip::ZonesClip(int dut) {
    BadBlkTable* list = m_bad_list[dut];
    u32 kept = 0;
    for (u32 i = 0; i < m_bad_listed[dut]; ++i) {
        const u32 z = list[i].block / kZoneBlocks;
        u32 in_zone = 0;
        for (u32 j = 0; j < kept; ++j)
            if (list[j].block / kZoneBlocks == z) ++in_zone;
        if (z < m_zones && in_zone >= m_config.zone_limit) continue;
        list[kept++] = list[i];
    }
    m_bad_listed[dut] = kept;
}
