#include "bbm/partition/BBMgr_QualcommMultiFormat_21.h"

#include <cstdio>

#include "bbm/partition/BBMgr_QualcommMPF_21.h"

namespace {
constexpr PartitionLayout kLayout = QualcommMPF21Layout("..\\BBMgr_QualcommMultiFormat_21");
}

BBM_REGISTER_SCHEME(0x132, "Qualcomm Multi PartFormat 2.1", BBMgr_QualcommMultiFormat_21);

BBMgr_QualcommMultiFormat_21::BBMgr_QualcommMultiFormat_21(BBM_SCHEME_CTOR_PARAMS)
    : BBMgr_PartitionEngine(kLayout, BBM_SCHEME_CTOR_ARGS) {}

BBMgr_QualcommMultiFormat_21::~BBMgr_QualcommMultiFormat_21() { DebugPrint("BBMgr_QualcommMultiFormat_21: dtor\n"); }

void BBMgr_QualcommMultiFormat_21::InitializeStep(InitStep step, u32 index) {
    char line[80];
    switch (step) {
        case kCountRead: std::snprintf(line, sizeof line, "m_num_partitions = %d\n", static_cast<int>(m_num_partitions)); break;
        case kDataOffsetRead: std::snprintf(line, sizeof line, "m_data_offset = %d\n", static_cast<int>(m_data_offset)); break;
        case kPartitionRead:
            m_part_length[index] &= 0x7FFFFFFFu;
            std::snprintf(line, sizeof line, "QMP Partition %d Length = 0x%x\n", static_cast<int>(index), m_part_length[index]);
            break;
        default: return;
    }
    m_flashapi_p->EvtLogPost(line);
}
