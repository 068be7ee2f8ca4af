// The VRX schemes in the registry: ids, display names and file names in the registry's
// order; each builds as its own class, RBAVRX22 on RBAVRX25.
#include <gtest/gtest.h>

#include "bbm/reserved/BBMgr_VRXTable.h"
#include "support/bbm/RegistryEntries.h"
#include "tests/bbm_vrx/VrxTestUtil.h"

using namespace vrxtest;

namespace {

TEST(VrxRegistry, ListsTheThreeSchemesInTheRegistrysOrder) {
    bbmtest::ExpectRegistryEntries({
        {0x113, "RBAVRX25", "..\\BBMgr_RBA_VRX25"},
        {0x115, "RBAVRX14", "..\\BBMgr_RBA_VRX14"},
        {0x118, "RBAVRX22", "..\\BBMgr_RBA_VRX22"},
    });
}

TEST(VrxRegistry, EachIdBuildsItsClass) {
    {
        SchemeJob job(Part(2048, 1978, 1));
        BadBlockMgr& s = job.Build(kVrx25);
        EXPECT_NE(dynamic_cast<BBMgrRBAVRX25*>(&s), nullptr);
        EXPECT_EQ(dynamic_cast<BBMgrRBAVRX22*>(&s), nullptr);
    }
    {
        SchemeJob job(Part(4096, 1, 1));
        EXPECT_NE(dynamic_cast<BBMgrRBAVRX22*>(&job.Build(kVrx22)), nullptr);
    }
    {
        SchemeJob job(Part(2048, 960, 1));
        BadBlockMgr& s = job.Build(kVrx14);
        EXPECT_NE(dynamic_cast<BBMgrRBAVRX14*>(&s), nullptr);
        EXPECT_EQ(dynamic_cast<BBMgrRBAVRX25*>(&s), nullptr);
    }
}

}  // namespace
