#include "bbm/partition/BBMgr_MPF_IECC.h"

namespace {
constexpr PartitionLayout kLayout = StrictMPFLayout("..\\BBMgr_MPF_IECC");
}

BBM_REGISTER_SCHEME(0x101, "MPF IECC", BBMgr_MPF_IECC);

BBMgr_MPF_IECC::BBMgr_MPF_IECC(BBM_SCHEME_CTOR_PARAMS) : BBMgr_StrictMPF(kLayout, BBM_SCHEME_CTOR_ARGS) {}

BBMgr_MPF_IECC::~BBMgr_MPF_IECC() { DebugPrint("BBMgr_MPF_IECC: dtor\n"); }

void BBMgr_MPF_IECC::InitializeStep(InitStep step, u32 index) {
    if (step == kStarting) {
        m_debug_msgs = 1;
        m_flashapi_p->SFValueGet("Debug Messages in Eventlog", &m_debug_msgs);
        m_ecc_start_block = 0;
        m_flashapi_p->SFValueGet("Internal ECC Starting Block #", &m_ecc_start_block);
        PostBuildLine("BBMgr_MPF_IECC was built on %s %s  Int. ECC Block# :%d dbg:%d", m_ecc_start_block);
    }
    BBMgr_StrictMPF::InitializeStep(step, index);
}

int BBMgr_MPF_IECC::BB_TableQueryPage(int index, int& blk, int& page) { return LastFourBlocksQuery(index, blk, page); }

// A DUT mask: all four sockets or none.
u16 BBMgr_MPF_IECC::QueryExpOnChipECCState(int blk) {
    return static_cast<u32>(blk) < m_ecc_start_block ? 0 : 0x0F;
}
