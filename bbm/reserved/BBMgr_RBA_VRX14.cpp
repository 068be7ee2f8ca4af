// "RBAVRX14": one table copy on block 0 in 528-byte sectors, little-endian, Reed-Solomon
// coded; user area 1 .. 959, reserved area from 960.
#include "bbm/reserved/BBMgr_VRXTable.h"

namespace {
constexpr BBMgr_VRXTable::Config kConfig{"BBMgrRBAVRX14", bbm::SchemeFileName(__FILE__),
                                         1, 959, 960, 0, 0, BBMgr_VRXTable::kTableBlock0, 1,
                                         0x8192A5A6, true, true, BBMgr_VRXTable::kPageRs528};
}

BBMgrRBAVRX14::BBMgrRBAVRX14(BBM_SCHEME_CTOR_PARAMS) : BBMgr_VRXTable(kConfig, BBM_SCHEME_CTOR_ARGS) {}

BBM_REGISTER_SCHEME(0x115, "RBAVRX14", BBMgrRBAVRX14);
