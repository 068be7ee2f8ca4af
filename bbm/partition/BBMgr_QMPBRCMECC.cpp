#include "bbm/partition/BBMgr_QMP_BRCM_ECC.h"

namespace {
constexpr PartitionLayout kLayout = QualcommMPFLayout("..\\BBMgr_QMPBRCMECC");
}

BBM_REGISTER_SCHEME(0xe7, "QMP with BRCM ECC", BBMgr_QMP_BRCM_ECC);

BBMgr_QMP_BRCM_ECC::BBMgr_QMP_BRCM_ECC(BBM_SCHEME_CTOR_PARAMS) : BBMgr_QualcommMPF(kLayout, BBM_SCHEME_CTOR_ARGS) {
    DebugPrint("BBMgr_QMP_BRCM_ECC construct\n");
}

BBMgr_QMP_BRCM_ECC::~BBMgr_QMP_BRCM_ECC() { DebugPrint("BBMgr_QMP_BRCM_ECC Destruct()\n"); }

void BBMgr_QMP_BRCM_ECC::Initialize() {
    DebugPrint("BBMgr_QMP_BRCM_ECC Initialize()\n");
    BBMgr_QualcommMPF::Initialize();
}
