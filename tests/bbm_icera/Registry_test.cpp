// The registry entries of the three schemes: display name and file name per id.
#include <gtest/gtest.h>

#include "support/bbm/RegistryEntries.h"

namespace {

TEST(IceraRegistry, EntriesCarryTheirNamesAndFileNames) {
    bbmtest::ExpectRegistryEntries({
        {0x98, "BBM ICERA", "..\\BBMgr_ICERA"},
        {0xb7, "Skip in Partitions with Table", "..\\BBMgr_Skip_Partition_Table"},
        {0x75, "N7300 Multiple Partition style", "..\\BBMgr_N7300_MPF_BBT"},
    });
}

}  // namespace
