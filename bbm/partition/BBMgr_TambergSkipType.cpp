#include "bbm/partition/BBMgr_TambergSkipType.h"

BBM_REGISTER_SCHEME(0xcb, "Mixed style Multiple Partition", BBMgr_TambergSkipType);

namespace {

constexpr bbm::SchemeFileNameText kFile = bbm::SchemeFileName(__FILE__);

constexpr PartitionLayout kLayout = [] {
    PartitionLayout l;
    l.file = kFile.text;
    l.partitions = 2;
    l.selection = PartitionLayout::kOwnSelection;
    l.shortage_text = "Not enough blocks in partition %d on skt %d \n";
    l.end_assert = "assert failed: endPart < m_dev_blocks";
    l.start_assert = "assert failed: logBlock >= 0";
    l.mark_query = PartitionLayout::kMarksNever;
    l.mark_codes = PartitionLayout::kNoMarks;
    l.page_sizes = nullptr;
    return l;
}();

const u32 kBootBlocks = 4;     // image blocks of partition 1
const u32 kBootPartEnd = 7;    // partition 1 is blocks 0 .. 7
const u32 kSmallSpare = 20;    // below this, partition 2's spare is its bad-block limit

}  // namespace

BBMgr_TambergSkipType::BBMgr_TambergSkipType(BBM_SCHEME_CTOR_PARAMS) : BBMgr_PartitionEngine(kLayout, BBM_SCHEME_CTOR_ARGS) {
    DebugPrint("BBMgr_TambergSkipType: construct\n");
}

BBMgr_TambergSkipType::~BBMgr_TambergSkipType() { DebugPrint("BBMgr_TambergSkipType: dtor\n"); }

void BBMgr_TambergSkipType::Initialize() {
    BBMgr_PartitionEngine::Initialize();
    if (m_dev_word_size == 2)
        m_flashapi_p->EvtLogPost(
            "Warning: Mixed style for 16bit device has not been implemented yet. Only support remapping function under 16bit mode.\n");
}

u32 BBMgr_TambergSkipType::NumBlocksProgGet() { return m_img_blocks < m_dev_blocks ? m_img_blocks : m_dev_blocks; }

void BBMgr_TambergSkipType::ReadPartitionTable() {
    m_part_start[0] = 0;
    m_part_end[0] = kBootPartEnd;
    m_part_length[0] = kBootBlocks;
    m_part_max_bad[0] = kBootBlocks;
    m_part_start[1] = kBootPartEnd + 1;
    m_part_end[1] = m_dev_blocks - 1;
    m_part_length[1] = m_dev_blocks - m_blk_bad_max - m_part_start[1];
    m_part_max_bad[1] = m_blk_bad_max;
    m_flashapi_p->SFValueGet("Tamberg FileSystem Partition Length", &m_part_length[1]);
    for (u32 i = 0; i < 2; ++i) m_part_size[i] = m_part_end[i] - m_part_start[i] + 1;
    // A longer file system would run past the device and leave no spare to count against.
    if (m_part_length[1] > m_part_size[1])
        Raise(553, __LINE__, "Tamberg FileSystem Partition Length exceeds the file system partition.");
    const u32 spare = m_part_size[1] - m_part_length[1];
    if (spare < kSmallSpare) m_part_max_bad[1] = spare;
}

// The image's blocks are programmed, the rest of the device is not.
void BBMgr_TambergSkipType::SelectDataBlocks() {
    const u32 n = m_part_start[1] + m_part_length[1] - kBootBlocks;
    for (u32 b = 0; b < n; ++b) m_flashapi_p->SectorSelectSet(1, b, 1);
    for (u32 b = n; b <= m_part_end[1]; ++b) m_flashapi_p->SectorSelectSet(1, b, 0);
    m_flashapi_p->SectorSelectApply();
}

void BBMgr_TambergSkipType::CheckPartition(int s, u32 i) {
    if (m_part_bad_count[s][i] > m_part_max_bad[i])
        FailSocket(s, m_layout->shortage_text, static_cast<int>(i), static_cast<int>(SocketNumChange(s + 1)));
}

// Image block 4 + j is the j-th data block of partition 2. Partition 1's walk also writes
// image blocks 4-7; partition 2's walk, done after it, overwrites them.
void BBMgr_TambergSkipType::MapPartition(int s, u32 i) {
    const u32 first = i == 0 ? m_part_start[0] : m_part_start[1] - kBootBlocks;
    m_part_bad_count[s][i] = CountListed(s, m_part_start[i], m_part_end[i]);
    CheckPartition(s, i);
    AssertPartition(m_part_end[i], first);
    WalkPartition(s, i, first, m_part_start[i]);
}
