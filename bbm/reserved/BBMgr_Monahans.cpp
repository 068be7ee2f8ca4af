// "Monahans BBM": reserved area at the device top, table page with the six-byte word code.
#include "bbm/reserved/BBMgr_NRTable.h"

namespace {
constexpr BBMgr_NRTable::Config kConfig{"BBMgr_Monahans", bbm::SchemeFileName(__FILE__), BBMgr_NRTable::kAreaMon,
                                        BBMgr_NRTable::kCodeSixByte, BBMgr_NRTable::kOnChipNone, false, false};
}

using BBMgr_Monahans = bbm::Configured<BBMgr_NRTable, kConfig>;

BBM_REGISTER_SCHEME(0x6c, "Monahans BBM", BBMgr_Monahans);
