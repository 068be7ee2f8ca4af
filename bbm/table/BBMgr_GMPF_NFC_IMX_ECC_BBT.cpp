// "Generic MPF NFC_IMX_ECC & BBT" (0xad): the main table only, filled into the image's own
// page on the last used partition's highest good block, with the 24- and 10-bit Hamming
// codes behind the signature; read back on a later job.
#include "bbm/skip/SkipFamily.h"
#include "bbm/table/BBMgr_ImxTableMPF.h"

namespace {
// Kept from one job to the next, as the setting was last read.
u32 alg_debug = 0;

constexpr BBMgr_ImxTableMPF::Config kConfig = [] {
    BBMgr_ImxTableMPF::Config c =
        ImxHammingConfig(BBMgr_ImxTableMPF::Config::kImxEcc, "..\\BBMgr_GMPF_NFC_IMX_ECC_BBT",
                         "BBMgr_GMPF_NFC_IMX_ECC_BBT was built on %s %s", &alg_debug, 1);
    c.core.table_copies = 1;
    c.core.not_used_line = false;
    return c;
}();
constexpr char kClassName[] = "BBMgr_GMPF_NFC_IMX_ECC_BBT";
}  // namespace

using BBMgr_GMPF_NFC_IMX_ECC_BBT = bbm::Named<bbm::Configured<BBMgr_ImxTableMPF, kConfig>, kClassName>;

BBM_REGISTER_SCHEME(0xad, "Generic MPF NFC_IMX_ECC & BBT", BBMgr_GMPF_NFC_IMX_ECC_BBT);
