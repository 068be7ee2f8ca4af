// The three schemes with tables near the device top in the registry: ids, display names and
// file names, in the registry's order.
#include <gtest/gtest.h>

#include "support/bbm/RegistryEntries.h"

namespace {

TEST(TopTableRegistry, ListsTheThreeSchemesInTheRegistrysOrder) {
    bbmtest::ExpectRegistryEntries({
        {0xc5, "Skip_iMX51_2Kpage", "..\\BBMgr_Skip_iMX51_2Kpage"},
        {0x4b, "BBM ZIMG", "..\\BBMgr_BBM_ZIMG"},
        {0x11d, "ST Skip Bad Blocks", "..\\BBMgr_ST_SKIP_BBT"},
    });
}

}  // namespace
