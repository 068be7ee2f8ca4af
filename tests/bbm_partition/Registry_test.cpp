// The partition schemes in the registry: ids, display names and file names, in the order
// of the registry table.
#include <gtest/gtest.h>

#include <vector>

#include "bbm/BadBlockMgr.h"
#include "support/bbm/RegistryEntries.h"

namespace {

TEST(PartitionRegistry, ListsEveryPartitionSchemeInTheRegistrysOrder) {
    // In the registry table's order.
    bbmtest::ExpectRegistryEntries({
        {0x1a, "Qualcomm Multiple Partition style", "..\\BBMgr_QualcommMPF"},
        {0x74, "Generic Multiple Partition", "..\\BBMgr_GenericMPF"},
        {0x72, "X-Loader Skip", "..\\BBMgr_XLoader_Skip"},
        {0x73, "Qualcomm Multiple Partition v2.1", "..\\BBMgr_QualcommMPF_21"},
        {0x81, "NFC MPF", "..\\BBMgr_NFC_ECC_Multiple_Parition"},
        {0xb6, "Haldemiron R520 0.4", "..\\BBMgr_QJ_R520_04"},
        {0x10a, "QMP v2.1 Enhance", "..\\BBMgr_QMP_V21_Enhance"},
        {0x100, "Welbry Multiple Partition V3 Yarvo", "..\\BBMgr_WelbryMPF_V3_Yarvo"},
        {0xa7, "Welbry Multiple Partition V2.1", "..\\BBMgr_WelbryMPF_V2_1"},
        {0x124, "Welbry Multiple Partition v4", "..\\BBMgr_WelbryMPF_V4"},
        {0x125, "QMP with Partial OOB Region", "..\\BBMgr_QMP_Partial_OOB"},
        {0x126, "Welbry Multiple Partition v4.1", "..\\BBMgr_WelbryMPF_V4_1"},
        {0x128, "MP with MX6 BCH ECC", "..\\BBMgr_MP_MX6_BCH_ECC"},
        {0x12a, "QMP v21 En with BB Limitation", "..\\BBMgr_QMP_v21_En_with_BB_Limitation"},
        {0x132, "Qualcomm Multi PartFormat 2.1", "..\\BBMgr_QualcommMultiFormat_21"},
    });
}

}  // namespace
