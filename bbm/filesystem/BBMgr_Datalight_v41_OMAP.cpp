// "FlashFX Pro 4.1 with OMAP" (id 0xd4): the 3.0 layout with spare byte 3 of each BMP page 0
// cleared; blocks from "OMAP ECC Block Cnt" on are programmed with the on-chip ECC.
#include <cstdio>

#include "bbm/filesystem/BBMgr_Datalight_v3.h"

namespace {

constexpr bbm::SchemeFileNameText kFile = bbm::SchemeFileName(__FILE__);

}  // namespace

class BBMgrDatalight_v41_OMAP : public BBMgrDatalight_v3 {
public:
    BBMgrDatalight_v41_OMAP(BBM_SCHEME_CTOR_PARAMS) : BBMgrDatalight_v3(BBM_SCHEME_CTOR_ARGS) {
        DebugPrint("BBMgrDatalight_v41_OMAP construct\n");
    }
    ~BBMgrDatalight_v41_OMAP() override { DebugPrint("BBMgrDatalight_v41_OMAP Destruct()\n"); }

    void Initialize() override;
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    u16 QueryExpOnChipECCState(int blk) override { return blk < static_cast<int>(m_ecc_blocks) ? 0 : 15; }

private:
    const char* FileName() const override { return kFile.text; }

    u32 m_ecc_blocks = 4;
    u16 m_ecc_store = 2;
};

BBM_REGISTER_SCHEME(0xd4, "FlashFX Pro 4.1 with OMAP", BBMgrDatalight_v41_OMAP);

void BBMgrDatalight_v41_OMAP::Initialize() {
    DebugPrint("BBMgrDatalight_v41_OMAP Initialize()\n");
    BBMgrDatalight_v3::Initialize();
    m_ecc_blocks = 4;
    m_flashapi_p->SFValueGet("OMAP ECC Block Cnt", &m_ecc_blocks);
    m_ecc_store = 2;
    u32 v = 0;
    char line[128];
    if (m_flashapi_p->SFValueGet("ECC store from", &v)) {
        const u32 limit = m_spare_sz_bytes - (m_mainarea_sz_bytes / 512) * 3;
        if (v < limit) {
            m_ecc_store = static_cast<u16>(v);
        } else {
            std::snprintf(line, sizeof line, "WARNNING! The value %d of [ECC store from] is invalid, max #%d allowed\n",
                          static_cast<int>(v), static_cast<int>(limit - 1));
            m_flashapi_p->EvtLogPost(line);
        }
    }
    std::snprintf(line, sizeof line, "OMAP ECC result store from #%d byte of spare area, 0 based.\n", m_ecc_store);
    m_flashapi_p->EvtLogPost(line);
}

void BBMgrDatalight_v41_OMAP::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
    BBMgrDatalight_v3::PageDataGet(blk, page, mode, data, window);
    if (blk < m_bmp_start || page != 0) return;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        BBMgr_SwapEndian(data[s], 0, nullptr, 0);
        data[s][m_mainarea_sz_bytes + 3] = 0x00;
        BBMgr_SwapEndian(data[s], 0, nullptr, 0);
    }
}
