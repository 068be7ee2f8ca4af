// "Generic MPF NFC IMX25 BBT" (0xfc): four table blocks at the top of the last used
// partition, main and mirror with the NFC spare code of the first one or two sub-pages;
// read back on a later job.
#include "bbm/skip/SkipFamily.h"
#include "bbm/table/BBMgr_ImxTableMPF.h"

namespace {
constexpr BBMgr_ImxTableMPF::Config kConfig = [] {
    BBMgr_ImxTableMPF::Config c;
    c.kind = BBMgr_ImxTableMPF::Config::kImx25;
    c.core = TwoBitTableConfig("..\\BBMgr_GMPF_NFC_IMX25_BBT", nullptr);
    c.core.partition.shortage_text = "Not enough blocks in part %d on DUT%d \n";
    c.core.partition.end_assert = "assert failed: endPart < m_dev_blocks";
    c.core.partition.width_text = "device data width specified niether 16 nor 8!?";
    c.core.table = {bbm::TwoBitLayout::kOneGapFrom512, 512, 7};
    c.core.min_page_bytes = 528;
    c.core.max_blocks = 4096;
    return c;
}();
constexpr char kClassName[] = "BBMgr_GMPF_NFC_IMX25_BBT";
}  // namespace

using BBMgr_GMPF_NFC_IMX25_BBT = bbm::Named<bbm::Configured<BBMgr_ImxTableMPF, kConfig>, kClassName>;

BBM_REGISTER_SCHEME(0xfc, "Generic MPF NFC IMX25 BBT", BBMgr_GMPF_NFC_IMX25_BBT);
