// "Qualcomm V2.1 FlashFXPro 4" (id 0x117): "Qualcomm Multiple Partition v2.1" over the whole
// device for its partitions below F, the start of the last partition, and "Datalight
// FlashFX Pro 4.1" from F to the device end.
#include <cstdio>

#include "bbm/filesystem/FxComposite.h"

namespace {

constexpr bbm::SchemeFileNameText kFile = bbm::SchemeFileName(__FILE__);

}  // namespace

class BBMgr_QualcommMPF_21_FX4 : public BBMgrFxComposite {
public:
    BBMgr_QualcommMPF_21_FX4(BBM_SCHEME_CTOR_PARAMS) : BBMgrFxComposite(BBM_SCHEME_CTOR_ARGS) { m_file = kFile.text; }
    ~BBMgr_QualcommMPF_21_FX4() override { DebugPrint("BBMgr_QualcommMPF_21_FX4: dtor\n"); }

    void Initialize() override;
    void BlockNumTranslate(u32 logical, u32 phys[4]) override;
    int ReportBadBlock(u16 dutMask, u32 blk) override;
    u16 QueryExpOnChipECCState(int) override { return 0; }

    u32 F = 0;
    u32 m_data_offset = 0;
    u32 DO = 0;
};

BBM_REGISTER_SCHEME(0x117, "Qualcomm V2.1 FlashFXPro 4", BBMgr_QualcommMPF_21_FX4);

void BBMgr_QualcommMPF_21_FX4::Initialize() {
    DebugPrint("BBMgr_QualcommMPF_21_FX4::Initialize () m_dev_word_size = #%dByte\n",
               static_cast<int>(m_dev_word_size));
    BadBlockMgr::Initialize();
    if (m_mainarea_sz_bytes != 2048) Raise(553, __LINE__, "Only 2048 page devices supportted by this BBM now");
    u32 p = 0;
    SFValueGetPrivate("QMP Max Partitions", &p, __LINE__, m_file);
    char name[48];
    std::snprintf(name, sizeof name, "QMP Partition %d Start", static_cast<int>(p) - 1);
    SFValueGetPrivate(name, &F, __LINE__, m_file);
    SFValueGetPrivate("QMP Data Offset", &m_data_offset, __LINE__, m_file);
    DO = m_data_offset / ((m_main_words + m_spare_words) * m_pages_per_blk);
    char line[48];
    std::snprintf(line, sizeof line, "m_FXstartBlock= #%d \n", static_cast<int>(F));
    m_flashapi_p->EvtLogPost(line);
    DebugPrint("m_dev_blocks= %d\n", static_cast<int>(m_dev_blocks));
    InnerSchemesInitialize(F, m_dev_blocks, 0x73, "QualcommMPF V2.1 not contructed");
}

void BBMgr_QualcommMPF_21_FX4::BlockNumTranslate(u32 logical, u32 phys[4]) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = logical;
    if (static_cast<u64>(logical) < static_cast<u64>(F) + DO)
        A->BlockNumTranslate(logical, phys);
    else if (logical < m_dev_blocks)
        TranslateByB(logical, logical < BmpStart() ? logical - DO : logical, phys);
    else
        Raise(553, __LINE__, "BlockNumTranslate() blk over range!");
}

int BBMgr_QualcommMPF_21_FX4::ReportBadBlock(u16 dutMask, u32 blk) {
    int r = BadBlockMgr::ReportBadBlock(dutMask, blk);
    if (r != 0) return r;
    if (blk < F)
        r = A->ReportBadBlock(dutMask, blk);
    else if (blk < m_dev_blocks)
        r = B->ReportBadBlock(dutMask, blk - F);
    return r;
}
