// The dBBM5.00 and composite schemes in the registry, in its order.
#include <gtest/gtest.h>

#include "support/bbm/RegistryEntries.h"

namespace {

TEST(Dbbm5Registry, EntriesCarryTheirNamesAndFiles) {
    bbmtest::ExpectRegistryEntries({
        {0xce, "Datalight FlashFX Pro 3.3", "..\\BBMgr_Datalight_v33"},
        {0xd0, "FlashFX Pro 3.3 with BCM5892", "..\\BBMgr_Datalight_v33_BCM5892"},
        {0xec, "Monahans_FX41_MIX", "..\\BBMgr_Monahans_FX41_MIX"},
        {0x107, "Datalight FlashFX Tera", "..\\BBMgr_Datalight_FlashFX_Tera"},
        {0x117, "Qualcomm V2.1 FlashFXPro 4", "..\\BBMgr_QualcommMPF_21_FlashFX_Pro_4"},
    });
}

}  // namespace
