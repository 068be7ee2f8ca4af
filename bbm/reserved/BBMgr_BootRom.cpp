// "Boot Rom": RBA area from its settings, either direction, boot-ROM BCH parity over the page as it is.
#include "bbm/reserved/BBMgr_NRTable.h"

namespace {
constexpr BBMgr_NRTable::Config kConfig{"BBMgr_BootRom", bbm::SchemeFileName(__FILE__), BBMgr_NRTable::kAreaRba,
                                        BBMgr_NRTable::kCodeBootRomBch, BBMgr_NRTable::kOnChipNone, false, false};
}

using BBMgr_BootRom = bbm::Configured<BBMgr_NRTable, kConfig>;

BBM_REGISTER_SCHEME(0xe1, "Boot Rom", BBMgr_BootRom);
