// "Monahans with AtmelECC": the paired 256-byte code; "ECC Byte Swap Enable" keeps its x16 byte order.
#include "bbm/reserved/BBMgr_NRTable.h"

namespace {
constexpr BBMgr_NRTable::Config kConfig{"BBMgr_Monahans_AtmelECC", bbm::SchemeFileName(__FILE__), BBMgr_NRTable::kAreaMon,
                                        BBMgr_NRTable::kCodePaired, BBMgr_NRTable::kOnChipNone, false, false};
}

using BBMgr_Monahans_AtmelECC = bbm::Configured<BBMgr_NRTable, kConfig>;

BBM_REGISTER_SCHEME(0xc9, "Monahans with AtmelECC", BBMgr_Monahans_AtmelECC);
