#include "bbm/partition/BBMgr_SkipMPF_V21.h"

#include "bbm/partition/BBMgr_SkipMPF.h"

namespace {
constexpr PartitionLayout kLayout = SkipMPFLayout("..\\BBMgr_Skip_Partition_V21", 28);
}

BBM_REGISTER_SCHEME(0xd7, "Skip with Partition V21 style", BBMgr_SkipMPF_V21);

BBMgr_SkipMPF_V21::BBMgr_SkipMPF_V21(BBM_SCHEME_CTOR_PARAMS) : BBMgr_PartitionEngine(kLayout, BBM_SCHEME_CTOR_ARGS) {}

BBMgr_SkipMPF_V21::~BBMgr_SkipMPF_V21() { DebugPrint("BBMgr_SkipMPF_V21: dtor\n"); }

void BBMgr_SkipMPF_V21::InitializeStep(InitStep step, u32) {
    if (step != kBaseInitialized) return;
    m_special_range_start = 509;
    m_special_range_end = 3708;
    m_flashapi_p->SFValueGet("NXD: Special Range Start Block", &m_special_range_start);
    m_flashapi_p->SFValueGet("NXD: Special Range End Block", &m_special_range_end);
    if ((m_special_range_end - m_special_range_start + 1) % 2 != 0)
        Raise(553, __LINE__, "The special Range must have even number of blocks!");
}

bool BBMgr_SkipMPF_V21::PairedRange(u32 i, u32& first, u32& last) const {
    if (m_part_start[i] > m_special_range_start || m_special_range_end > m_part_end[i]) return false;
    first = m_special_range_start;
    last = m_special_range_end;
    return true;
}
