// "TI X-Loader and FFX3.0" (id 0x8d): two boot images at fixed start blocks, each skipping
// bad blocks inside its region, and above them a FlashFX area from F whose bad blocks are
// replaced from the reserved area at the top (R = the device's bad-block maximum). The BMP
// header describes the FlashFX area (R' = (D - F) x 3 / 128) and an entry for a replaced
// block b holds b - F with its odd-parity bit 31.
#include <cstdio>
#include <cstring>

#include "bbm/filesystem/BBMgr_Datalight_v3.h"

namespace {

constexpr bbm::SchemeFileNameText kFile = bbm::SchemeFileName(__FILE__);

}  // namespace

class BBMgr_TI_XL_FFX3 : public BBMgrDatalight_v3 {
public:
    using BBMgrDatalight_v3::BBMgrDatalight_v3;
    ~BBMgr_TI_XL_FFX3() override;

    void Initialize() override;
    void BlockNumTranslate(u32 logical, u32 phys[4]) override;
    bool BadBlocksReadNotify() override;
    int HasSpecialBBmark() override { return 0; }
    bool BMPBufferGenerate() override;
    void MapBlocks();

private:
    const char* FileName() const override { return kFile.text; }
    void HeaderValues(u32& uba, u32& sizeCode, u32& reserved) const override;
    bool MapSocket(int s, u32* map) override;
    // Logical blocks first .. first + count - 1 of socket s skip listed blocks from start on;
    // answers the block after the last one used.
    u32 Skip(int s, u32 first, u32 count, u32 start);

    u32 m_s1 = 0, m_s2 = 53, m_fs = 165, m_z1 = 52, m_z2 = 56;
    u32 m_padding1 = 0, m_padding2 = 0;
    u32* m_boot_map[4] = {nullptr, nullptr, nullptr, nullptr};
};

BBM_REGISTER_SCHEME(0x8d, "TI X-Loader and FFX3.0", BBMgr_TI_XL_FFX3);

BBMgr_TI_XL_FFX3::~BBMgr_TI_XL_FFX3() {
    DebugPrint("BBMgr_TI_XL_FFX3: dtor\n");
    for (u32*& map : m_boot_map) {
        if (map != nullptr) m_flashapi_p->MemFree(map);
        map = nullptr;
    }
}

void BBMgr_TI_XL_FFX3::Initialize() {
    BadBlockMgr::Initialize();
    m_s1 = 0;
    m_s2 = 53;
    m_fs = 165;
    m_z1 = 52;
    m_z2 = 56;
    m_flashapi_p->SFValueGet("TI Parition: 1st Image Start Block", &m_s1);
    m_flashapi_p->SFValueGet("TI Partition: 2nd Image Start Block", &m_s2);
    m_flashapi_p->SFValueGet("TI Partition: FS Image Start Block", &m_fs);
    m_flashapi_p->SFValueGet("TI Partition: 1st Image Code Size (blocks)", &m_z1);
    m_flashapi_p->SFValueGet("TI Partition: 2nd Image Code Size (blocks)", &m_z2);
    char line[80];
    std::snprintf(line, sizeof line, "1st ptn, start at blk #%d, total #%d blks\n", static_cast<int>(m_s1),
                  static_cast<int>(m_z1));
    m_flashapi_p->EvtLogPost(line);
    std::snprintf(line, sizeof line, "2nd ptn, start at blk #%d, total #%d blks\n", static_cast<int>(m_s2),
                  static_cast<int>(m_z2));
    m_flashapi_p->EvtLogPost(line);
    std::snprintf(line, sizeof line, "FFX ptn, start at blk #%d\n", static_cast<int>(m_fs));
    m_flashapi_p->EvtLogPost(line);
    if (!(m_s1 < m_s2 && m_s2 < m_fs && m_fs <= m_dev_blocks))
        Raise(553, __LINE__, "Image 1 followed by 2 then File System");
    // A code larger than its region would overlap the next one.
    if (m_z1 > m_s2 - m_s1 || m_z2 > m_fs - m_s2) Raise(553, __LINE__, "Image code size exceeds its partition");
    m_padding1 = m_s2 - m_s1 - m_z1;
    m_padding2 = m_fs - m_s2 - m_z2;
    for (u32*& map : m_boot_map)
        if (map == nullptr) map = reinterpret_cast<u32*>(HostBuffer(m_dev_blocks * 4));
    for (u32 b = m_s1 + m_z1; b < m_s2; ++b) m_flashapi_p->SectorSelectSet(1, b, 0);
    for (u32 b = m_s2 + m_z2; b < m_fs; ++b) m_flashapi_p->SectorSelectSet(1, b, 0);
    InitializeAreas();
}

bool BBMgr_TI_XL_FFX3::BadBlocksReadNotify() {
    if (BadBlockMgr::BadBlocksReadNotify()) return true;
    bool stop = false;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        const u32 k = m_bad_listed[s];
        const int p = static_cast<int>(SocketNumChange(s + 1));
        u32 image1 = 0, image2 = 0;
        for (u32 j = 0; j < k; ++j) {
            const u32 b = m_bad_list[s][j].block;
            if (b < m_s2) ++image1;
            if (b >= m_s2 && b < m_fs) ++image2;
        }
        char line[128];
        if (k > m_rba_size)
            std::snprintf(line, sizeof line, "Found too many bad blocks: %d, on DUT%d, max allowed is %d \n",
                          static_cast<int>(k), p, static_cast<int>(m_rba_size));
        else if (image1 > m_padding1)
            std::snprintf(line, sizeof line,
                          "There are too many bad blocks in Image 1 on the device need:%d blocks of padding on DUT%d \n",
                          static_cast<int>(m_padding1), p);
        else if (image2 > m_padding2)
            std::snprintf(line, sizeof line,
                          "There are too many bad blocks in Image 2 on the device need:%d blocks of padding on DUT%d \n",
                          static_cast<int>(m_padding2), p);
        else
            continue;
        stop = FailSocket(s, line) || stop;
    }
    if (stop) return true;
    MapBlocks();
    return BMPBufferGenerate();
}

u32 BBMgr_TI_XL_FFX3::Skip(int s, u32 first, u32 count, u32 start) {
    u32 c = start;
    for (u32 l = first; l < first + count; ++l) {
        for (bool bad = true; bad;) {
            bad = false;
            for (u32 j = 0; j < m_bad_listed[s] && !bad; ++j) bad = m_bad_list[s][j].block == c;
            if (bad) ++c;
        }
        m_boot_map[s][l] = c++;
    }
    return c;
}

// Image 1 goes on after the blocks the area below it used.
void BBMgr_TI_XL_FFX3::MapBlocks() {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        const u32 below = Skip(s, 0, m_s1, 0);
        Skip(s, m_s1, m_z1, below > m_s1 ? below : m_s1);
        for (u32 l = m_s1 + m_z1; l < m_s2; ++l) m_boot_map[s][l] = 0;
        Skip(s, m_s2, m_z2, m_s2);
        for (u32 l = m_s2 + m_z2; l < m_fs; ++l) m_boot_map[s][l] = 0;
    }
}

void BBMgr_TI_XL_FFX3::BlockNumTranslate(u32 logical, u32 phys[4]) {
    if (logical >= m_fs) {
        BBMgrDatalight_v3::BlockNumTranslate(logical, phys);
        return;
    }
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = m_boot_map[s][logical];
}

void BBMgr_TI_XL_FFX3::HeaderValues(u32& uba, u32& sizeCode, u32& reserved) const {
    const u32 area = m_dev_blocks - m_fs;
    reserved = area * 3 / 128;
    uba = area - reserved;
    sizeCode = (m_main_words * m_pages_per_blk) & 0xFFFFu;
}

bool BBMgr_TI_XL_FFX3::BMPBufferGenerate() { return GenerateBmpPages(false); }

// Blocks below F are the boot images' and are passed over.
bool BBMgr_TI_XL_FFX3::MapSocket(int s, u32* map) {
    u32 x = 0, u = 0;
    const bool pair_in_rba = MapTopStage(s, map, x, u);
    return MapReplacements(s, map, x, u, m_fs) && pair_in_rba;
}
