#include "bbm/partition/BBMgr_Skip_MixedECC.h"

#include "bbm/partition/BBMgr_QualcommMPF.h"

namespace {
constexpr PartitionLayout kLayout = [] {
    PartitionLayout l = QualcommMPFLayout("..\\BBMgr_Skip_MixedECC");
    l.mark_query = PartitionLayout::kMarksNever;
    l.mark_codes = PartitionLayout::kNoMarks;
    return l;
}();
}  // namespace

BBM_REGISTER_SCHEME(0x103, "Skip with mixed ECC", BBMgr_Skip_MixedECC);

BBMgr_Skip_MixedECC::BBMgr_Skip_MixedECC(BBM_SCHEME_CTOR_PARAMS) : BBMgr_PartitionEngine(kLayout, BBM_SCHEME_CTOR_ARGS) {}

BBMgr_Skip_MixedECC::~BBMgr_Skip_MixedECC() { DebugPrint("BBMgr_Skip_MixedECC: dtor\n"); }

void BBMgr_Skip_MixedECC::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
    BBMgr_PartitionEngine::PageDataGet(blk, page, mode, data, window);
    mode = DATA_MODE_GANG;
}

// With partition 2 unused (start all ones) no block reaches it.
u16 BBMgr_Skip_MixedECC::QueryExpOnChipECCState(int blk) {
    if (m_num_partitions < 2) return 0;  // before Initialize
    return static_cast<u32>(blk) < m_part_start[1] ? 0 : 0x0F;
}
