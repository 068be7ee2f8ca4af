// The four UBI schemes in the registry.
#include <gtest/gtest.h>

#include "support/bbm/RegistryEntries.h"

namespace {

TEST(UbiRegistry, ListsTheFourSchemesInTheRegistrysOrder) {
    bbmtest::ExpectRegistryEntries({
        {0xfa, "NEXOL UBI Style", "..\\BBMgr_NEXOL_UBI"},
        {0x11a, "UBIFS Multiple Partition Style", "..\\BBMgr_UBIFS"},
        {0x104, "M6XX UBIFS Style", "..\\BBMgr_M6XX_UBIFS"},
        {0xfd, "NEXOL QZ4715B Ubi Style", "..\\BBMgr_QZ4710B_MICRON_UBI"},
    });
}

}  // namespace
