// "Generic MPF NFC_IMX_ECC & BBT" (0xad): the main table only, filled into the image's own
// page on the last used partition's highest good block, with the 24- and 10-bit Hamming
// codes behind the signature; read back on a later job.
#include "bbm/skip/SkipFamily.h"
#include "bbm/table/BBMgr_ImxTableMPF.h"

namespace {
// Kept from one job to the next, as the setting was last read.
u32 alg_debug = 0;

constexpr BBMgr_ImxTableMPF::Config kConfig = [] {
    BBMgr_ImxTableMPF::Config c;
    c.kind = BBMgr_ImxTableMPF::Config::kImxEcc;
    c.debug = &alg_debug;
    c.core = TwoBitTableConfig("..\\BBMgr_GMPF_NFC_IMX_ECC_BBT", "BBMgr_GMPF_NFC_IMX_ECC_BBT was built on %s %s");
    c.core.table = {bbm::TwoBitLayout::kNoGaps, 512, 6};
    c.core.preprog_blocks = 1;
    c.core.table_copies = 1;
    c.core.not_used_line = false;
    c.core.self_mark_disable_line = "BBmark found: s:%d b:%d i:%d, Disabling Erase & Program for BBTABLE block.";
    c.core.self_mark_enable_line = "BBmark found: s:%d b:%d i:%d, Enabling Erase & Program for BBTABLE block.";
    return c;
}();
constexpr char kClassName[] = "BBMgr_GMPF_NFC_IMX_ECC_BBT";
}  // namespace

using BBMgr_GMPF_NFC_IMX_ECC_BBT = bbm::Named<bbm::Configured<BBMgr_ImxTableMPF, kConfig>, kClassName>;

BBM_REGISTER_SCHEME(0xad, "Generic MPF NFC_IMX_ECC & BBT", BBMgr_GMPF_NFC_IMX_ECC_BBT);
