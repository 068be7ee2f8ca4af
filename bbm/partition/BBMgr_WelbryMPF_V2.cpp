#include "bbm/partition/BBMgr_WelbryMPF_V2.h"

#include "bbm/partition/BBMgr_WelbryMPF.h"

namespace {
constexpr PartitionLayout kLayout = WelbryMPFLayout("..\\BBMgr_WelbryMPF_V2");
}

BBM_REGISTER_SCHEME(0xdd, "Welbry Multiple Partition V2 style", BBMgr_WelbryMPF_V2);

BBMgr_WelbryMPF_V2::BBMgr_WelbryMPF_V2(BBM_SCHEME_CTOR_PARAMS) : BBMgr_PartitionEngine(kLayout, BBM_SCHEME_CTOR_ARGS) {}

BBMgr_WelbryMPF_V2::~BBMgr_WelbryMPF_V2() { DebugPrint("BBMgr_WelbryMPF_V2: dtor\n"); }

void BBMgr_WelbryMPF_V2::SelectDataBlocks() {
    m_part_used_count = 0;
    while (m_part_used_count < m_num_partitions && IsPartitionUsed(m_part_used_count)) ++m_part_used_count;
    for (u32 k = kFirstCounted; k < m_part_used_count; ++k)
        m_part_valid_pages[k] = RequiredSetting("QMP Partition %d validpagecnt", k + 1, __LINE__);
    BBMgr_PartitionEngine::SelectDataBlocks();
}

// Pages 0 .. v of a counted partition's last data block are programmed, v being the count
// less the pages of the blocks before it (a count below those wraps: nothing is cut).
void BBMgr_WelbryMPF_V2::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
    mode = DATA_MODE_GANG;
    for (u32 k = kFirstCounted; k < m_part_used_count; ++k) {
        if (m_part_start[k] + m_part_length[k] - 1 != blk) continue;
        const u32 v = m_part_valid_pages[k] - (m_part_length[k] - 1) * m_pages_per_blk;
        if (v < page && page < m_pages_per_blk) {
            for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = nullptr;
            return;
        }
    }
    BBMgr_PartitionEngine::PageDataGet(blk, page, mode, data, window);
}
