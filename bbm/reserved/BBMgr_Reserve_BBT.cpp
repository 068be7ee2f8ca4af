// "BBM_Reserve_BBT": "Monahans BBM" with block 4015 required good; prints as "Monahans with AtmelECC".
#include "bbm/reserved/BBMgr_NRTable.h"

namespace {
constexpr BBMgr_NRTable::Config kConfig{"BBMgr_Monahans_AtmelECC", bbm::SchemeFileName(__FILE__), BBMgr_NRTable::kAreaMon,
                                        BBMgr_NRTable::kCodeSixByte, BBMgr_NRTable::kOnChipNone, false, true};
}

using BBMgr_Reserve_BBT = bbm::Configured<BBMgr_NRTable, kConfig>;

BBM_REGISTER_SCHEME(0x11e, "BBM_Reserve_BBT", BBMgr_Reserve_BBT);
