#include "bbm/partition/BBMgr_MTK_MTD_MP.h"

#include <cstdio>

#include "LM_Phapi.h"

BBM_REGISTER_SCHEME(0xd5, "MTK_MTD_MP", BBMgr_MTK_MTD_MP);

namespace {
constexpr bbm::SchemeFileNameText kFile = bbm::SchemeFileName(__FILE__);
}

BBMgr_MTK_MTD_MP::BBMgr_MTK_MTD_MP(BBM_SCHEME_CTOR_PARAMS) : BadBlockMgr(BBM_SCHEME_CTOR_ARGS) {
    DebugPrint("BBMgr_MTK_MTD_MP: ctor\n");
}

BBMgr_MTK_MTD_MP::~BBMgr_MTK_MTD_MP() { DebugPrint("BBMgr_MTK_MTD_MP: dtor\n"); }

void BBMgr_MTK_MTD_MP::Initialize() {
    BadBlockMgr::Initialize();
    DebugPrint("BBMgr_MTK_MTD_MP::Initialize()\n");
    const u32 block_bytes = m_mainarea_sz_bytes * m_pages_per_blk;
    for (u32 i = 0; i < kPartitions; ++i) {
        char name[48];
        u32 value = 0;
        m_part_data_start[i] = 0;
        m_part_start[i] = 0xFFFFFFFFu;
        std::snprintf(name, sizeof name, "Partition %d Physical Start", static_cast<int>(i));
        if (m_flashapi_p->SFValueGet(name, &value)) m_part_start[i] = value / block_bytes;
        m_part_length[i] = 0;
        std::snprintf(name, sizeof name, "Partition %d Data Size", static_cast<int>(i));
        if (m_flashapi_p->SFValueGet(name, &value)) {
            // The data are packed without padding: a partial last block would shift every
            // later partition's data, whichever way it were rounded.
            if (value % block_bytes != 0) {
                char text[80];
                std::snprintf(text, sizeof text, "Partition %d Data Size is not a whole number of blocks.", static_cast<int>(i));
                ErrorRaise(553, __LINE__, kFile.text, text);
            }
            m_part_length[i] = value / block_bytes;
        }
        if (i > 0) m_part_data_start[i] = m_part_data_start[i - 1] + m_part_length[i - 1];
        if (!IsPartitionUsed(i)) continue;
        char line[120];
        std::snprintf(line, sizeof line, "Partition #%d: PhyStartBlock#%d, DataStartBlock#%d, DataBlocks#%d\n", static_cast<int>(i),
                      static_cast<int>(m_part_start[i]), static_cast<int>(m_part_data_start[i]), static_cast<int>(m_part_length[i]));
        m_flashapi_p->EvtLogPost(line);
    }
    const u32 n = NumBlocksReadGet();
    for (u32 b = 0; b < n; ++b)
        if (m_flashapi_p->SectorSelectGet(1, b) && PartitionOf(b) == kPartitions) m_flashapi_p->SectorSelectSet(1, b, 0);
    m_flashapi_p->SectorSelectApply();
    m_flashapi_p->EvtLogPost("Please note data blocks should be continuously allocated, NO padding data!!!!\n");
    m_flashapi_p->EvtLogPost("Please note FW >= 5.35.00 required!!!!\n");
}

u32 BBMgr_MTK_MTD_MP::NumBlocksProgGet() { return m_img_blocks < m_dev_blocks ? m_img_blocks : m_dev_blocks; }

u32 BBMgr_MTK_MTD_MP::NumBlocksReadGet() { return NumBlocksProgGet(); }

u32 BBMgr_MTK_MTD_MP::PartitionOf(u32 blk) const {
    for (u32 i = 0; i < kPartitions; ++i)
        if (IsPartitionUsed(i) && m_part_data_start[i] <= blk && blk - m_part_data_start[i] < m_part_length[i]) return i;
    return kPartitions;
}

void BBMgr_MTK_MTD_MP::BlockNumTranslate(u32 logical, u32 phys[4]) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = logical;
    const u32 i = PartitionOf(logical);
    if (i == kPartitions) {
        DebugPrint("blk = #%d, doesn't belongs to any partition!\n", static_cast<int>(logical));
        ErrorRaise(40, __LINE__, kFile.text, nullptr);
    }
    const u32 start = logical - m_part_data_start[i] + m_part_start[i];
    // Only a socket that takes part in the job stops it when its block lies past the device.
    const u16 active = ActiveDUTMaskGet();
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        phys[s] = SkipTranslateDut(s, start, 0);
        if (phys[s] < m_dev_blocks || !(active & (1u << s))) continue;
        DebugPrint("blk = #%d, dut = #%d, translated_block_nums#%d OVER RANGE as >= #%d blcks\n", static_cast<int>(logical), s,
                   static_cast<int>(phys[s]), static_cast<int>(m_dev_blocks));
        ErrorRaise(40, __LINE__, kFile.text, nullptr);
    }
}
