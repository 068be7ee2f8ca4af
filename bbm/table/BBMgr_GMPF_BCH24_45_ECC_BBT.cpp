// "Generic MPF NFC BBT ECC" (0x130): the bitmap from byte 0 on and the signature at 2059, no
// code; tables are written, never read back.
#include "bbm/skip/SkipFamily.h"
#include "bbm/table/BBMgr_TwoBitTableMPF.h"

namespace {
constexpr BBMgr_TwoBitTableMPF::Config kConfig = [] {
    BBMgr_TwoBitTableMPF::Config c = TwoBitTableConfig(
        "..\\BBMgr_GMPF_BCH24_45_ECC_BBT", "BBMgr_GMPF_BCH24_45_ECC_BBT was built on %s %s    Bbt-P?:%d dbg:%d");
    c.table = {bbm::TwoBitLayout::kNoGaps, 2059, 5};
    c.code = BBMgr_TwoBitTableMPF::Config::kNoCode;
    c.code_at = 0;
    c.swap = BBMgr_TwoBitTableMPF::Config::kSwapByOption;
    c.min_page_bytes = 2064;
    c.max_blocks = 8236;
    c.main_bytes = 0;
    return c;
}();
constexpr char kClassName[] = "BBMgr_GMPF_BCH24_45_ECC_BBT";
}  // namespace

using BBMgr_GMPF_BCH24_45_ECC_BBT = bbm::Named<bbm::Configured<BBMgr_TwoBitTableMPF, kConfig>, kClassName>;

BBM_REGISTER_SCHEME(0x130, "Generic MPF NFC BBT ECC", BBMgr_GMPF_BCH24_45_ECC_BBT);
