#include "bbm/partition/BBMgr_QMP_v21_En_with_BB_Limitation.h"

#include <cstdio>
#include <cstdlib>

#include "bbm/partition/BBMgr_QualcommMPF_21.h"

namespace {
constexpr PartitionLayout kLayout = QualcommMPF21Layout("..\\BBMgr_QMP_v21_En_with_BB_Limitation");
}

BBM_REGISTER_SCHEME(0x12a, "QMP v21 En with BB Limitation", BBMgr_QMP_v21_En_with_BB_Limitation);

BBMgr_QMP_v21_En_with_BB_Limitation::BBMgr_QMP_v21_En_with_BB_Limitation(BBM_SCHEME_CTOR_PARAMS)
    : BBMgr_PartitionEngine(kLayout, BBM_SCHEME_CTOR_ARGS) {}

BBMgr_QMP_v21_En_with_BB_Limitation::~BBMgr_QMP_v21_En_with_BB_Limitation() {
    DebugPrint("BBMgr_QMP_v21_En_with_BB_Limitation: dtor\n");
    std::free(m_bbl);
    m_bbl = nullptr;
}

// The special areas are read before any v2.1 setting.
void BBMgr_QMP_v21_En_with_BB_Limitation::InitializeStep(InitStep step, u32) {
    if (step != kBaseInitialized) return;
    if (m_bbl == nullptr) m_bbl = static_cast<SpecialArea*>(std::calloc(kAreas, sizeof(SpecialArea)));
    if (m_bbl == nullptr) Raise(553, __LINE__, "Malloc is not successful.");
    for (u32 k = 0; k < kAreas; ++k) {
        SpecialArea& a = m_bbl[k];
        a.start = a.end = a.max = 0xFFFFFFFFu;
        char name[64];
        std::snprintf(name, sizeof name, "BBL Partition %d Start", static_cast<int>(k + 1));
        m_flashapi_p->SFValueGet(name, &a.start);
        std::snprintf(name, sizeof name, "BBL Partition %d End", static_cast<int>(k + 1));
        m_flashapi_p->SFValueGet(name, &a.end);
        std::snprintf(name, sizeof name, "BBL Partition %d Maximum Num of BB Allowed", static_cast<int>(k + 1));
        m_flashapi_p->SFValueGet(name, &a.max);
        a.size = a.end - a.start + 1;
        if (a.end != 0xFFFFFFFFu && a.end > m_dev_blocks) Raise(553, __LINE__, "BBL Partition End Address exceeds device size.");
    }
}

// Partitions from index 16 on have no special area.
void BBMgr_QMP_v21_En_with_BB_Limitation::CheckPartition(int s, u32 i) {
    if (i < kAreas) {
        SpecialArea& a = m_bbl[i];
        a.bad_count[s] = CountListed(s, a.start, a.end);
        if (a.bad_count[s] > a.max)
            FailSocket(s, "Actual numbers of BB are over max number of BB allowed in the Special Area  %d on DUT%d \n",
                       static_cast<int>(i), static_cast<int>(SocketNumChange(s + 1)));
    }
    BBMgr_PartitionEngine::CheckPartition(s, i);
}
