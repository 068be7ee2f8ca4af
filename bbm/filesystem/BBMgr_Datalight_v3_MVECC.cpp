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
    bool MapSocket(int s, u32* map) override;
    void FinishBmpPage(u8* page) override;
};

BBM_REGISTER_SCHEME(0x8e, "FlashFX Pro 3.0 with MarvelECC", BBMgrDatalight_v3MVECC);

void BBMgrDatalight_v3MVECC::Initialize() {
    BBMgrDatalight_v3::Initialize();
    if (m_spare_sz_bytes < kCodeAt + 6 * (m_mainarea_sz_bytes / 512))
        Raise(553, __LINE__, "Spare area too small for the Marvell ECC of every sector");
}

bool BBMgrDatalight_v3MVECC::BMPBufferGenerate() { return GenerateBmpPages(false); }

bool BBMgrDatalight_v3MVECC::MapSocket(int s, u32* map) {
    u32 x = 0, u = 0;
    const bool pair_in_rba = MapTopStage(s, map, x, u);
    return MapReplacements(s, map, x, u, 0) && pair_in_rba;
}

// The code of each sector from the page in byte order, stored in the page's own order.
void BBMgrDatalight_v3MVECC::FinishBmpPage(u8* page) {
    if (m_dev_word_size == 2) BBMgr_SwapEndian(page, m_page_sz_bytes, nullptr, 16);
    for (u32 m = 0; m < m_mainarea_sz_bytes / 512; ++m)
        ECC_Monahans_6BYTE(page + 512 * m, page + m_mainarea_sz_bytes + kCodeAt + 6 * m, 1);
    if (m_dev_word_size == 2) BBMgr_SwapEndian(page, m_page_sz_bytes, nullptr, 16);
}
