// "RBAVRX25": user area 0 .. 1975, table copies in 1976 .. 1983, reserved area from 1984.
#include "bbm/reserved/BBMgr_VRXTable.h"

namespace {
constexpr BBMgr_VRXTable::Config kConfig{"BBMgrRBAVRX25", bbm::SchemeFileName(__FILE__),
                                         0, 1976, 1984, 1976, 1977, BBMgr_VRXTable::kTableWindow, 2,
                                         0x8192A5A7, false, false, BBMgr_VRXTable::kPageBch4Gf14};
}

BBMgrRBAVRX25::BBMgrRBAVRX25(BBM_SCHEME_CTOR_PARAMS) : BBMgr_VRXTable(kConfig, BBM_SCHEME_CTOR_ARGS) {}

BBM_REGISTER_SCHEME(0x113, "RBAVRX25", BBMgrRBAVRX25);
