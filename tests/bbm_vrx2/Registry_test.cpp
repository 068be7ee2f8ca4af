// "ROSTANE" and "BCM Rererved Style" in the registry: ids, display names and file names in
// the registry's order; each builds as its own class on the VRX engine. What both share:
// their buffers and the base checks ahead of their walks.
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

// Both allocate a map and a table page per socket, each checked, and no fill page.
TEST(Vrx2Buffers, EachBufferFromMemAllocIsChecked) {
    for (u32 id : {kRostane, kBcm}) {
        SCOPED_TRACE(id);
        ExpectAllocationChecks(Part(2048, 1, 1), id,
                               {{1, "No enough space for malloc dwBlockMap."},
                                {2, "No enough space for malloc m_pBBTPage."},
                                {7, "No enough space for malloc dwBlockMap."},
                                {8, "No enough space for malloc m_pBBTPage."}});
    }
}

// Block 0 bad: only the base check's line and failure (neither walk reports block 0 again);
// a stop answer builds nothing.
TEST(Vrx2BaseChecks, BlockZeroIsTheBaseChecksOnly) {
    struct Case {
        u32 id, top;
    };
    for (const Case& c : {Case{kRostane, 2045}, Case{kBcm, 2047}}) {
        SCOPED_TRACE(c.id);
        {
            SchemeJob job(Part(2048, 1, 1));
            job.Build(c.id);
            job.host.AnswerMisCompares({1});
            job.PowerUp(Bad(2048, {{0, 0x4}}));
            EXPECT_EQ(LogLines(job, "Block 0"), std::vector<std::string>{"Block 0 is bad on Skt2"});
            EXPECT_TRUE(LogLines(job, "0 block").empty());
            EXPECT_EQ(Failures(job), std::vector<std::string>{"6 4 0 1"});
            EXPECT_EQ(job.Translate(0), (std::vector<u32>{0, 0, c.top, 0}));
        }
        SchemeJob job(Part(2048, 1, 1));
        job.Build(c.id);
        job.host.AnswerMisCompares({0});
        auto e = ExpectHostError([&] { job.PowerUp(Bad(2048, {{0, 0x4}, {1950, 0x4}, {2046, 0x4}})); });
        EXPECT_EQ(e.text, "unexpected number or position of bad blocks see eventlog");
        EXPECT_EQ(Failures(job), std::vector<std::string>{"6 4 0 0"});
        EXPECT_TRUE(LogLines(job, "Not enough").empty());
    }
}

}  // namespace
