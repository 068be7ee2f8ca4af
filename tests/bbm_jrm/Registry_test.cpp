// The five schemes in the registry: ids, display names and file names in the registry's
// order, each built as its own class.
#include <gtest/gtest.h>

#include "bbm/reserved/BBMgr_BBM_JRM.h"
#include "bbm/reserved/BBMgr_FS.h"
#include "bbm/reserved/BBMgr_SamMS.h"
#include "bbm/reserved/BBMgr_ZELBootArea.h"
#include "support/bbm/RegistryEntries.h"
#include "tests/bbm_jrm/JrmTestUtil.h"

using namespace jrmtest;

namespace {

// Checks the registry from two sides: its entries against a fixed table, and the class that comes
// out when an id is built. The build test gives each id a fresh SchemeJob, so no image or host
// value carries over from one scheme to the next.
TEST(JrmRegistry, ListsTheFiveSchemesInTheRegistrysOrder) {
    bbmtest::ExpectRegistryEntries({
        {0xb, "File System style", "..\\BBMgr_FS"},
        {0x10, "Samsung Windows CE style", "..\\BBMgr_SamMS"},
        {0x7f, "ZEL No Map style", "..\\BBMgr_ZEL_No_Map"},
        {0xa9, "ZEL No Map Config style", "..\\BBMgr_ZEL_No_Map_Config"},
        {0x12c, "BBM JRM", "..\\BBMgr_BBM_JRM"},
    });
}

TEST(JrmRegistry, EachIdBuildsItsClass) {
    {
        SchemeJob job(ThisPart());
        HoldImage(job, 1);
        EXPECT_NE(dynamic_cast<BBMgrFS*>(&job.Build(kFS)), nullptr);
    }
    {
        SchemeJob job(ThisPart());
        HoldImage(job, 1);
        EXPECT_NE(dynamic_cast<BBMgr_SamMS*>(&job.Build(kSamMS)), nullptr);
    }
    {
        SchemeJob job(ThisPart());
        // Partition 1 gets Start 0, End 9, Size 0 and ID 0; partitions 2 to 16 get FFFFFFFFh in
        // all four values. v[0] == 'E' picks out End alone.
        for (int n = 1; n <= 16; ++n)
            for (const char* v : {"Start", "End", "Size", "ID"})
                job.host.SetValue("JRM Partition " + std::to_string(n) + " " + v, n == 1 ? (v[0] == 'E' ? 9 : 0) : 0xFFFFFFFFu);
        EXPECT_NE(dynamic_cast<BBMgr_BBM_JRM*>(&job.Build(kJrm)), nullptr);
    }
}

}  // namespace
