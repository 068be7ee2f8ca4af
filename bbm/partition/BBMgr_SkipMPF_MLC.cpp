#include "bbm/partition/BBMgr_SkipMPF_MLC.h"

#include "bbm/BlankProgramPage.h"
#include "bbm/partition/BBMgr_QualcommMPF.h"

namespace {
constexpr PartitionLayout kLayout = [] {
    PartitionLayout l = QualcommMPFLayout("..\\BBMgr_SkipMPF_MLC");
    l.shortage_text = "Not enough blocks in partition %d on DUT%d \n";
    l.mark_entries = 64;
    l.page_sizes = nullptr;
    return l;
}();
}  // namespace

BBM_REGISTER_SCHEME(0x99, "Multiple Parition Skip for MLC", BBMgr_SkipMPF_MLC);

BBMgr_SkipMPF_MLC::BBMgr_SkipMPF_MLC(BBM_SCHEME_CTOR_PARAMS) : BBMgr_PartitionEngine(kLayout, BBM_SCHEME_CTOR_ARGS) {}

BBMgr_SkipMPF_MLC::~BBMgr_SkipMPF_MLC() { DebugPrint("BBMgr_SkipMPF_MLC: dtor\n"); }

// The whole page with its spare area decides, whatever the bus width.
void BBMgr_SkipMPF_MLC::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
    BBMgr_PartitionEngine::PageDataGet(blk, page, mode, data, window);
    mode = DATA_MODE_GANG;
    if (!BlankProgramPage(m_flashapi_p, blk, page, data[0], m_page_sz_bytes)) return;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = nullptr;
}
