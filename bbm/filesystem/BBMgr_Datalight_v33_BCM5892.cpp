// "FlashFX Pro 3.3 with BCM5892" (id 0xd0): the 3.3 header pages carry in their
// spare area the controller's signature, the software code of each 512-byte
// sector from "ECC store from" on and, right after them, two bytes of the code
// over the first spare bytes.
#include <cstdio>
#include <cstring>

#include "bbm/codes/Hamming.h"
#include "bbm/filesystem/BBMgr_Datalight_v33.h"

namespace {

constexpr bbm::SchemeFileNameText kFile = bbm::SchemeFileName(__FILE__);

const u8 kSignature512[5] = {0x42, 0x64, 0xD9, 0x12, 0x0F};
const u8 kSignature2048[5] = {0x0F, 0x42, 0x64, 0xD9, 0x12};

}  // namespace

class BBMgrDatalight_v33_BCM5892 : public BBMgrDatalight_v33 {
public:
    BBMgrDatalight_v33_BCM5892(BBM_SCHEME_CTOR_PARAMS)
        : BBMgrDatalight_v33(BBM_SCHEME_CTOR_ARGS, Dbbm5Layout{kFile.text, 24, 2, false}) {
        DebugPrint("BBMgrDatalight_v33_BCM5892 construct\n");
    }
    ~BBMgrDatalight_v33_BCM5892() override { DebugPrint("BBMgrDatalight_v33_BCM5892 Destruct()\n"); }

    void Initialize() override;
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    bool BadBlocksReadNotify() override { return BBMgrDatalight_v33::BadBlocksReadNotify(); }

    u16 m_ECCStoreFrom_Byte = 32;

private:
    void SpareWork(u8* page) const;
};

BBM_REGISTER_SCHEME(0xd0, "FlashFX Pro 3.3 with BCM5892", BBMgrDatalight_v33_BCM5892);

void BBMgrDatalight_v33_BCM5892::Initialize() {
    DebugPrint("BBMgrDatalight_v33_BCM5892 Initialize()\n");
    BBMgrDatalight_v33::Initialize();
    m_ECCStoreFrom_Byte = m_mainarea_sz_bytes == 512 ? 8 : 32;
    const s64 largest = static_cast<s64>(m_spare_sz_bytes) - 3 * Sectors() - 2;
    u32 v = 0;
    char line[96];
    if (m_flashapi_p->SFValueGet("ECC store from", &v)) {
        if (static_cast<s64>(v) <= largest) {
            m_ECCStoreFrom_Byte = static_cast<u16>(v);
        } else {
            std::snprintf(line, sizeof line,
                          "WARNNING! The value %d of [ECC store from] is invalid, "
                          "max #%d allowed\n",
                          static_cast<int>(v), static_cast<int>(largest));
            m_flashapi_p->EvtLogPost(line);
        }
    }
    std::snprintf(line, sizeof line, "ECC result store from #%d byte of spare area, 0 based.\n", m_ECCStoreFrom_Byte);
    m_flashapi_p->EvtLogPost(line);
}

void BBMgrDatalight_v33_BCM5892::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
    BBMgrDatalight_v33::PageDataGet(blk, page, mode, data, window);
    if (!IsHeaderPage(blk, page)) return;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) SpareWork(m_PageBuf[s]);
}

void BBMgrDatalight_v33_BCM5892::SpareWork(u8* page) const {
    const_cast<BBMgrDatalight_v33_BCM5892*>(this)->BBMgr_SwapEndian(page, 0, nullptr, 0);
    u8* spare = page + m_mainarea_sz_bytes;
    u32 covered = 0;
    if (m_mainarea_sz_bytes == 512) {
        std::memcpy(spare, kSignature512, 5);
        covered = 8;
    } else if (m_mainarea_sz_bytes == 2048) {
        std::memcpy(spare + 1, kSignature2048, 5);
        covered = 32;
    } else {
        Raise(553, __LINE__, "Page size note supported yet!\n");
    }
    SectorCodesPut(page, m_ECCStoreFrom_Byte);
    u8 block[512];
    std::memset(block, 0xFF, sizeof block);
    std::memcpy(block, spare, covered);
    u8 stored[3];
    codes::NANDSwEccStore(codes::NANDCalcSwEcc(block, 512), stored);
    u8* at = spare + m_ECCStoreFrom_Byte + 3 * Sectors();
    at[0] = stored[0];
    at[1] = static_cast<u8>(stored[1] >> 4 | (stored[2] & 0x0F) << 4);
    const_cast<BBMgrDatalight_v33_BCM5892*>(this)->BBMgr_SwapEndian(page, 0, nullptr, 0);
}
