// The FlashFX block-map schemes in the registry, in its order.
#include <gtest/gtest.h>

#include "support/bbm/RegistryEntries.h"

namespace {

TEST(FlashFxRegistry, EntriesCarryTheirNamesAndFiles) {
    bbmtest::ExpectRegistryEntries({
        {0x4c, "Datalight FlashFX Pro 3.0", "..\\BBMgr_Datalight_v3"},
        {0x8d, "TI X-Loader and FFX3.0", "..\\BBMgr_TI_XL_FFX3"},
        {0x8e, "FlashFX Pro 3.0 with MarvelECC", "..\\BBMgr_Datalight_v3_MVECC"},
        {0xd2, "Datalight FlashFX Pro 4.1", "..\\BBMgr_Datalight_v41"},
        {0xd4, "FlashFX Pro 4.1 with OMAP", "..\\BBMgr_Datalight_v41_OMAP"},
    });
}

}  // namespace
