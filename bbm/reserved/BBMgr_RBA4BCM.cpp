// "BCM Rererved Style": 32 reserved blocks per 1024 at the top; the table in page 0 of the
// block 32 (main areas above 2048 bytes: 16) below them and of the block just below them,
// big-endian, with the BCH-4 code over GF(2^13); their other pages keep the image's data.
#include "bbm/reserved/BBMgr_VRXTable.h"

namespace {
constexpr BBMgr_VRXTable::Config kConfig{"BBMgrRBA4BCM", bbm::SchemeFileName(__FILE__),
                                         0, 0, 0, 0, 0, BBMgr_VRXTable::kTableSearch, 2,
                                         0x8192A5A7, false, false, BBMgr_VRXTable::kPageBch4Gf13,
                                         BBMgr_VRXTable::kGeometryTopPer1024, BBMgr_VRXTable::kWalkUpToTable,
                                         false, false};
}

BBMgrRBA4BCM::BBMgrRBA4BCM(BBM_SCHEME_CTOR_PARAMS) : BBMgr_VRXTable(kConfig, BBM_SCHEME_CTOR_ARGS) {}

BBM_REGISTER_SCHEME(0xc1, "BCM Rererved Style", BBMgrRBA4BCM);
