// "Generic MPF NFC BBT ECC" (0x121): the bitmap from byte 0 on, the signature at 2056 and a
// three-byte code per 512-byte chunk from 2100; tables are written, never read back.
#include "bbm/skip/SkipFamily.h"
#include "bbm/table/BBMgr_TwoBitTableMPF.h"

namespace {
constexpr BBMgr_TwoBitTableMPF::Config kConfig = [] {
    BBMgr_TwoBitTableMPF::Config c = TwoBitTableConfig(
        "..\\BBMgr_GMPF_Xilinx_ECC_BBT", "BBMgr_GMPF_Xilinx_ECC_BBT was built on %s %s    Bbt-P?:%d dbg:%d");
    c.table = {bbm::TwoBitLayout::kNoGaps, 2056, 7};
    c.code = BBMgr_TwoBitTableMPF::Config::kXil;
    c.code_at = 2100;
    c.swap = BBMgr_TwoBitTableMPF::Config::kSwapBeforeCodes;
    c.min_page_bytes = 2112;
    c.max_blocks = 8224;
    c.main_bytes = 0;
    return c;
}();
constexpr char kClassName[] = "BBMgr_GMPF_Xilinx_ECC_BBT";
}  // namespace

using BBMgr_GMPF_Xilinx_ECC_BBT = bbm::Named<bbm::Configured<BBMgr_TwoBitTableMPF, kConfig>, kClassName>;

BBM_REGISTER_SCHEME(0x121, "Generic MPF NFC BBT ECC", BBMgr_GMPF_Xilinx_ECC_BBT);
