// The FlashFX block-map schemes in the registry, in its order.
#include <gtest/gtest.h>

#include "support/bbm/RegistryEntries.h"

namespace {

TEST(FlashFxRegistry, EntriesCarryTheirNamesAndFiles) {
    bbmtest::ExpectRegistryEntries({
        {0x4c, "Datalight FlashFX Pro 3.0", "..\\BBMgr_Datalight_v3"},
    });
}

}  // namespace
