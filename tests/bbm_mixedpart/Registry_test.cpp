// The two partition table schemes in the registry: ids, display names (each shared with
// another id) and file names, in the registry's order.
#include <gtest/gtest.h>

#include "support/bbm/RegistryEntries.h"

namespace {

TEST(MixedPartRegistry, BothEntriesCarryTheirNamesAndFiles) {
    bbmtest::ExpectRegistryEntries({
        {0x9c, "Mixed style Multiple Partition", "..\\BBMgr_MixedStyleMPF"},
        {0xf9, "Multi bad block scheme multi partition style", "..\\BBMgr_MBBS_MPF_BCH4"},
    });
}

}  // namespace
