// "Datalight FlashFX Pro 4.1" (id 0xd2): the 3.0 layout, with page 0 of each BMP block
// carrying the block status byte 0Fh and two copies of the header's ECC in its spare area.
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "bbm/codes/DclEcc.h"
#include "bbm/filesystem/BBMgr_Datalight_v3.h"

namespace {

constexpr bbm::SchemeFileNameText kFile = bbm::SchemeFileName(__FILE__);

}  // namespace

class BBMgrDatalight_v41 : public BBMgrDatalight_v3 {
public:
    BBMgrDatalight_v41(BBM_SCHEME_CTOR_PARAMS) : BBMgrDatalight_v3(BBM_SCHEME_CTOR_ARGS) {
        DebugPrint("BBMgrDatalight_v41 construct\n");
    }
    ~BBMgrDatalight_v41() override { DebugPrint("BBMgrDatalight_v41 Destruct()\n"); }

    void Initialize() override;
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;

private:
    const char* FileName() const override { return kFile.text; }
    void AddHeaderEcc(u8* page);

    u16 m_ecc1 = 12;
    u16 m_ecc2 = 8;
    u16 m_status_at = 7;
    bool m_hardware_ecc = false;
    bool m_header_ecc = true;
};

BBM_REGISTER_SCHEME(0xd2, "Datalight FlashFX Pro 4.1", BBMgrDatalight_v41);

void BBMgrDatalight_v41::Initialize() {
    DebugPrint("BBMgrDatalight_v41 Initialize()\n");
    BBMgrDatalight_v3::Initialize();
    const u32 last = m_spare_sz_bytes - 3;
    u32 v = 0;
    m_ecc1 = 12;
    m_ecc2 = 8;
    if (m_flashapi_p->SFValueGet("ECC1 store from", &v) && v <= last) m_ecc1 = static_cast<u16>(v);
    if (m_flashapi_p->SFValueGet("ECC2 store from", &v) && v <= last) m_ecc2 = static_cast<u16>(v);
    m_status_at = static_cast<u16>(m_ecc2 - 1);
    m_hardware_ecc = false;
    if (m_flashapi_p->SFValueGet("Hardware ECC", &v) && v == 1) {
        m_hardware_ecc = true;
        m_status_at = 3;
    }
    if (m_flashapi_p->SFValueGet("Block Status Position", &v)) m_status_at = static_cast<u16>(v);
    char line[128];
    if (m_hardware_ecc)
        std::snprintf(line, sizeof line, "HW ECC will be used for the header.");
    else
        std::snprintf(line, sizeof line, "Two copies of ECC result stored from #%d and #%d of spare area, 0 based.",
                      m_ecc1, m_ecc2);
    m_flashapi_p->EvtLogPost(line);
    if (m_status_at < m_spare_sz_bytes) {
        std::snprintf(line, sizeof line,
                      "Block Status is stored at #%dth byte of spare area, 0 based. will be updated", m_status_at);
        m_flashapi_p->EvtLogPost(line);
    }
    m_header_ecc = true;
    if (m_flashapi_p->SFValueGet("FlashFX: Header ECC", &v) && v == 0) m_header_ecc = false;
}

void BBMgrDatalight_v41::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
    BBMgrDatalight_v3::PageDataGet(blk, page, mode, data, window);
    if (blk < m_bmp_start || page != 0) return;
    const u32 copy = BmpCopy(blk);
    mode = DATA_MODE_SET;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        data[s] = m_bmp_page[s][copy];
        if (m_header_ecc) AddHeaderEcc(data[s]);
    }
}

// The status byte goes into the page as the bus holds it; the ECC bytes at their byte
// positions. Sectors stop where a copy would run into the other one.
void BBMgrDatalight_v41::AddHeaderEcc(u8* page) {
    u8* spare = page + m_mainarea_sz_bytes;
    if (m_status_at < m_spare_sz_bytes) spare[m_status_at] = 0x0F;
    if (m_hardware_ecc) return;
    BBMgr_SwapEndian(page, 0, nullptr, 0);
    const u32 distance = static_cast<u32>(std::abs(static_cast<int>(m_ecc1) - static_cast<int>(m_ecc2)));
    for (u32 k = 0; 512 * k < m_mainarea_sz_bytes && 3 * k + 3 <= distance; ++k) {
        const u32 e = DclEccGenerate(page + 512 * k, 512);
        const u8 code[3] = {static_cast<u8>(e >> 14), static_cast<u8>(e >> 6), static_cast<u8>(e << 2 | 3)};
        for (const u32 at : {m_ecc1 + 3 * k, m_ecc2 + 3 * k})
            if (at + 3 <= m_spare_sz_bytes)
                for (u32 j = 0; j < 3; ++j) spare[at + j] = code[j];
    }
    BBMgr_SwapEndian(page, 0, nullptr, 0);
}
