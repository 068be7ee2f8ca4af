// "Monahans_FX41_MIX" (id 0xec): "Monahans BBM" over the whole device for the N bottom
// blocks and the RM reserved blocks at the top, "Datalight FlashFX Pro 4.1" for the blocks
// between them.
#include <cstdio>

#include "bbm/filesystem/FxComposite.h"

namespace {

constexpr bbm::SchemeFileNameText kFile = bbm::SchemeFileName(__FILE__);

}  // namespace

class BBMgr_Monahans_FX41_MIX : public BBMgrFxComposite {
public:
    BBMgr_Monahans_FX41_MIX(BBM_SCHEME_CTOR_PARAMS) : BBMgrFxComposite(BBM_SCHEME_CTOR_ARGS) { m_file = kFile.text; }
    ~BBMgr_Monahans_FX41_MIX() override { DebugPrint("BBMgr_Monahans_FX41_MIX: dtor\n"); }

    void Initialize() override;
    void BlockNumTranslate(u32 logical, u32 phys[4]) override;
    int ReportBadBlock(u16 dutMask, u32 blk) override;
    u16 QueryExpOnChipECCState(int blk) override { return static_cast<u32>(blk) < N ? 0 : 15; }

    u32 N = 6;
    u32 RM = 5;
};

BBM_REGISTER_SCHEME(0xec, "Monahans_FX41_MIX", BBMgr_Monahans_FX41_MIX);

void BBMgr_Monahans_FX41_MIX::Initialize() {
    DebugPrint("BBMgr_Monahans_FX41_MIX::Initialize () m_dev_word_size = #%dByte\n", static_cast<int>(m_dev_word_size));
    BadBlockMgr::Initialize();
    if (m_mainarea_sz_bytes != 2048) Raise(553, __LINE__, "Only 2048 page devices supportted by this BBM now");
    u32 v = 0;
    N = m_flashapi_p->SFValueGet("MONFX41_MIX: Monahans blocks", &v) ? v : 6;
    RM = m_flashapi_p->SFValueGet("MON: Number of Reserved blocks", &v) ? v : N - 1;
    char line[160];
    std::snprintf(line, sizeof line,
                  "Monahans Managed Area takes #%d blocks(in the front of the chip) and reserved #%d blocks for BB(at "
                  "the end of the chip)\n",
                  static_cast<int>(N), static_cast<int>(RM));
    m_flashapi_p->EvtLogPost(line);
    const u32 top = static_cast<u64>(N) + RM >= m_dev_blocks ? 0 : m_dev_blocks - RM;
    InnerSchemesInitialize(N, top, 0x6c, "Monahans not contructed");
}

void BBMgr_Monahans_FX41_MIX::BlockNumTranslate(u32 logical, u32 phys[4]) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = logical;
    if (logical < N)
        A->BlockNumTranslate(logical, phys);
    else if (logical < m_top)
        TranslateByB(logical, logical, phys);
    else
        Raise(553, __LINE__, "BlockNumTranslate() blk over range!");
}

int BBMgr_Monahans_FX41_MIX::ReportBadBlock(u16 dutMask, u32 blk) {
    int r = BadBlockMgr::ReportBadBlock(dutMask, blk);
    if (r != 0) return r;
    r = A->ReportBadBlock(dutMask, blk);
    if (blk >= N && blk < m_top) r = B->ReportBadBlock(dutMask, blk - N);
    return r;
}
