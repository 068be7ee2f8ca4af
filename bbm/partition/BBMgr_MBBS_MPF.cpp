#include "bbm/partition/BBMgr_MBBS_MPF.h"

#include <cstdio>

BBM_REGISTER_SCHEME(0xf3, "Multi bad block scheme multi partition style", BBMgr_MBBS_MPF);

namespace {

constexpr bbm::SchemeFileNameText kFile = bbm::SchemeFileName(__FILE__);
constexpr u32 kPageSizes[] = {512, 2048, 4096, 0};

constexpr PartitionLayout kLayout = [] {
    PartitionLayout l = MbbsPartitionLayout(kFile.text);
    l.page_sizes = kPageSizes;
    return l;
}();

const char* const kSizeSetting = "ALG_MBBS: Partition %d Size";
const char* const kBbsSetting = "ALG_MBBS: BBS %d partition";

}  // namespace

// ---- the shared partitions

BBMgr_MbbsPartitions::BBMgr_MbbsPartitions(const PartitionLayout& layout, BBM_SCHEME_CTOR_PARAMS)
    : BBMgr_PartitionEngine(layout, BBM_SCHEME_CTOR_ARGS) {}

BBMgr_MbbsPartitions::~BBMgr_MbbsPartitions() {
    for (auto& flags : m_blk_bad_flag) {
        if (flags != nullptr) m_flashapi_p->MemFree(flags);
        flags = nullptr;
    }
}

bool BBMgr_MbbsPartitions::Setting(const char* format, u32 i, u32* value) {
    char name[64];
    std::snprintf(name, sizeof name, format, static_cast<int>(i));
    return m_flashapi_p->SFValueGet(name, value) != 0;
}

void BBMgr_MbbsPartitions::Initialize() {
    BBMgr_PartitionEngine::Initialize();
    for (auto& flags : m_blk_bad_flag) {
        if (flags != nullptr) continue;
        flags = static_cast<u8*>(m_flashapi_p->MemAlloc(m_dev_blocks));
        if (flags == nullptr) Raise(553, __LINE__, "Malloc is not successful.");
    }
}

// A partition is used only when its Start, Length and Size are all given, read in that order.
void BBMgr_MbbsPartitions::ReadPartitionTable() {
    for (u32 i = 0; i < m_num_partitions; ++i) {
        u32 start = 0, length = 0, size = 0;
        const bool used = Setting(m_layout->start_setting, i, &start) && Setting(m_layout->length_setting, i, &length) &&
                          Setting(kSizeSetting, i, &size);
        if (!used) {
            m_part_start[i] = m_part_end[i] = m_part_length[i] = m_part_size[i] = 0xFFFFFFFFu;
            continue;
        }
        if (length > size) Raise(553, __LINE__, "Partition size too small for data.");
        // An unused predecessor sums to 0xFFFFFFFE and so always overlaps.
        if (i >= 1 && m_part_start[i - 1] + m_part_size[i - 1] > start) Raise(553, __LINE__, "Partition overlap.");
        m_part_start[i] = start;
        m_part_length[i] = length;
        m_part_size[i] = size;
        m_part_end[i] = start + size - 1;
    }
}

void BBMgr_MbbsPartitions::FlagListed(int s) {
    for (u32 b = 0; b < m_dev_blocks; ++b) m_blk_bad_flag[s][b] = 0;
    for (u32 k = 0; k < m_bad_listed[s]; ++k)
        if (m_bad_list[s][k].block < m_dev_blocks) m_blk_bad_flag[s][m_bad_list[s][k].block] = 1;
}

// ---- 0xf3

BBMgr_MBBS_MPF::BBMgr_MBBS_MPF(BBM_SCHEME_CTOR_PARAMS) : BBMgr_MbbsPartitions(kLayout, BBM_SCHEME_CTOR_ARGS) {}

BBMgr_MBBS_MPF::~BBMgr_MBBS_MPF() { DebugPrint("BBMgr_MBBS_MPF: dtor\n"); }

void BBMgr_MBBS_MPF::ReadPartitionTable() {
    BBMgr_MbbsPartitions::ReadPartitionTable();
    m_bbs_partition[0] = 0;
    m_bbs_partition[1] = 1;
    for (u32 j = 0; j < 2; ++j) Setting(kBbsSetting, j, &m_bbs_partition[j]);
    if (m_bbs_partition[1] <= m_bbs_partition[0]) Raise(553, __LINE__, "BBS Partition index error.");
    // A pair at the end of an odd-sized partition would take the block after it.
    for (u64 i = static_cast<u64>(m_bbs_partition[0]) + 1; i <= m_bbs_partition[1] && i < m_num_partitions; ++i)
        if (IsPartitionUsed(static_cast<u32>(i)) && m_part_size[i] % 2 != 0) Raise(553, __LINE__, "BBS 2 must be aligned to 2.");
}

bool BBMgr_MBBS_MPF::BadBlocksReadNotify() {
    const bool stop = BadBlockMgr::BadBlocksReadNotify();
    if (!stop) MapBlocks();
    return stop;
}

void BBMgr_MBBS_MPF::MapBlocks() {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        for (u32 b = 0; b < m_dev_blocks; ++b) m_blk_map[s][b] = kNotMapped;
        for (u32 i = 0; i < m_num_partitions; ++i) m_part_bad_count[s][i] = 0;
        FlagListed(s);
        // Ranges in 64 bits: a last index of 0xFFFFFFFF does not wrap the next range to 0.
        MapBlocks_Branch1(s, 0, m_bbs_partition[0]);
        MapBlocks_Branch2(s, static_cast<u64>(m_bbs_partition[0]) + 1, m_bbs_partition[1]);
        MapBlocks_Branch3(s, static_cast<u64>(m_bbs_partition[1]) + 1);
    }
}

void BBMgr_MBBS_MPF::MapInPlace(int s, u64 first, u64 last, u32 run) {
    for (u64 i = first; i <= last && i < m_num_partitions; ++i) {
        if (!IsPartitionUsed(static_cast<u32>(i))) continue;
        const u32 start = m_part_start[i], end = m_part_end[i];
        // In place, the map is indexed by the partition's own blocks.
        if (m_part_size[i] != 0) AssertPartition(end, start);
        bool placed = false;
        for (u64 b = start; b + run - 1 <= end && m_part_size[i] != 0; b += run) {
            bool good = true;
            for (u32 j = 0; j < run; ++j) good = good && m_blk_bad_flag[s][b + j] == 0;
            if (!good) continue;
            for (u32 j = 0; j < run; ++j) m_blk_map[s][b + j] = static_cast<u32>(b + j);
            placed = true;
        }
        if (placed) continue;
        FailSocket(s, m_layout->shortage_text, static_cast<int>(i), static_cast<int>(SocketNumChange(s + 1)));
        return;
    }
}

void BBMgr_MBBS_MPF::MapBlocks_Branch3(int s, u64 first) {
    for (u64 i = first; i < m_num_partitions; ++i)
        if (IsPartitionUsed(static_cast<u32>(i))) MapPartition(s, static_cast<u32>(i));
}
