#include "bbm/partition/BBMgr_KV410_Broadcom.h"

#include <algorithm>

#include "bbm/partition/BBMgr_QualcommMPF.h"

namespace {
constexpr PartitionLayout kLayout = [] {
    PartitionLayout l = QualcommMPFLayout("..\\BBMgr_KV410_Broadcom");
    l.shortage_text = "Not enough blocks in partition %d on DUT%d \n";
    l.mark_query = PartitionLayout::kMarksNever;
    l.mark_codes = PartitionLayout::kNoMarks;
    return l;
}();
}  // namespace

BBM_REGISTER_SCHEME(0x56, "BroadCom XOR Remapping", BBMgr_KV410_Broadcom);

BBMgr_KV410_Broadcom::BBMgr_KV410_Broadcom(BBM_SCHEME_CTOR_PARAMS) : BBMgr_PartitionEngine(kLayout, BBM_SCHEME_CTOR_ARGS) {}

BBMgr_KV410_Broadcom::~BBMgr_KV410_Broadcom() {
    DebugPrint("BBMgr_KV410_Broadcom: dtor\n");
    for (auto& p : m_xlat_bad) {
        if (p != nullptr) m_flashapi_p->MemFree(p);
        p = nullptr;
    }
}

u32 BBMgr_KV410_Broadcom::ImageBlock(u32 dev) const {
    const u32 b = BlockBytes();
    return ((dev * b ^ kXorMask) - m_dwStartOffset) / b;
}

u32 BBMgr_KV410_Broadcom::DevBlock(u32 img) const {
    const u32 b = BlockBytes();
    return ((img * b + m_dwStartOffset) ^ kXorMask) / b;
}

// Above 256 MiB of main area the offset stays as it was (0 from the start).
void BBMgr_KV410_Broadcom::StartOffsetSet() {
    const u64 d = static_cast<u64>(BlockBytes()) * m_dev_blocks;
    if (d <= 0x8000000u)
        m_dwStartOffset = 0x18000000u;
    else if (d <= 0x10000000u)
        m_dwStartOffset = 0x10000000u;
}

void BBMgr_KV410_Broadcom::ReadPartitionTable() {
    BBMgr_PartitionEngine::ReadPartitionTable();
    m_dwStartOffset = 0;
    StartOffsetSet();
    DebugPrint("m_dev_blocks = %d, m_dwStartOffset = 0x%4X\n", static_cast<int>(m_dev_blocks), m_dwStartOffset);
}

void BBMgr_KV410_Broadcom::InitializeStep(InitStep step, u32) {
    if (step != kMapsAllocated) return;
    for (auto& p : m_xlat_bad) {
        if (p == nullptr) p = static_cast<u32*>(m_flashapi_p->MemAlloc(m_blk_bad_max * 4));
        if (p == nullptr) Raise(553, __LINE__, "Malloc is not successful.");
    }
}

bool BBMgr_KV410_Broadcom::BadBlocksReadNotify() {
    if (BadBlockMgr::BadBlocksReadNotify()) return true;
    StartOffsetSet();
    TranslateBadLists();
    MapBlocks();
    return false;
}

// The base has clipped each list to m_blk_bad_max entries.
void BBMgr_KV410_Broadcom::TranslateBadLists() {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        u32* x = m_xlat_bad[s];
        for (u32 k = 0; k < m_bad_listed[s]; ++k) x[k] = ImageBlock(m_bad_list[s][k].block);
        std::sort(x, x + m_bad_listed[s]);
    }
}

void BBMgr_KV410_Broadcom::MapPartition(int s, u32 i) {
    m_remap = m_part_start[i] < kWindowBytes / BlockBytes();
    BBMgr_PartitionEngine::MapPartition(s, i);
    m_remap = true;
}

u32 BBMgr_KV410_Broadcom::ListedBlock(int s, u32 k) const {
    return m_remap ? m_xlat_bad[s][k] : m_bad_list[s][k].block;
}

u32 BBMgr_KV410_Broadcom::DeviceBlock(u32 candidate) const { return m_remap ? DevBlock(candidate) : candidate; }
