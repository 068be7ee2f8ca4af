// "Monahans with InternalECC": the device's own ECC on every block; its spare bytes left FFh.
#include "bbm/reserved/BBMgr_NRTable.h"

namespace {
constexpr BBMgr_NRTable::Config kConfig{"BBMgr_Monahans_InternalECC", bbm::SchemeFileName(__FILE__), BBMgr_NRTable::kAreaMon,
                                        BBMgr_NRTable::kCodeInternalFF, BBMgr_NRTable::kOnChipAll, false, false};
}

using BBMgr_Monahans_InternalECC = bbm::Configured<BBMgr_NRTable, kConfig>;

BBM_REGISTER_SCHEME(0xe6, "Monahans with InternalECC", BBMgr_Monahans_InternalECC);
