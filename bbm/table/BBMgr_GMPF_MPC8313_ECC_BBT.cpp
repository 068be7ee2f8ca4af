// "Generic MPF NFC BBT ECC" (0x123): pages of one 512-byte chunk: the bitmap from byte 0 on, its
// code at 518, the signature at 523; tables are written, never read back.
#include "bbm/skip/SkipFamily.h"
#include "bbm/table/BBMgr_TwoBitTableMPF.h"

namespace {
constexpr BBMgr_TwoBitTableMPF::Config kConfig = [] {
    BBMgr_TwoBitTableMPF::Config c = TwoBitTableConfig(
        "..\\BBMgr_GMPF_MPC8313_ECC_BBT", "BBMgr_GMPF_MPC8313_ECC_BBT was built on %s %s    Bbt-P?:%d dbg:%d");
    c.table = {bbm::TwoBitLayout::kNoGaps, 523, 5};
    c.code = BBMgr_TwoBitTableMPF::Config::kMpc8313;
    c.code_at = 518;
    c.swap = BBMgr_TwoBitTableMPF::Config::kSwapBeforeCodes;
    c.min_page_bytes = 528;
    c.max_blocks = 2048;
    c.main_bytes = 512;
    return c;
}();
constexpr char kClassName[] = "BBMgr_GMPF_MPC8313_ECC_BBT";
}  // namespace

using BBMgr_GMPF_MPC8313_ECC_BBT = bbm::Named<bbm::Configured<BBMgr_TwoBitTableMPF, kConfig>, kClassName>;

BBM_REGISTER_SCHEME(0x123, "Generic MPF NFC BBT ECC", BBMgr_GMPF_MPC8313_ECC_BBT);
