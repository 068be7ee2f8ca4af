// "Monahans with BCH ECC": the boot-ROM BCH parity; prints as "Monahans BBM".
#include "bbm/reserved/BBMgr_NRTable.h"

namespace {
constexpr BBMgr_NRTable::Config kConfig{"BBMgr_Monahans", bbm::SchemeFileName(__FILE__), BBMgr_NRTable::kAreaMon,
                                        BBMgr_NRTable::kCodeBootRomBch, BBMgr_NRTable::kOnChipNone, true, false};
}

using BBMgr_Monahans_with_BCH_ECC = bbm::Configured<BBMgr_NRTable, kConfig>;

BBM_REGISTER_SCHEME(0xf8, "Monahans with BCH ECC", BBMgr_Monahans_with_BCH_ECC);
