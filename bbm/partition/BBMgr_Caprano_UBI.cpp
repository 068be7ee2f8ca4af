#include "bbm/partition/BBMgr_Caprano_UBI.h"

#include <cstdio>

#include "bbm/partition/BBMgr_QualcommMPF.h"

namespace {
constexpr PartitionLayout kLayout = [] {
    PartitionLayout l = QualcommMPFLayout("..\\BBMgr_Caprano_UBI");
    l.partitions = 256;
    l.walk_inside = true;
    l.unmapped_gets_no_data = true;
    return l;
}();
}  // namespace

BBM_REGISTER_SCHEME(0x114, "BBM_Caprano_UBI", BBMgr_Caprano_UBI);

BBMgr_Caprano_UBI::BBMgr_Caprano_UBI(BBM_SCHEME_CTOR_PARAMS) : BBMgr_PartitionEngine(kLayout, BBM_SCHEME_CTOR_ARGS) {}

BBMgr_Caprano_UBI::~BBMgr_Caprano_UBI() { DebugPrint("BBMgr_Caprano_UBI: dtor\n"); }

// The MTD start blocks are read after the mark array, also when it already existed.
void BBMgr_Caprano_UBI::InitializeStep(InitStep step, u32) {
    if (step != kMarksBuilt) return;
    struct Mtd {
        const char* setting;
        const char* line;
        u32* value;
    };
    const Mtd mtd[] = {
        {"MTD1 Start block", "m_MTD1_StartBLK=%x\n", &m_MTD1_StartBLK},
        {"MTD2 Start block", "m_MTD2_StartBLK=%x\n", &m_MTD2_StartBLK},
        {"MTD3 Start block", "m_MTD3_StartBLK=%x\n", &m_MTD3_StartBLK},
        {"MTD4 Start block", "m_MTD4_StartBLK=%x\n", &m_MTD4_StartBLK},
    };
    for (const Mtd& m : mtd)
        if (m_flashapi_p->SFValueGet(m.setting, m.value)) DebugPrint(m.line, *m.value);
}

void BBMgr_Caprano_UBI::GapDeselected(u32 i) {
    const bool used = IsPartitionUsed(i);
    if (used && i != m_num_partitions - 1) DebugPrint("PassCCCCC\n");
    if ((used && i == 0) || (!used && i > 0 && IsPartitionUsed(i - 1))) DebugPrint("m_dwPad[%d]=%x\n", static_cast<int>(i), m_part_gap[i]);
}

void BBMgr_Caprano_UBI::CheckPartition(int s, u32 i) {
    if (m_part_start[i] < m_MTD1_StartBLK) BBMgr_PartitionEngine::CheckPartition(s, i);
}

void BBMgr_Caprano_UBI::BlockUnplaced(int, u32 logical, u32 candidate) {
    if (candidate >= m_MTD1_StartBLK) DebugPrint("m_dwBlockMap[3][%x]=%x\n", logical, kNotMapped);
}

void BBMgr_Caprano_UBI::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
    if (blk >= NumBlocksProgGet() || page >= m_pages_per_blk) Raise(40, __LINE__, nullptr);
    BBMgr_PartitionEngine::PageDataGet(blk, page, mode, data, window);
}
