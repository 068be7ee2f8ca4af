// "RBAVRX22": "RBAVRX25" with user area 0 .. 3951, table copies in 3952 .. 3967 and the
// reserved area from 3968.
#include "bbm/reserved/BBMgr_VRXTable.h"

namespace {
// The same class name: the destructor's line is the base scheme's.
constexpr BBMgr_VRXTable::Config kConfig{"BBMgrRBAVRX25", bbm::SchemeFileName(__FILE__),
                                         0, 3952, 3968, 3952, 3953, BBMgr_VRXTable::kTableWindow, 2,
                                         0x8192A5A7, false, false, BBMgr_VRXTable::kPageBch4Gf14};
}

BBMgrRBAVRX22::BBMgrRBAVRX22(BBM_SCHEME_CTOR_PARAMS) : BBMgrRBAVRX25(kConfig, BBM_SCHEME_CTOR_ARGS) {}

BBM_REGISTER_SCHEME(0x118, "RBAVRX22", BBMgrRBAVRX22);
