// Every skip variant: its registry entry and what it prints when it is built and destroyed.
#include <gtest/gtest.h>

#include "tests/bbm_skip/SkipTestUtil.h"

using namespace skiptest;

namespace {

// Runs one test per table row: it looks the scheme id up in the registry, asks the returned
// callback for the file name, then builds the scheme and destroys it again. The row supplies the
// expected texts for the registry query, the event log and the console. The console is cleared
// between Build and Destroy, so the last comparison sees the destructor output alone. A job that
// has been destroyed must also have given back its host memory.
struct Entry {
    u32 id;
    const char* name;
    const char* file;
    const char* dtor;  // the debug lines of DeleteObj
};

// Destructor lines run from the most derived class down to BadBlockMgr and are compared as one
// string, so their order counts. Ids 0x116, 0x12b and 0xb5 start at BBMgr_Skip with no line of
// their own, 0x15 and 0x36 do not pass through BBMgr_Skip, and 0x111 passes through BBMgr_None.
// Spellings such as "Specail" have to stay as they are, because the texts are matched exactly.
const Entry kEntries[] = {
    {0x62, "Skip Bad Blocks for MLC", "..\\BBMgr_Skip_MLC", "BBMgr_Skip_MLC: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n"},
    {0x8a, "Skip bad blocks MLC2", "..\\BBMgr_Skip_MLC2", "BBMgr_Skip_MLC2: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n"},
    {0xb0, "Skip bad blocks MLC4", "..\\BBMgr_Skip_MLC4", "BBMgr_Skip_MLC4: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n"},
    {0xba, "Skip bad blocks MLC5", "..\\BBMgr_Skip_MLC5", "BBMgr_Skip_MLC5: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n"},
    {0x8b, "Skip bad blocks MLC3", "..\\BBMgr_Skip_MLC3", "BBMgr_Skip_MLC3: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n"},
    {0xfe, "Skip with Check image ECC", "..\\BBMgr_Skip_with_Check_image_ECC",
     "BBMgr_Skip_with_Check_image_ECC: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n"},
    {0xe4, "SKIP OMAP4KB3300", "..\\BBMgr_SKIP_OMAP4KB3300", "BBMgr_SKIP_OMAP4KB3300: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n"},
    {0xf2, "Skip With ReedSolomonECC", "..\\BBMgr_Skip_With_ReedSolomonECC",
     "BBMgr_Skip_With_ReedSolomonECC: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n"},
    {0xc0, "Skip With Monahans ECC", "..\\BBMgr_Skip_Monahans_ECC", "BBMgr_Skip_Monahans_ECC: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n"},
    {0xfb, "Skip BCH24-EC", "..\\BBMgr_Skip_BCH24EC", "BBMgr_Skip_BCH24EC: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n"},
    {0x116, "Skip With 3 ByteECC", "..\\BBMgr_Skip_With_3ByteECC", "BBMgr_Skip: dtor\nBadBlockMgr: dtor\n"},
    {0x12b, "Skip Bad Blocks with ECC", "..\\BBMgr_SkipWithECC", "BBMgr_Skip: dtor\nBadBlockMgr: dtor\n"},
    {0x5e, "Skip with Required Good Blocks", "..\\BBMgr_Skip_RGB", "BBMgr_Skip_RGB: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n"},
    {0x58, "Skip_Dulmarex", "..\\BBMgr_Skip_Dulmarex", "BBMgr_Skip_Dulmarex: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n"},
    {0x15, "1000 Logical Block Skip", "..\\BBMgr_1000_Logical_Block_Skip", "BBMgr_1000_Logical_Block_Skip: dtor\nBadBlockMgr: dtor\n"},
    {0x36, "1000 Logical Block Skip 2.0", "..\\BBMgr_1000_Logical_Block_Skip_2", "BBMgr_2_1000_LogBlock_Skip: dtor\nBadBlockMgr: dtor\n"},
    {0x3c, "Skip with Specail Bad Block Mark", "..\\BBMgr_Skip_BBMark", "BBMgr_Skip_BBMark: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n"},
    {0x96, "Osterwyn Navigation large blocks", "..\\BBMgr_Osterwyn_Nav_Skip",
     "BBMgr_Osterwyn_Nav_Skip: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n"},
    {0x6b, "Skip Bad Blocks within PrivateArea", "..\\BBMgr_Skip_PrivateArea", "BBMgr_Skip_PRA: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n"},
    {0x17, "Zeltra Navigation Skip", "..\\BBMgr_Zeltra_Nav_Skip", "BBMgr_Zeltra_Nav_Skip: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n"},
    {0xb5, "Skip with Atmel BBM Largepage", "..\\BBMgr_Skip_AtmelLargepage", "BBMgr_Skip: dtor\nBadBlockMgr: dtor\n"},
    {0xd1, "Block 0 Only", "..\\BBMgr_Block0OnlyType", "BBMgr_Block0OnlyType: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n"},
    {0x111, "None_IgnoreBB", "..\\BBMgr_None_IgnoreBB", "BBMgr_None_IgnoreBB: dtor\nBBMgr_None: dtor\nBadBlockMgr: dtor\n"},
};

class SkipEntry : public ::testing::TestWithParam<Entry> {};

TEST_P(SkipEntry, IsRegisteredAndPrintsItsClassWhenDestroyed) {
    const Entry& e = GetParam();
    BadBlockMgr::QueryFn q = nullptr;
    // A failed lookup has to end the test here, since q is still null and is called next.
    ASSERT_TRUE(BadBlockMgr::GetBBSchemeCallBack(static_cast<int>(e.id), &q));
    void* file = nullptr;
    ASSERT_TRUE(q(BadBlockMgr::BB_QUERY_FILENAME, &file));
    EXPECT_STREQ(static_cast<const char*>(file), e.file);

    // Settings and a spare area that every variant accepts.
    SchemeJob job(Spare64(2048, 4, 40));
    // The rows share one job, so the values must suit all of them: 2048 blocks hold two zones, a
    // private area of 100 fits, and marker offset 7 stays clear of the last mark entry.
    job.host.SetValue("Required good block area: Start block", 10);
    job.host.SetValue("Required good block area: Number of blocks", 5);
    job.host.SetValue("Blocks of Private Area", 100);
    job.host.SetValue("Bad Block Marker Offset", 7);
    job.Build(e.id);
    EXPECT_TRUE(job.host.EventLogContains(std::string("Bad blocking scheme = ") + e.name));
    // Drops what Build printed, such as the "construct" line of 0xd1, which would break the exact
    // comparison below.
    sim::DebugConsole::Get().Clear();
    // Destroys the scheme while the job still exists, so that its host can be asked for leftover
    // allocations.
    job.Destroy();
    EXPECT_EQ(Console(), e.dtor);
    EXPECT_EQ(job.host.LiveAllocations(), 0u) << "host memory left after the destructor";
}

// The id serves as the test name, as the scheme names contain spaces and dots that gtest does not
// accept there.
INSTANTIATE_TEST_SUITE_P(Ids, SkipEntry, ::testing::ValuesIn(kEntries),
                         [](const auto& info) { return IdName(info.param.id); });

TEST(Block0Only, SaysSoWhenConstructed) {
    SchemeJob job;
    job.Build(0xd1);
    EXPECT_TRUE(sim::DebugConsole::Get().Contains("BBMgr_Block0OnlyType: construct\n"));
}

}  // namespace
