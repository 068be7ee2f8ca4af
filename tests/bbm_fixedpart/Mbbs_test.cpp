// "Multi bad block scheme multi partition style" (0xf3): partitions placed in place, in
// aligned pairs or by the skip walk, chosen by partition index ranges.
#include <gtest/gtest.h>

#include "bbm/partition/BBMgr_MBBS_MPF.h"
#include "tests/bbm_fixedpart/FixedPartTest.h"

using namespace fixedtest;
using testsupport::ExpectHostError;

namespace {

const u32 kMbbs = 0xf3;

// All three fields count device blocks: the first block, the blocks that hold data, and the blocks
// reserved. A table is refused when length exceeds size, so size minus length is the spare, for
// example 28 blocks for length 2000 in size 2028.
struct Part {
    u32 start, length, size;
};

// Writes all three settings of one partition. A test that needs a partly described partition has
// to set the values itself, because the scheme treats an absent Start or Length as a reason to
// stop reading that partition.
void SetPartition(SchemeJob& job, u32 i, const Part& p) {
    const std::string n = std::to_string(i);
    job.host.SetValue("ALG_MBBS: Partition " + n + " Start", p.start);
    job.host.SetValue("ALG_MBBS: Partition " + n + " Length", p.length);
    job.host.SetValue("ALG_MBBS: Partition " + n + " Size", p.size);
}

// Partition 0 in place, 1 in pairs, 2 by the walk.
void ThreeStrategies(SchemeJob& job) {
    // The partitions touch without gaps: 0-9, 10-19 and 20-2047. The third ends exactly at the
    // last block of the 2048-block device (20 + 2028), with data in 20-2019 and 28 spare blocks
    // for the walk.
    SetPartition(job, 0, {0, 10, 10});
    SetPartition(job, 1, {10, 10, 10});
    SetPartition(job, 2, {20, 2000, 2028});
}

// One-page blocks of 512+16 bytes: the smallest page the mark array accepts.
SchemeGeometry Geometry() {
    SchemeGeometry g = Tiny(2048, 2048, 40);
    g.main_words = 512;
    g.spare_words = 16;
    return g;
}

TEST(Mbbs, ThreeStrategiesPlaceTheirBadBlocks) {
    struct Case {
        const char* name;
        // Each pair is a block and the mask of sockets on which it is bad, so 1 means socket 0, 2
        // means socket 1 and 4 means socket 2.
        std::vector<std::pair<u32, u8>> bad;
        std::vector<std::pair<u32, std::vector<u32>>> translations;
    };
    // Pairs are counted from the partition start 10. Bad block 14 is the first of pair 14-15 and
    // takes good block 15 with it; bad block 17 is the second of pair 16-17 and takes 16 with it.
    // The walk loses no data instead: with 25 bad, 25 moves to 26, and the last data block 2019
    // moves to 2020, into the spare.
    const Case cases[] = {
        {"InPlace", {{3, 1}}, {{3, On(0, kNotMapped, 3)}, {4, All(4)}}},
        {"Pairs", {{14, 2}}, {{12, All(12)}, {13, All(13)}, {14, On(1, kNotMapped, 14)}, {15, On(1, kNotMapped, 15)}, {16, All(16)}}},
        {"PairsFirstBlockBad", {{17, 4}}, {{16, On(2, kNotMapped, 16)}, {17, On(2, kNotMapped, 17)}, {18, All(18)}}},
        {"Walk", {{25, 4}}, {{24, All(24)}, {25, On(2, 26, 25)}, {2019, On(2, 2020, 2019)}}},
    };
    for (const Case& c : cases) {
        SchemeJob job(Geometry());
        ThreeStrategies(job);
        job.Build(kMbbs);
        job.PowerUp(Bad(2048, c.bad));
        for (const auto& [blk, phys] : c.translations) EXPECT_EQ(job.Translate(blk), phys) << c.name << " " << blk;
        // A block or pair left out is not a failure by itself, even though partitions 0 and 1 have
        // no spare. The shortages tested below arise when a partition has no usable block or pair
        // left, or when the walk runs short.
        EXPECT_TRUE(Failures(job).empty()) << c.name;
    }
}

TEST(Mbbs, BlocksLeftOutGetNoDataOnTheirSocket) {
    SchemeJob job(Geometry());
    ThreeStrategies(job);
    job.Build(kMbbs);
    // Data ends at 20 + 2000 - 1 = 2019, so 2020 and 2047 belong to partition 2's spare and are
    // not selected.
    for (u32 b : {2019u, 2020u, 2047u}) EXPECT_EQ(job.host.Selected(1, b), b == 2019) << b;  // beyond the data
    job.PowerUp(Bad(2048, {{3, 1}, {14, 2}, {25, 4}}));
    EXPECT_EQ(job.Program(), 0);
    // Three sockets each carry one bad block under a different strategy, so every check compares a
    // socket that skips or moves a block with one that does not.
    EXPECT_FALSE(job.Device(0).Written(3, 0));
    EXPECT_EQ(job.Device(1).Page(3, 0), job.ImagePage(3, 0));
    // Block 15 is good on socket 1, yet it must stay unwritten because its pair partner 14 is bad
    // there.
    EXPECT_FALSE(job.Device(1).Written(15, 0));
    EXPECT_EQ(job.Device(0).Page(15, 0), job.ImagePage(15, 0));
    // The walk shifts data rather than dropping it: image block 25 is found in block 26 of socket
    // 2.
    EXPECT_EQ(job.Device(2).Page(26, 0), job.ImagePage(25, 0));
    EXPECT_TRUE(job.Verify().empty());

    // The page of a left-out block goes to the other sockets only.
    std::vector<u8> image = job.Image();
    ImagePageInfo w{};
    w.beg_data_p = image.data();
    // The end pointer is inclusive and addresses the last byte of the image, hence the minus one.
    w.end_data_p = image.data() + image.size() - 1;
    // The mode starts as one page for all sockets. The call has to change it to per-socket data,
    // since socket 0 gets a null pointer for its bad block 3 while socket 1 still gets the page.
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
    u8* data[4] = {nullptr, nullptr, nullptr, nullptr};
    job.Scheme().PageDataGet(3, 0, mode, data, w);
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_SET);
    EXPECT_EQ(data[0], nullptr);
    EXPECT_NE(data[1], nullptr);

    // The blank check skips them too: left-out block 3 on DUT 0 holds data, and passes.
    EXPECT_EQ(job.Scheme().BBMDisturbBlankCheck(), 1);
    job.Erase();
    // A page of zeros is plainly not blank, and the erase before it removes the programmed image.
    // The passing check below can therefore only come from skipping block 3 on socket 0.
    const std::vector<u8> zeros(job.Geometry().PageBytes(), 0);
    job.Device(0).Program(3, 0, zeros.data(), static_cast<u32>(zeros.size()));
    EXPECT_EQ(job.BlankCheck(), 0);
}

// Partitions 0-1 in place, 2-3 in pairs, 4 by the walk; the first partition of a strategy
// has every block bad on DUT 3.
TEST(Mbbs, StrategyFailureEndsThatStrategyForTheSocket) {
    struct Case {
        const char* name;
        u32 first_bad;
        std::string line;
        u32 unmapped;  // a block of the strategy's second partition
        u32 mapped;    // a block of the other in-place strategy
    };
    // The two runs mirror each other. With partition 0 lost, block 5 of partition 1 is unmapped
    // and block 13 of the pair strategy is intact; with partition 2 lost, block 13 of partition 3
    // is unmapped and block 5 is intact.
    for (const Case& c : {Case{"InPlace", 0, "Not enough blocks in partition 0 on SKT 1 \n", 5, 13},
                          Case{"Pairs", 8, "Not enough blocks in partition 2 on SKT 1 \n", 13, 5}}) {
        SchemeJob job(Geometry());
        SetPartition(job, 0, {0, 4, 4});
        SetPartition(job, 1, {4, 4, 4});
        SetPartition(job, 2, {8, 4, 4});
        SetPartition(job, 3, {12, 4, 4});
        SetPartition(job, 4, {16, 8, 10});
        // Each value is the last partition index of its strategy: 0-1 in place, 2-3 in pairs, and
        // the rest by the walk. When the settings are absent the ranges end at 0 and 1, which the
        // three-partition tests depend on.
        job.host.SetValue("ALG_MBBS: BBS 0 partition", 1);
        job.host.SetValue("ALG_MBBS: BBS 1 partition", 3);
        job.Build(kMbbs);
        std::vector<u8> bad(2048, 0);
        // Marks four blocks bad with mask 8, which is socket 3: blocks 0-3 or 8-11, the whole
        // first partition of the strategy under test.
        BadRun(bad, c.first_bad, 4, 8);
        job.PowerUp(bad);
        // One line is expected, not two, because the strategy's second partition is not tried
        // after the failure. The log counts sockets downwards, so socket 3 appears as SKT 1.
        EXPECT_EQ(LogLines(job, "Not enough"), (std::vector<std::string>{c.line})) << c.name;
        EXPECT_EQ(job.Translate(c.unmapped), On(3, kNotMapped, c.unmapped)) << c.name;  // stays unmapped there
        EXPECT_EQ(job.Translate(c.mapped), All(c.mapped)) << c.name;
        EXPECT_EQ(job.Translate(16), All(16)) << c.name;  // the walk still runs for the socket
    }
}

TEST(Mbbs, PairAndWalkShortagesFailTheSocket) {
    SchemeJob job(Geometry());
    SetPartition(job, 0, {0, 2, 2});
    SetPartition(job, 1, {2, 2, 2});
    SetPartition(job, 2, {4, 4, 5});
    job.Build(kMbbs);
    // Partition 1 is the single pair 2-3, and bad block 3 leaves socket 1 with none. Partition 2
    // spans 4-8 and needs four blocks, but with 5 and 6 bad socket 2 has just 4, 7 and 8. The
    // fourth data block, 7, therefore lands on 9.
    job.PowerUp(Bad(2048, {{3, 2}, {5, 4}, {6, 4}}));
    EXPECT_EQ(LogLines(job, "Not enough"), (std::vector<std::string>{"Not enough blocks in partition 1 on SKT 3 \n",
                                                                     "Not enough blocks in partition 2 on SKT 2 \n"}));
    // Failures are reported as socket masks, 2 for socket 1 and 4 for socket 2, while the log
    // names the same sockets SKT 3 and SKT 2.
    EXPECT_EQ(FailedMasks(job), (std::vector<u32>{2, 4}));
    EXPECT_EQ(job.Translate(7), On(2, 9, 7));  // the walk goes on past the partition
}

TEST(Mbbs, ReadsLengthOnlyAfterStartAndSizeOnlyAfterBoth) {
    SchemeJob job(Geometry());
    // Partition 0 has no Start, so the Length and Size set here must not be read. Partition 1 has
    // a Start but no Length, so the search ends before its Size.
    job.host.SetValue("ALG_MBBS: Partition 0 Length", 10);
    job.host.SetValue("ALG_MBBS: Partition 0 Size", 10);
    job.host.SetValue("ALG_MBBS: Partition 1 Start", 0);
    job.host.SetValue("ALG_MBBS: Partition 1 Size", 10);
    ExpectHostError([&] { job.Build(kMbbs); });
    std::vector<std::string> reads;
    for (const auto& c : job.host.CallsOf("SFValueGet"))
        if (c.text.rfind("ALG_MBBS: Partition 0 ", 0) == 0 || c.text.rfind("ALG_MBBS: Partition 1 ", 0) == 0) reads.push_back(c.text);
    // The comparison fixes the order as well as the set of reads, so reading a setting early or
    // twice fails the test.
    EXPECT_EQ(reads, (std::vector<std::string>{"ALG_MBBS: Partition 0 Start", "ALG_MBBS: Partition 1 Start",
                                               "ALG_MBBS: Partition 1 Length"}));
}

TEST(Mbbs, RefusesBadTables) {
    struct Case {
        const char* name;
        std::vector<std::pair<u32, Part>> parts;
        u32 bbs0, bbs1;  // ~0: absent
        std::string text;
        u32 code = 553;
    };
    const u32 kAbsent = ~0u;
    // Each table breaks one rule narrowly: length 11 in size 10, or start 9 inside blocks 0-9. A
    // lone partition 1 is reported as an overlap, not as the absence of partition 0. A second
    // range ending at 0 does not come after the first, which also ends at 0. In the last case the
    // even length 2 does not help, because the size 3 is what has to be even.
    const Case cases[] = {
        {"NoPartition", {}, kAbsent, kAbsent, "Partition 0 must be used."},
        {"LengthAboveSize", {{0, {0, 11, 10}}}, kAbsent, kAbsent, "Partition size too small for data."},
        {"Overlap", {{0, {0, 10, 10}}, {1, {9, 10, 10}}}, kAbsent, kAbsent, "Partition overlap."},
        {"UnusedPredecessor", {{1, {10, 10, 10}}}, kAbsent, kAbsent, "Partition overlap."},
        {"SecondRangeNotAfterFirst", {{0, {0, 10, 10}}}, kAbsent, 0, "BBS Partition index error."},
        {"OddPairPartition", {{0, {0, 10, 10}}, {1, {10, 9, 9}}}, kAbsent, kAbsent, "BBS 2 must be aligned to 2."},
        {"OddPairPartitionInAWiderRange", {{0, {0, 10, 10}}, {1, {10, 4, 4}}, {2, {14, 2, 3}}}, kAbsent, 2,
         "BBS 2 must be aligned to 2."},
    };
    for (const Case& c : cases) {
        SchemeJob job(Geometry());
        for (const auto& [i, p] : c.parts) SetPartition(job, i, p);
        if (c.bbs0 != kAbsent) job.host.SetValue("ALG_MBBS: BBS 0 partition", c.bbs0);
        if (c.bbs1 != kAbsent) job.host.SetValue("ALG_MBBS: BBS 1 partition", c.bbs1);
        auto e = ExpectHostError([&] { job.Build(kMbbs); });
        EXPECT_EQ(e.code, c.code) << c.name;
        EXPECT_EQ(e.text, c.text) << c.name;
        EXPECT_EQ(e.file, "..\\BBMgr_MBBS_MPF") << c.name;
    }
}

TEST(Mbbs, OddSizeOutsideThePairRangeIsAccepted) {
    SchemeJob job(Geometry());
    // Sizes 9 and 7 are odd but belong to the in-place and walk partitions, which have no
    // alignment rule. Partition 1 has the even size 4, and its odd start 9 is accepted.
    SetPartition(job, 0, {0, 9, 9});
    SetPartition(job, 1, {9, 4, 4});
    SetPartition(job, 2, {13, 5, 7});
    job.Build(kMbbs);
    job.PowerUp(Bad(2048, {{10, 1}}));
    EXPECT_EQ(job.Translate(8), All(8));
    EXPECT_EQ(job.Translate(9), On(0, kNotMapped, 9));  // the pair 9-10, counted from the partition's odd start
    EXPECT_EQ(job.Translate(11), All(11));
}

TEST(Mbbs, PartitionPastTheDeviceStopsAtMapTime) {
    for (u32 i : {0u, 2u}) {
        SchemeJob job(Geometry());
        // Size 2049 from block 0 runs one block past the device. In the other run partition 2 ends
        // at 20 + 2030 = 2050, two blocks past it.
        SetPartition(job, 0, {0, 10, i == 0 ? 2049u : 10u});
        if (i == 2) {
            SetPartition(job, 1, {10, 10, 10});
            SetPartition(job, 2, {20, 10, 2030});
        }
        // Build accepts both tables, so the device limit is enforced only when the map is made at
        // power-up.
        job.Build(kMbbs);
        auto e = ExpectHostError([&] { job.PowerUp(Bad(2048, {})); });
        EXPECT_EQ(e.code, 32u) << i;
        EXPECT_EQ(e.text, "assert failed: endPart<m_dev_blocks") << i;
    }
}

TEST(Mbbs, SpecialMarksFromTheSettings) {
    SchemeJob job(Geometry());
    ThreeStrategies(job);
    // Both settings have to be in place before Build, which turns them into the mark array.
    job.host.SetValue("Special BB Mark Valid", 1);
    job.host.SetValue("Bad Block Marker Offset", 2);
    BadBlockMgr& s = job.Build(kMbbs);
    EXPECT_EQ(s.HasSpecialBBmark(), 1);
    const u16* marks = s.GetSpecialBBmark();
    ASSERT_NE(marks, nullptr);
    // 512-byte pages on an 8-bit bus: entries 0 and 5, the offset, and the end of the array.
    EXPECT_EQ((std::vector<u16>(marks, marks + 16)), (std::vector<u16>{3, 0, 3, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 15}));
}

TEST(Mbbs, DestructorFreesMapsFlagsAndMarks) {
    {
        SchemeJob job(Geometry());
        ThreeStrategies(job);
        job.Build(kMbbs);
        // The count is pinned, so a change to the scheme's allocations has to be matched here.
        EXPECT_EQ(job.host.CallsOf("MemAlloc").size(), 9u);
        // The scheme is destroyed while the job still lives, because the host that counts the live
        // allocations belongs to the job.
        job.Destroy();
        EXPECT_EQ(job.host.LiveAllocations(), 0u);
    }
    // The two lines are searched as one string: the derived destructor has to report first, with
    // nothing printed before its base class does.
    EXPECT_NE(Console().find("BBMgr_MBBS_MPF: dtor\nBBMgr_Qualcomm: dtor\n"), std::string::npos);
}

}  // namespace
