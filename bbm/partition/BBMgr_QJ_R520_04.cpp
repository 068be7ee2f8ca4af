#include "bbm/partition/BBMgr_QJ_R520_04.h"

#include "bbm/partition/BBMgr_QualcommMPF_21.h"

namespace {
constexpr PartitionLayout kLayout = [] {
    PartitionLayout l = QualcommMPF21Layout("..\\BBMgr_QJ_R520_04");
    l.shortage = PartitionLayout::kUnsignedShortage;
    l.search = PartitionLayout::kWholeList;
    l.mark_position_in_bytes = false;
    // Blocks of the first partition that are bad stay selected but have no device block.
    l.unmapped_gets_no_data = true;
    return l;
}();
}  // namespace

BBM_REGISTER_SCHEME(0xb6, "Haldemiron R520 0.4", BBMgr_QJ_R520_04);

BBMgr_QJ_R520_04::BBMgr_QJ_R520_04(BBM_SCHEME_CTOR_PARAMS) : BBMgr_PartitionEngine(kLayout, BBM_SCHEME_CTOR_ARGS) {}

BBMgr_QJ_R520_04::~BBMgr_QJ_R520_04() { DebugPrint("BBMgr_QJ_R520_04: dtor\n"); }

// The first partition keeps its blocks in place, up to but not including its end block
// (and never past the device: its end is not checked against it).
void BBMgr_QJ_R520_04::MapPartition(int s, u32 i) {
    if (i != 0) {
        BBMgr_PartitionEngine::MapPartition(s, i);
        return;
    }
    for (u32 x = m_part_start[0]; x < m_part_end[0] && x < m_dev_blocks; ++x) {
        const u32 phys = x - m_data_offset_blocks;
        m_blk_map[s][x] = Listed(s, phys) ? kNotMapped : phys;
    }
}

void BBMgr_QJ_R520_04::CheckPartition(int s, u32 i) {
    BBMgr_PartitionEngine::CheckPartition(s, i);
    if (Listed(s, 7)) FailSocket(s, "Block#7 is bad on DUT%d \n", static_cast<int>(SocketNumChange(s + 1)));
}
