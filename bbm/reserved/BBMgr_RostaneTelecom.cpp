// "ROSTANE": 20 reserved blocks per 1024 below the last two blocks, which carry the table
// in page 0: 81 7E, then a little-endian 16-bit count and pairs, with the 3-byte Hamming code
// of main bytes 0-511 in spare bytes 6-8; their other pages keep the image's data.
#include "bbm/reserved/BBMgr_VRXTable.h"

namespace {
constexpr BBMgr_VRXTable::Config kConfig{"BBMgrROSTANE", bbm::SchemeFileName(__FILE__),
                                         0, 0, 0, 0, 0, BBMgr_VRXTable::kTableLastTwo, 0,
                                         0x817E, false, false, BBMgr_VRXTable::kPage16Bit,
                                         BBMgr_VRXTable::kGeometryBelowLastTwo, BBMgr_VRXTable::kWalkUpToReserved,
                                         false, true};
}

BBMgrROSTANE::BBMgrROSTANE(BBM_SCHEME_CTOR_PARAMS) : BBMgr_VRXTable(kConfig, BBM_SCHEME_CTOR_ARGS) {}

BBM_REGISTER_SCHEME(0xda, "ROSTANE", BBMgrROSTANE);
