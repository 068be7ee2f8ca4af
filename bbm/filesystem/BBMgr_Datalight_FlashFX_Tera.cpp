// "Datalight FlashFX Tera" (id 0x107): the dBBM5.00 header in the image's last
// logical block, written to the top good block, with M = D x 20 / 1024 by
// default; its pages carry the controller's signature with two fixed bytes and
// the software code of each 512-byte sector from "ECC store from" on.
#include <cstdio>
#include <cstring>

#include "bbm/filesystem/BBMgr_Datalight_v33.h"

namespace {

constexpr bbm::SchemeFileNameText kFile = bbm::SchemeFileName(__FILE__);

const u8 kSignature512[6] = {0x42, 0x64, 0xD9, 0x12, 0x0F, 0xFF};
const u8 kSignature2048[6] = {0xFF, 0x0F, 0x42, 0x64, 0xD9, 0x12};
const u8 kFixed[2] = {0xC2, 0xC2};

}  // namespace

class BBMgr_Datalight_FlashFX_Tera : public BBMgrDbbm5 {
public:
    BBMgr_Datalight_FlashFX_Tera(BBM_SCHEME_CTOR_PARAMS)
        : BBMgrDbbm5(BBM_SCHEME_CTOR_ARGS, Dbbm5Layout{kFile.text, 20, 1, true}) {}
    ~BBMgr_Datalight_FlashFX_Tera() override { DebugPrint("BBMgr_Datalight_FlashFX_Tera: dtor\n"); }

    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;

    u32 m_ECCStoreFrom_Byte = 0;

private:
    void VariantSettingsRead() override;
};

BBM_REGISTER_SCHEME(0x107, "Datalight FlashFX Tera", BBMgr_Datalight_FlashFX_Tera);

// Codes past the spare area would be written beyond the page: such a start is
// refused.
void BBMgr_Datalight_FlashFX_Tera::VariantSettingsRead() {
    u32 v = 0;
    if (!m_flashapi_p->SFValueGet("ECC store from", &v))
        Raise(545, __LINE__, "<<ECC store from>> missed, check Database !!!");
    const s64 largest = static_cast<s64>(m_spare_sz_bytes) - 3 * Sectors();
    if (static_cast<s64>(v) > largest) {
        char line[96];
        std::snprintf(line, sizeof line,
                      "WARNNING! The value %d of [ECC store from] is invalid, max "
                      "#%d allowed\n",
                      static_cast<int>(v), static_cast<int>(largest));
        Raise(553, __LINE__, line);
    }
    m_ECCStoreFrom_Byte = v;
    DebugPrint("m_ECCStoreFrom_Byte = %x\n", m_ECCStoreFrom_Byte);
}

void BBMgr_Datalight_FlashFX_Tera::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4],
                                               ImagePageInfo& window) {
    BBMgrDbbm5::PageDataGet(blk, page, mode, data, window);
    if (!IsHeaderPage(blk, page)) return;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        u8* p = m_PageBuf[s];
        BBMgr_SwapEndian(p, 0, nullptr, 0);
        BBMgr_SwapEndian(p, 0, nullptr, 0);
        u8* spare = p + m_mainarea_sz_bytes;
        if (m_mainarea_sz_bytes == 512) {
            std::memcpy(spare, kSignature512, 6);
            std::memcpy(spare + 11, kFixed, 2);
        } else if (m_mainarea_sz_bytes == 2048) {
            std::memcpy(spare, kSignature2048, 6);
            std::memcpy(spare + 44, kFixed, 2);
        } else {
            Raise(545, __LINE__, nullptr);
        }
        SectorCodesPut(p, m_ECCStoreFrom_Byte);
        BBMgr_SwapEndian(p, 0, nullptr, 0);
    }
}
