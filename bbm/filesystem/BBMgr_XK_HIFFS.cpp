// "MTK_MTD_MP" (0xd6, the XK HiFFS scheme): image blocks at their own numbers, a bad one
// below the reserved area of M + 2 blocks replaced from the device top, and one HiFFS map
// sector in page 0 of two map blocks, the first two good blocks of the reserved area: the
// copy with sequence 1 and the one with sequence 0.
#include <cstdio>
#include <cstring>

#include "bbm/BBSchemeGlue.h"
#include "bbm/filesystem/HiffsMapSector.h"

namespace {

const char* const kFile = "..\\BBMgr_XK_HIFFS";
// The two map blocks and every other reserved block need an entry of the one sector.
const u32 kMaxBad = hiffs::kEntries - 2;

}  // namespace

class BBMgr_XK_HIFFS : public BadBlockMgr {
public:
    BBMgr_XK_HIFFS(BBM_SCHEME_CTOR_PARAMS) : BadBlockMgr(BBM_SCHEME_CTOR_ARGS) {
        DebugPrint("BBMgr_XK_HIFFS: ctor\n");
    }
    void Initialize() override;
    void BlockNumTranslate(u32 logical, u32 phys[4]) override;
    u32 NumBlocksProgGet() override { return m_img_blocks < m_dev_blocks ? m_img_blocks : m_dev_blocks; }
    u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    bool BadBlocksReadNotify() override;
    ~BBMgr_XK_HIFFS() override;

private:
    void BuildSector(int s);

    u32 m_MapLogBlk_1 = 0;
    u32 m_MapLogBlk_2 = 0;
    u32 m_RBAStartBlock = 0;
    u32 m_Map_PhyBlk_1[4] = {0, 0, 0, 0};
    u32 m_Map_PhyBlk_2[4] = {0, 0, 0, 0};
    u8* m_MapPage0[4] = {nullptr, nullptr, nullptr, nullptr};
    u8* m_MapPage1[4] = {nullptr, nullptr, nullptr, nullptr};
};

BBM_REGISTER_SCHEME(0xd6, "MTK_MTD_MP", BBMgr_XK_HIFFS);

BBMgr_XK_HIFFS::~BBMgr_XK_HIFFS() {
    DebugPrint("BBMgr_XK_HIFFS: dtor\n");
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        delete[] m_MapPage0[s];
        delete[] m_MapPage1[s];
        m_MapPage0[s] = m_MapPage1[s] = nullptr;
    }
}

void BBMgr_XK_HIFFS::Initialize() {
    BadBlockMgr::Initialize();
    DebugPrint("BBMgr_XK_HIFFS::Initialize()\n");
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (m_MapPage0[s] == nullptr) m_MapPage0[s] = new u8[m_page_sz_bytes];
        if (m_MapPage1[s] == nullptr) m_MapPage1[s] = new u8[m_page_sz_bytes];
        std::memset(m_MapPage0[s], 0xFF, m_page_sz_bytes);
        std::memset(m_MapPage1[s], 0xFF, m_page_sz_bytes);
    }
    const u32 m = m_blk_bad_max;
    if (m > hiffs::kEntries) {
        char line[120];
        std::snprintf(line, sizeof line,
                      "ERROR: ONLY 120 bad blocks at maximum supported!, but currently m_blk_bad_max = #%d\n",
                      static_cast<int>(m));
        m_flashapi_p->EvtLogPost(line);
    }
    if (m > kMaxBad) ErrorRaise(553, __LINE__, kFile, "Too many bad block allowed");
    const u32 n = NumBlocksProgGet();
    m_MapLogBlk_1 = n - m - 1;
    m_MapLogBlk_2 = n - m - 2;
    char line[200];
    std::snprintf(line, sizeof line,
                  "The two sectors(#%d, #%d) of sector table are reserved as 'BBM map blocks' and there should be empty "
                  "in your data file\n",
                  static_cast<int>(m_MapLogBlk_1), static_cast<int>(m_MapLogBlk_2));
    m_flashapi_p->EvtLogPost(line);
    m_RBAStartBlock = m_dev_blocks - m - 2;
    // The reserved area's logical blocks would land on their own numbers beside the
    // replacements taken from the top.
    for (u32 b = m_RBAStartBlock; b < n; ++b)
        if (b != m_MapLogBlk_1 && b != m_MapLogBlk_2) m_flashapi_p->SectorSelectSet(1, b, 0);
    m_flashapi_p->SectorSelectSet(1, m_MapLogBlk_1, 1);
    m_flashapi_p->SectorSelectSet(1, m_MapLogBlk_2, 1);
    m_flashapi_p->SectorSelectApply();
}

void BBMgr_XK_HIFFS::BlockNumTranslate(u32 logical, u32 phys[4]) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        phys[s] = logical;
        for (u32 k = m_bad_listed[s]; k-- > 0;)
            if (m_bad_list[s][k].block == logical) {
                phys[s] = m_bad_list[s][k].replacement;
                break;
            }
        if (logical == m_MapLogBlk_1) phys[s] = m_Map_PhyBlk_1[s];
        if (logical == m_MapLogBlk_2) phys[s] = m_Map_PhyBlk_2[s];
    }
}

bool BBMgr_XK_HIFFS::BadBlocksReadNotify() {
    if (BadBlockMgr::BadBlocksReadNotify()) return true;
    BlockNumTranslate_Skip(m_RBAStartBlock + 1, m_Map_PhyBlk_1, m_RBAStartBlock);
    BlockNumTranslate_Skip(m_RBAStartBlock, m_Map_PhyBlk_2, m_RBAStartBlock);
    DebugPrint("m_Map_PhyBlk_1[dut 0 ~ 3] = 0x%X, 0x%X, 0x%X, 0x%X\n", m_Map_PhyBlk_1[0], m_Map_PhyBlk_1[1],
               m_Map_PhyBlk_1[2], m_Map_PhyBlk_1[3]);
    DebugPrint("m_Map_PhyBlk_2[dut 0 ~ 3] = 0x%X, 0x%X, 0x%X, 0x%X\n", m_Map_PhyBlk_2[0], m_Map_PhyBlk_2[1],
               m_Map_PhyBlk_2[2], m_Map_PhyBlk_2[3]);
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) BuildSector(s);
    return false;
}

// Entries of the reserved area: free, the map blocks, its own bad blocks, and the
// replacements from the top, which name their bad block in 24 bits.
void BBMgr_XK_HIFFS::BuildSector(int s) {
    const u32 r = m_blk_bad_max + 2;
    u32 entries[hiffs::kEntries];
    for (u32 k = 0; k < r; ++k) entries[k] = hiffs::kFree;
    entries[m_Map_PhyBlk_1[s] - m_RBAStartBlock] = hiffs::kMapBlock;
    entries[m_Map_PhyBlk_2[s] - m_RBAStartBlock] = hiffs::kMapBlock;
    BadBlkTable* list = m_bad_list[s];
    const u32 n = m_bad_listed[s];
    for (u32 i = 0; i < n; ++i) {
        const u32 b = list[i].block;
        if (b >= m_RBAStartBlock) {
            list[i].replacement = b;
            if (b < m_dev_blocks) entries[b - m_RBAStartBlock] = hiffs::kBad;
            continue;
        }
        u32 c = i == 0 ? m_dev_blocks - 1 : list[i - 1].replacement - 1;
        for (u32 k = n; k-- > 0;)
            if (list[k].block == c) --c;
        list[i].replacement = c;
        entries[c - m_RBAStartBlock] = b & 0x00FFFFFFu;
    }
    hiffs::WriteMapSector(m_MapPage1[s], 1, 0, entries, r);
    hiffs::WriteMapSector(m_MapPage0[s], 0, 0, entries, r);
}

void BBMgr_XK_HIFFS::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
    BadBlockMgr::PageDataGet(blk, page, mode, data, window);
    if (page != 0 || (blk != m_MapLogBlk_1 && blk != m_MapLogBlk_2)) return;
    mode = DATA_MODE_SET;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = blk == m_MapLogBlk_1 ? m_MapPage0[s] : m_MapPage1[s];
}
