#include "bbm/partition/BBMgr_SkipMPF_OMAP.h"

#include "bbm/partition/BBMgr_SkipMPF.h"

namespace {
constexpr PartitionLayout kLayout = [] {
    PartitionLayout l = SkipMPFBootLayout("..\\BBMgr_Skip_Partition_OMAP_boot");
    l.reserves_from = 1;  // partition 1's reserve is set by the scheme
    return l;
}();
}  // namespace

BBM_REGISTER_SCHEME(0x78, "Skip with Partition style", BBMgr_SkipMPF_OMAP);

BBMgr_SkipMPF_OMAP::BBMgr_SkipMPF_OMAP(BBM_SCHEME_CTOR_PARAMS)
    : BBMgr_PartitionEngine(kLayout, BBM_SCHEME_CTOR_ARGS), m_boot_page_bytes((m_main_words + m_spare_words) * m_dev_word_size) {}

BBMgr_SkipMPF_OMAP::~BBMgr_SkipMPF_OMAP() { DebugPrint("BBMgr_SkipMPF_OMAP: dtor\n"); }

// Partition 1 holds as many copies as it has blocks but one: its last block is the reserve.
void BBMgr_SkipMPF_OMAP::SelectDataBlocks() {
    if (m_num_partitions > 0) {
        for (u32 b = m_part_start[0]; b < m_part_end[0]; ++b) m_flashapi_p->SectorSelectSet(1, b, 1);
        Deselect(m_part_end[0]);
        m_part_length[0] = m_part_size[0] - 1;
    }
    BBMgr_PartitionEngine::SelectDataBlocks();
}

// Image block 0, pages with their spare areas, into the host's work space.
void BBMgr_SkipMPF_OMAP::InitializeStep(InitStep step, u32) {
    if (step != kMapsAllocated) return;
    const u32 bytes = m_boot_page_bytes * m_pages_per_blk;
    void* ws = nullptr;
    const u32 ws_bytes = m_flashapi_p->WorkSpaceGet(&ws);
    if (ws == nullptr || ws_bytes < bytes) Raise(545, __LINE__, "Work space too small for image block 0.");
    m_boot_buf = static_cast<u8*>(ws);
    if (m_flashapi_p->ImageBufGet(0, &ws, bytes) < bytes) Raise(552, __LINE__, "ImageBufGet Failed");
}

void BBMgr_SkipMPF_OMAP::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
    if (m_num_partitions == 0 || blk > m_part_end[0]) {
        BBMgr_PartitionEngine::PageDataGet(blk, page, mode, data, window);
        return;
    }
    if (page >= m_pages_per_blk) Raise(40, __LINE__, nullptr);
    mode = DATA_MODE_SET;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = m_boot_buf + page * m_page_sz_bytes;
    DropUnmapped(blk, mode, data);
}
