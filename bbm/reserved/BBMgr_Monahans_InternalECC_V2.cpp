// "Monahans with InternalECC V2": the word code below "OMAP ECC Block Cnt", the device's own ECC from it on.
#include "bbm/reserved/BBMgr_NRTable.h"

namespace {
constexpr BBMgr_NRTable::Config kConfig{"BBMgr_Monahans_InternalECC_V2", bbm::SchemeFileName(__FILE__), BBMgr_NRTable::kAreaMon,
                                        BBMgr_NRTable::kCodeSixByteOrFF, BBMgr_NRTable::kOnChipFromCount, false, false};
}

using BBMgr_Monahans_InternalECC_V2 = bbm::Configured<BBMgr_NRTable, kConfig>;

BBM_REGISTER_SCHEME(0xe9, "Monahans with InternalECC V2", BBMgr_Monahans_InternalECC_V2);
