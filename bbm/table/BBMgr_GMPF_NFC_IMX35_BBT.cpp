// "Generic MPF NFC BBT ECC" (0xdc): the two-bit table in the i.MX NFC page layout, four
// 512 + 16-byte sub-pages each with its nine-byte spare code; read back on a later job.
#include "bbm/skip/SkipFamily.h"
#include "bbm/table/BBMgr_TwoBitTableMPF.h"

namespace {
constexpr BBMgr_TwoBitTableMPF::Config kConfig = [] {
    BBMgr_TwoBitTableMPF::Config c = TwoBitTableConfig("..\\BBMgr_GMPF_NFC_IMX35_BBT",
                                                       "BBMgr_GMPF_NFC_BBT_ECC was built on %s %s    Bbt-P?:%d dbg:%d");
    c.debug_level_at_least_1 = true;
    c.table = {bbm::TwoBitLayout::kSubPageGaps, 512, 7};
    c.code = BBMgr_TwoBitTableMPF::Config::kNfcSpare;
    c.swap = BBMgr_TwoBitTableMPF::Config::kSwapAfterCodesByOption;
    c.page_line = BBMgr_TwoBitTableMPF::Config::kNoPageLine;
    c.preprog_blocks = 1;
    c.read_back = true;
    c.search_line = "GMPF_NFC_BBT_ECC- Searching BB-tbl pageindex:#%d Blk#:%x Psize:%X";
    c.hello_line = "GMPF_NFC_BBT_ECC- Hello=>Dut:%d Page:%x indx:%d p_size:%x A_dut:%x dut:%x,%X %x";
    c.self_mark_disable_line = "BBmark found: s:%d b:%d i:%d ofst:%x, Disabling Erase & Program for BBTABLE block.";
    c.self_mark_enable_line = "BBmark found: s:%d b:%d i:%d ofst:%x, Enabling Erase & Program for BBTABLE block.";
    c.min_page_bytes = 2112;
    c.max_blocks = 8192;
    return c;
}();
constexpr char kClassName[] = "BBMgr_GMPF_NFC_IMX35_BBT";
}  // namespace

using BBMgr_GMPF_NFC_IMX35_BBT = bbm::Named<bbm::Configured<BBMgr_TwoBitTableMPF, kConfig>, kClassName>;

BBM_REGISTER_SCHEME(0xdc, "Generic MPF NFC BBT ECC", BBMgr_GMPF_NFC_IMX35_BBT);
