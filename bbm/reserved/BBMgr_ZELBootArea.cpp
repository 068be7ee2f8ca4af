#include "bbm/reserved/BBMgr_ZELBootArea.h"

namespace {

struct BootGeometry {
    u32 main_words, pages_per_blk, boot_blocks, reserved_blocks;
};

const BootGeometry findNumBootBlocks[] = {
    {512, 32, 1024, 32},
    {2048, 64, 512, 32},
    {4096, 64, 256, 16},
};

}  // namespace

BBMgr_ZELBootArea::BBMgr_ZELBootArea(const Config& config, BBM_SCHEME_CTOR_PARAMS)
    : BadBlockMgr(BBM_SCHEME_CTOR_ARGS), m_config(config) {
    const BootGeometry* row = nullptr;
    for (const BootGeometry& g : findNumBootBlocks)
        if (g.main_words == main_words && g.pages_per_blk == pages_per_blk) row = &g;
    if (row == nullptr) ErrorRaise(40, __LINE__, m_config.file.text, "Device with these parameters is not found in table");
    m_BootAreaBlocks = row->boot_blocks;
    m_ReservedBlocks = row->reserved_blocks;
    m_AllowedBad = m_ReservedBlocks;
    for (auto& map : m_BlockMap_p) {
        map.reset(new u32[m_BootAreaBlocks]);
        for (u32 j = 0; j < m_BootAreaBlocks; ++j) map[j] = j;
    }
}

BBMgr_ZELBootArea::~BBMgr_ZELBootArea() { DebugPrint("%s: dtor\n", m_config.class_name); }

// The deselection is not applied here: that is left to the host.
void BBMgr_ZELBootArea::Initialize() {
    BadBlockMgr::Initialize();
    if (m_config.limit_setting) m_flashapi_p->SFValueGet("# of Allowable Bad Blocks in Boot Area", &m_AllowedBad);
    for (u32 b = m_BootAreaBlocks - m_ReservedBlocks; b < m_dev_blocks; ++b) m_flashapi_p->SectorSelectSet(1, b, 0);
}

u32 BBMgr_ZELBootArea::NumBlocksProgGet() {
    const u32 user = m_BootAreaBlocks - m_ReservedBlocks;
    return m_img_blocks < user ? m_img_blocks : user;
}

u32 BBMgr_ZELBootArea::NumBlocksReadGet() { return NumBlocksProgGet(); }

void BBMgr_ZELBootArea::BlockNumTranslate(u32 logical, u32 phys[4]) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = m_BlockMap_p[s][logical];
}

u32 BBMgr_ZELBootArea::BadCount(int s) const {
    if (!m_config.boot_area_only) return m_bad_listed[s];
    u32 n = 0;
    for (u32 k = 0; k < m_bad_listed[s]; ++k)
        if (m_bad_list[s][k].block < m_BootAreaBlocks) ++n;
    return n;
}

bool BBMgr_ZELBootArea::BadBlocksReadNotify() {
    bool stop = BadBlockMgr::BadBlocksReadNotify();
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        const u32 count = BadCount(s);
        if (count > m_AllowedBad) {
            EvtLogPrint(m_config.too_many_text, static_cast<int>(SocketNumChange(s + 1)), static_cast<int>(count));
            if (m_flashapi_p->MisCompare(AlgorithmTypes::DEV_OP_READ, static_cast<u8>(1u << s), 0, 1) == 0) stop = true;
        }
        MapBuild(s);
    }
    return stop;
}

// List entry k's replacement: the (k + 1)-th unlisted block down from the area's top.
void BBMgr_ZELBootArea::MapBuild(int s) {
    const u32 A = m_BootAreaBlocks, user = A - m_ReservedBlocks;
    const BadBlkTable* list = m_bad_list[s];
    const u32 n = m_bad_listed[s];
    u32* map = m_BlockMap_p[s].get();
    for (u32 j = 0; j < A; ++j) map[j] = j;
    for (u32 k = 0; k < n; ++k) {
        const u32 j = list[k].block;
        if (j >= user) continue;
        s64 h = static_cast<s64>(A) - 1 - k;
        for (u32 i = n; i-- > 0;)
            if (h <= list[i].block && list[i].block < A) --h;
        if (h < static_cast<s64>(user)) ErrorRaise(40, __LINE__, m_config.file.text, "Too many bad blocks in Device");
        map[j] = static_cast<u32>(h);
    }
}
