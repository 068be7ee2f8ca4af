// "FlashFX Pro 3.0 with MarvelECC" (id 0x8e): the 3.0 layout with its own map rule and the
// six-byte Marvell code of every 512-byte sector of a BMP page at spare byte 40 + 6m.
//
// Map rule: from the top, a bad top block (or the block below the candidate pair) pushes the
// BMP pair down, marking what it passes; then the user blocks up to D - R, in ascending
// order, take the blocks below the pair, passing over bad ones.
#include <cstdio>
#include <cstring>

#include "bbm/codes/MonahansEcc.h"
#include "bbm/filesystem/BBMgr_Datalight_v3.h"

namespace {

constexpr bbm::SchemeFileNameText kFile = bbm::SchemeFileName(__FILE__);

const u32 kCodeAt = 40;

}  // namespace

class BBMgrDatalight_v3MVECC : public BBMgrDatalight_v3 {
public:
    using BBMgrDatalight_v3::BBMgrDatalight_v3;
    ~BBMgrDatalight_v3MVECC() override { DebugPrint("BBMgrDatalight_v3MVECC: dtor\n"); }

    void Initialize() override;
    bool BMPBufferGenerate() override;

private:
    const char* FileName() const override { return kFile.text; }
    // Socket s's map; false when its BMP pair or a replacement lies below the RBA.
    bool MapTwoStages(int s, u32* map);
    void AddCodes(u8* page);
};

BBM_REGISTER_SCHEME(0x8e, "FlashFX Pro 3.0 with MarvelECC", BBMgrDatalight_v3MVECC);

void BBMgrDatalight_v3MVECC::Initialize() {
    BBMgrDatalight_v3::Initialize();
    if (m_spare_sz_bytes < kCodeAt + 6 * (m_mainarea_sz_bytes / 512))
        Raise(553, __LINE__, "Spare area too small for the Marvell ECC of every sector");
}

bool BBMgrDatalight_v3MVECC::BMPBufferGenerate() {
    u32* map = reinterpret_cast<u32*>(HostBuffer(MapEntries() * 4));
    bool stop = false;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        const u32 k = m_bad_listed[s];
        const bool in_rba = MapTwoStages(s, map);
        char line[96];
        const bool too_many = k > m_blk_bad_max || k + 2 > m_rba_size;
        // A socket that passes the count can still need blocks below the RBA.
        if (too_many || !in_rba) {
            std::snprintf(line, sizeof line, "Reserved block array too small, need:%d blocks on DUT%d \n",
                          static_cast<int>(k), s + 1);
            stop = FailSocket(s, line) || stop;
        }
        const u32 m = m_mainarea_sz_bytes;
        if ((k > 118 && m == 512) || (k > 502 && m == 2048) || (k > 1014 && m == 4096)) {
            std::snprintf(line, sizeof line, "Map table is too small for %d blocks on DUT%d \n", static_cast<int>(k),
                          s + 1);
            stop = FailSocket(s, line) || stop;
        }
        for (int copy = 0; copy < 2; ++copy) {
            BuildBmpPage(m_bmp_page[s][copy], map, copy);
            AddCodes(m_bmp_page[s][copy]);
        }
    }
    m_flashapi_p->MemFree(map);
    return stop;
}

bool BBMgrDatalight_v3MVECC::MapTwoStages(int s, u32* map) {
    const u32 top = m_dev_blocks - 1;
    const BadBlkTable* list = m_bad_list[s];
    const u32 k = m_bad_listed[s];
    u32 x = 0, u = 0;
    bool in_rba = MapTopStage(s, map, x, u);
    u32 e = 0;
    // The lowest RBA block takes part.
    for (u32 l = 0; l < k && list[l].block <= m_rba_start; ++l) {
        u32 candidate = top - u - l - e;
        for (u32 j = k; j-- > 0;)
            if (list[j].block == candidate) {
                PutEntry(map, x++, kBadRba);
                ++e;
                --candidate;
            }
        m_bad_list[s][l].replacement = candidate;
        in_rba = in_rba && candidate >= m_rba_start;
        if (list[l].block < m_rba_start) PutEntry(map, x++, list[l].block | kReplaces);
    }
    return in_rba;
}

// The code of each sector from the page in byte order, stored in the page's own order.
void BBMgrDatalight_v3MVECC::AddCodes(u8* page) {
    if (m_dev_word_size == 2) BBMgr_SwapEndian(page, m_page_sz_bytes, nullptr, 16);
    for (u32 m = 0; m < m_mainarea_sz_bytes / 512; ++m)
        ECC_Monahans_6BYTE(page + 512 * m, page + m_mainarea_sz_bytes + kCodeAt + 6 * m, 1);
    if (m_dev_word_size == 2) BBMgr_SwapEndian(page, m_page_sz_bytes, nullptr, 16);
}
