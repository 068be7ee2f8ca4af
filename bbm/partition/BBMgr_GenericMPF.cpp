#include "bbm/partition/BBMgr_GenericMPF.h"

#include <cstdio>

namespace {
constexpr PartitionLayout kLayout = GenericMPFLayout("..\\BBMgr_GenericMPF");
}

BBM_REGISTER_SCHEME(0x74, "Generic Multiple Partition", BBMgr_GenericMPF);

BBMgr_GenericMPF::BBMgr_GenericMPF(BBM_SCHEME_CTOR_PARAMS) : BBMgr_PartitionEngine(kLayout, BBM_SCHEME_CTOR_ARGS) {}

BBMgr_GenericMPF::~BBMgr_GenericMPF() { DebugPrint("BBMgr_GenericMPF: dtor\n"); }

void BBMgr_GenericMPF::InitializeStep(InitStep step, u32) {
    if (step != kBaseInitialized) return;
    char line[80];
    std::snprintf(line, sizeof line, "Generic Multiple Partition was built on %s %s", __DATE__, __TIME__);
    m_flashapi_p->EvtLogPost(line);
}
