// "Generic MPF IMX27 BBT" (0x10e): main and mirror on the two highest good blocks of the
// device's last four, which no partition may use, with the 24- and 10-bit Hamming codes
// behind the signature; the read-back takes a mirror too and ends once every socket has one.
#include "bbm/skip/SkipFamily.h"
#include "bbm/table/BBMgr_ImxTableMPF.h"

namespace {
// Kept from one job to the next, as the setting was last read.
u32 alg_debug = 0;

constexpr BBMgr_ImxTableMPF::Config kConfig =
    ImxHammingConfig(BBMgr_ImxTableMPF::Config::kImx27, "..\\BBMgr_GMPF_NFC_IMX27_BBT",
                     "BBMgr_GMPF_NFC_IMX27_BBT was built on %s %s", &alg_debug, 2);
constexpr char kClassName[] = "BBMgr_GMPF_NFC_IMX27_BBT";
}  // namespace

using BBMgr_GMPF_NFC_IMX27_BBT = bbm::Named<bbm::Configured<BBMgr_ImxTableMPF, kConfig>, kClassName>;

BBM_REGISTER_SCHEME(0x10e, "Generic MPF IMX27 BBT", BBMgr_GMPF_NFC_IMX27_BBT);
