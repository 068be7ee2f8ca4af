// "MPF MECC" (0xea): the two-bit table with a four-byte Hamming code over each of the first
// two 528-byte sub-pages, one 16-byte gap in the bitmap; a debug level of 0 is kept.
#include "bbm/skip/SkipFamily.h"
#include "bbm/table/BBMgr_TwoBitTableMPF.h"

namespace {
constexpr BBMgr_TwoBitTableMPF::Config kConfig = [] {
    BBMgr_TwoBitTableMPF::Config c =
        TwoBitTableConfig("..\\BBMgr_MPF_MECC", "BBMgr_MPF_MECC was built on %s %s    Bbt-P?:%d dbg:%d");
    c.table = {bbm::TwoBitLayout::kOneGapFrom512, 512, 7};
    c.code = BBMgr_TwoBitTableMPF::Config::kEccV1;
    c.swap = BBMgr_TwoBitTableMPF::Config::kSwapBeforeCodes;
    c.page_line = BBMgr_TwoBitTableMPF::Config::kPageLineWithTable;
    c.preprog_blocks = 1;
    c.preprog_line = "GDPreProgram (BB-table) Block # %d ";
    c.read_back = true;
    c.search_line = "BBMgr_MPF_MECC- Searching BB-tbl pageindex:#%d Blk#:%x Psize:%X";
    c.hello_line = "BBMgr_MPF_MECC- Hello=>Dut:%d Page:%x indx:%d p_size:%x A_dut:%x dut:%x,%X %x";
    c.self_mark_enable_line = "BBmark found: s:%d b:%d i:%d, Enabling Erase & Program for BBTABLE block.";
    c.not_used_line = false;
    c.min_page_bytes = 1051;
    c.max_blocks = 4096;
    return c;
}();
constexpr char kClassName[] = "BBMgr_MPF_MECC";
}  // namespace

using BBMgr_MPF_MECC = bbm::Named<bbm::Configured<BBMgr_TwoBitTableMPF, kConfig>, kClassName>;

BBM_REGISTER_SCHEME(0xea, "MPF MECC", BBMgr_MPF_MECC);
