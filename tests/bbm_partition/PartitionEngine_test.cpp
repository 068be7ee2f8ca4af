// Configuration points of the partition engine that the registered schemes of this folder
// do not use, through schemes configured here; the size of the scheme objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/bbm/PartitionTest.h"
#include "bbm/partition/BBMgr_GenericMPF.h"
#include "bbm/partition/BBMgr_NFC_ECC_Multiple_Parition.h"
#include "bbm/partition/BBMgr_PartitionEngine.h"
#include "bbm/partition/BBMgr_QJ_R520_04.h"
#include "bbm/partition/BBMgr_QMP_v21_En_with_BB_Limitation.h"
#include "bbm/partition/BBMgr_QualcommMPF.h"
#include "bbm/partition/BBMgr_QualcommMPF_21.h"
#include "bbm/partition/BBMgr_QualcommMultiFormat_21.h"
#include "sim/os/DebugConsole.h"

using bbmtest::SchemeGeometry;
using bbmtest::SchemeJob;
using parttest::BadArray;
using parttest::Part;
using parttest::SetPartitions;

namespace {

constexpr PartitionLayout kPagesOnSkip = [] {
    PartitionLayout l;
    l.file = "..\\BBMgr_TestPages";
    l.start_setting = "TST Partition %d Start";
    l.end_setting = "TST Partition %d End";
    l.length_setting = "TST Partition %d Length";
    l.partitions = 2;
    l.unit = PartitionLayout::kPages;
    l.mark_codes = PartitionLayout::kNoMarks;
    l.mark_query = PartitionLayout::kMarksNever;
    return l;
}();

class TestPagesOnSkip : public BBMgr_PartitionEngine<BBMgr_Skip> {
public:
    TestPagesOnSkip(BBM_SCHEME_CTOR_PARAMS) : BBMgr_PartitionEngine(kPagesOnSkip, BBM_SCHEME_CTOR_ARGS) {}
    ~TestPagesOnSkip() override { DebugPrint("TestPagesOnSkip: dtor\n"); }
};

constexpr PartitionLayout kIdentityFixed = [] {
    PartitionLayout l;
    l.file = "..\\BBMgr_TestIdentity";
    l.selection = PartitionLayout::kDataRanges;
    l.fill = PartitionLayout::kIdentity;
    l.mark_query = PartitionLayout::kMarksLargePages;
    l.mark_codes = PartitionLayout::kFixedMarks;
    l.mark_entries = 224;
    l.page_sizes = nullptr;
    l.fixed_marks[0] = {2, {0, 90, 0}, 223};
    l.fixed_marks[1] = {2, {0, 45, 0}, 112};
    return l;
}();

class TestIdentityFixed : public BBMgr_PartitionEngine<BBMgr_Qualcomm> {
public:
    TestIdentityFixed(BBM_SCHEME_CTOR_PARAMS) : BBMgr_PartitionEngine(kIdentityFixed, BBM_SCHEME_CTOR_ARGS) {}
};

TEST(PartitionEngine, PageUnitsRoundStartAndEndDownAndLengthUp) {
    SchemeJob job;
    SetPartitions(job.host, {{100, 6399, 65}, {6400, 131071, 1000 * 64}}, 2, 1, "TST Partition");
    BadBlockMgr& s = job.Build(&BadBlockMgr::ConstructScheme<TestPagesOnSkip, 0>);
    auto& e = static_cast<TestPagesOnSkip&>(s);
    EXPECT_EQ((std::vector<u32>{e.m_part_start[0], e.m_part_end[0], e.m_part_length[0], e.m_part_size[0]}),
              (std::vector<u32>{1, 99, 2, 99}));
    EXPECT_EQ((std::vector<u32>{e.m_part_start[1], e.m_part_end[1], e.m_part_length[1]}), (std::vector<u32>{100, 2047, 1000}));
    EXPECT_EQ(parttest::Deselected(job.host, 2048), parttest::Join(parttest::Join({0}, parttest::Range(3, 99)), parttest::Range(1100, 2047)));
    EXPECT_EQ(s.HasSpecialBBmark(), 0);
    EXPECT_EQ(s.GetSpecialBBmark(), nullptr);
    EXPECT_EQ(job.host.CallsOf("MemAlloc").size(), 4u);  // the maps only
    job.PowerUp(BadArray(2048, {{2}}));
    EXPECT_EQ(job.Translate(1), (std::vector<u32>{1, 1, 1, 1}));
    EXPECT_EQ(job.Translate(2), (std::vector<u32>{3, 2, 2, 2}));
    job.Destroy();
    // On the skip base there is no Qualcomm destructor in the chain.
    EXPECT_TRUE(sim::DebugConsole::Get().Contains("TestPagesOnSkip: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n"));
    EXPECT_EQ(job.host.LiveAllocations(), 0u);
}

TEST(PartitionEngine, IdentityFillAndFixedMarksOfBothBusWidths) {
    struct Case {
        u32 main_words, spare_words;
        u8 bus;
        int has;
        std::vector<std::pair<u32, u16>> marks;
    };
    for (const Case& c : {Case{2048, 224, 8, 1, {{0, 3}, {90, 3}, {223, 15}}}, Case{256, 8, 16, 0, {{0, 1}, {45, 1}, {112, 15}}}}) {
        SchemeGeometry g;
        g.main_words = c.main_words;
        g.spare_words = c.spare_words;
        g.bus_bits = c.bus;
        SchemeJob job(g);
        SetPartitions(job.host, {{100, 199, 50}}, 16);
        BadBlockMgr& s = job.Build(&BadBlockMgr::ConstructScheme<TestIdentityFixed, 0>);
        EXPECT_EQ(s.HasSpecialBBmark(), c.has);
        EXPECT_EQ(parttest::MarkEntries(s.GetSpecialBBmark(), 224), c.marks);
        job.PowerUp(BadArray(2048, {{120}}));
        EXPECT_EQ(job.Translate(5), (std::vector<u32>{5, 5, 5, 5}));  // outside every partition: itself
        EXPECT_EQ(job.Translate(120), (std::vector<u32>{121, 120, 120, 120}));
        EXPECT_EQ(job.Translate(150), (std::vector<u32>{151, 150, 150, 150}));
    }
}

// Per-partition tables live outside the object: a scheme object stays small in the pool,
// beside a composite's two inner schemes.
TEST(PartitionEngine, SchemeObjectsHoldNoPartitionTables) {
    const size_t sizes[] = {sizeof(BBMgr_QualcommMPF),   sizeof(BBMgr_GenericMPF),          sizeof(BBMgr_NFC_ECC_Multiple_Parition),
                            sizeof(BBMgr_QualcommMPF_21), sizeof(BBMgr_QJ_R520_04),           sizeof(BBMgr_QualcommMultiFormat_21),
                            sizeof(BBMgr_QMP_v21_En_with_BB_Limitation)};
    for (size_t s : sizes) EXPECT_LE(s, sizeof(BadBlockMgr) + 40 * sizeof(void*));
}

}  // namespace
