// Both schemes are registered under their ids, display names and file names.
#include <gtest/gtest.h>

#include "support/bbm/RegistryEntries.h"

namespace {

TEST(RbaRegistry, EntriesCarryNamesAndFileNames) {
    bbmtest::ExpectRegistryEntries({
        {0x94, "GHT NAND Training", "..\\BBMgr_MTK_GHT"},
        {0xde, "Dovrane RBA style", "..\\BBMgr_Dovrane_RBA"},
    });
}

}  // namespace
