// "ROSTANE" and "BCM Rererved Style" in the registry: ids, display names and file names in
// the registry's order; each builds as its own class on the VRX engine.
#include <gtest/gtest.h>

#include "support/bbm/RegistryEntries.h"
#include "tests/bbm_vrx2/Vrx2TestUtil.h"

using namespace vrx2test;

namespace {

TEST(Vrx2Registry, ListsBothSchemesInTheRegistrysOrder) {
    bbmtest::ExpectRegistryEntries({
        {0xda, "ROSTANE", "..\\BBMgr_RostaneTelecom"},
        {0xc1, "BCM Rererved Style", "..\\BBMgr_RBA4BCM"},
    });
}

TEST(Vrx2Registry, EachIdBuildsItsClass) {
    {
        SchemeJob job(Part(2048, 1, 1));
        BadBlockMgr& s = job.Build(kRostane);
        EXPECT_NE(dynamic_cast<BBMgrROSTANE*>(&s), nullptr);
        EXPECT_EQ(dynamic_cast<BBMgrRBA4BCM*>(&s), nullptr);
    }
    {
        SchemeJob job(Part(2048, 1, 1));
        BadBlockMgr& s = job.Build(kBcm);
        EXPECT_NE(dynamic_cast<BBMgrRBA4BCM*>(&s), nullptr);
        EXPECT_EQ(dynamic_cast<BBMgrRBAVRX25*>(&s), nullptr);
    }
}

}  // namespace
