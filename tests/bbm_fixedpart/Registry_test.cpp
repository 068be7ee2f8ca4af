// The fixed-layout partition schemes in the registry: ids, display names and file names, in
// the registry table's order. Entries that share a display name with another are told apart
// by id.
#include <gtest/gtest.h>

#include <vector>

#include "bbm/BadBlockMgr.h"
#include "support/bbm/RegistryEntries.h"

namespace {

TEST(FixedPartitionRegistry, ListsEachSchemeInTheRegistrysOrder) {
    bbmtest::ExpectRegistryEntries({
        {0x9, "Qualcomm MSM6100 EFS style", "..\\BBMgr_QualcommEFS"},
        {0x5d, "Kiro MultiPartition", "..\\BBMgr_Kiro_MultiPartition"},
        {0x38, "Qualcomm MSM6280 EFS style", "..\\BBMgr_Qualcomm6280EFS"},
        {0x2b, "Qualcomm MSM EFS Skip", "..\\BBMgr_QualcommSkipEFS"},
        {0xcb, "Mixed style Multiple Partition", "..\\BBMgr_TambergSkipType"},
        {0xd5, "MTK_MTD_MP", "..\\BBMgr_MTK_MTD_MP"},
        {0xf3, "Multi bad block scheme multi partition style", "..\\BBMgr_MBBS_MPF"},
    });
}

}  // namespace
