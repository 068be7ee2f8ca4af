// The registry entries of the two schemes: display name and file name per id.
#include <gtest/gtest.h>

#include "support/bbm/RegistryEntries.h"

namespace {

TEST(MpBbtRegistry, EntriesCarryTheirNamesAndFileNames) {
    bbmtest::ExpectRegistryEntries({
        {0xae, "Fendrake NAND", "..\\BBMgr_Fendrake_NAND"},
        {0x12e, "MP BBT with 12BitECC", "..\\BBMgr_MP_BBT_with_12BitECC"},
    });
}

}  // namespace
