#include "bbm/partition/BBMgr_StrictMPF.h"

#include <cstdarg>
#include <cstdio>

#include "LM_Phapi.h"

BBMgr_StrictMPF::~BBMgr_StrictMPF() {
    for (auto& p : m_page_buf) {
        if (p != nullptr) m_flashapi_p->MemFree(p);
        p = nullptr;
    }
    if (m_blk_buf != nullptr) m_flashapi_p->MemFree(m_blk_buf);
    m_blk_buf = nullptr;
}

void BBMgr_StrictMPF::InitializeStep(InitStep step, u32) {
    if (step != kBaseInitialized) return;
    auto keep = [this](u8*& p, u32 bytes) {
        if (p != nullptr) return;
        p = static_cast<u8*>(m_flashapi_p->MemAlloc(bytes));
        if (p == nullptr) Raise(553, __LINE__, "Malloc is not successful.");
    };
    for (auto& p : m_page_buf) keep(p, m_page_sz_bytes);
    keep(m_blk_buf, m_dev_blocks);
}

void BBMgr_StrictMPF::ReadPartitionTable() {
    for (u32 i = 0; i < m_num_partitions; ++i) {
        ReadPartition(i);
        CheckPartitionSettings(i);
    }
    m_part_count = 0;
    for (u32 i = 0; i < m_num_partitions; ++i)
        if (IsPartitionUsed(i)) m_part_count = i + 1;
}

// The preceding entry's end is compared whatever it holds, so an entry in use after one not
// in use overlaps it.
void BBMgr_StrictMPF::CheckPartitionSettings(u32 i) {
    if (m_part_end[i] == kNotMapped) return;
    if (m_part_end[i] < m_part_start[i]) {
        PartitionSettingRefused(kStartAfterEnd, i);
        Raise(553, __LINE__, "Partition Start address exceeds end address.");
    }
    if (m_part_size[i] < m_part_length[i]) {
        PartitionSettingRefused(kLengthPastSize, i);
        Raise(553, __LINE__, m_length_text);
    }
    if (i > 0 && m_part_start[i] <= m_part_end[i - 1]) {
        PartitionSettingRefused(kOverlap, i);
        Raise(553, __LINE__, "Partition overlap.");
    }
}

void BBMgr_StrictMPF::PostBuildLine(const char* format, u32 value) {
    char line[120];
    std::snprintf(line, sizeof line, format, __DATE__, __TIME__, static_cast<int>(value), static_cast<int>(m_debug_msgs));
    m_flashapi_p->EvtLogPost(line);
}

void BBMgr_StrictMPF::Post(const char* format, ...) {
    char line[120];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(line, sizeof line, format, ap);
    va_end(ap);
    m_flashapi_p->EvtLogPost(line);
}

void BBMgr_StrictMPF::BlockNumTranslate(u32 logical, u32 phys[4]) {
    if (logical > m_dev_blocks - 1) Raise(552, __LINE__, "Wrong Block # Passed In");
    BBMgr_PartitionEngine::BlockNumTranslate(logical, phys);
}

bool BBMgr_StrictMPF::BadBlocksReadNotify() {
    if (BBMgr_PartitionEngine::BadBlocksReadNotify()) return true;
    PrintListings();
    return false;
}

void BBMgr_StrictMPF::PrintListings() {
    const u16 active = ActiveDUTMaskGet();
    for (int dut = 3; dut >= 0; --dut)
        if (active & (1u << dut))
            for (u32 j = 0; j < m_part_count; ++j) PrintPartitionTable(dut, j);
    for (int dut = 3; dut >= 0; --dut) PrintMappedBlocks(dut);
}

void BBMgr_StrictMPF::PrintPartitionTable(int dut, u32 j) {
    if (j == 0) Post("Skt P StartB EndB Size BB");
    if (!IsPartitionUsed(j)) return;
    Post("%3X %1X %4d %4d %4d %4d", static_cast<unsigned>(4 - dut), static_cast<unsigned>(j),
         static_cast<int>(m_part_start[j]), static_cast<int>(m_part_end[j]), static_cast<int>(m_part_length[j]),
         static_cast<int>(m_part_bad_count[dut][j]));
}

void BBMgr_StrictMPF::PrintMappedBlocks(int dut) {
    for (u32 k = 0; k < m_bad_listed[dut]; ++k) {
        const u32 b = m_bad_list[dut][k].block;
        Post("SKT:%d, Blocks mapped %d --> %d", 4 - dut, static_cast<int>(b), static_cast<int>(m_blk_map[dut][b]));
    }
}

int BBMgr_StrictMPF::LastFourBlocksQuery(int index, int& blk, int& page) const {
    if (index < 0 || index > 3) return 0;
    blk = static_cast<int>(m_dev_blocks) - 4 + index;
    page = 0;
    return 1;
}
