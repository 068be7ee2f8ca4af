// "Qualcomm Multiple Partition style" (0x1a) and the five entries that build its class.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/bbm/PartitionTest.h"
#include "bbm/partition/BBMgr_QualcommMPF.h"
#include "sim/os/DebugConsole.h"
#include "support/SimEnv.h"

using bbmtest::SchemeGeometry;
using bbmtest::SchemeJob;
using parttest::BadArray;
using parttest::Deselected;
using parttest::Join;
using parttest::Part;
using parttest::Range;
using parttest::SetPartitions;
using testsupport::ExpectHostError;

namespace {

const u32 kQmp = 0x1a;
const u32 kNo = 0xFFFFFFFFu;
const std::vector<Part> kTwoParts = {{0, 99, 90}, {100, 2047, 1900}};

BBMgr_QualcommMPF& Qmp(BadBlockMgr& s) { return static_cast<BBMgr_QualcommMPF&>(s); }

// ---- the same scheme under six ids

class QmpIds : public ::testing::TestWithParam<u32> {};

TEST_P(QmpIds, DeselectsReservesAndTheTailAndMapsThePartitionsOneToOne) {
    SchemeJob job;
    SetPartitions(job.host, kTwoParts, 16);
    job.Build(GetParam());
    EXPECT_EQ(Deselected(job.host, 2048), Join(Range(90, 99), Range(2000, 2047)));
    EXPECT_EQ(job.host.CallsOf("SectorSelectApply").size(), 16u);
    job.PowerUp(std::vector<u8>(2048, 0));
    for (u32 b : {0u, 89u, 99u, 100u, 1999u, 2047u}) EXPECT_EQ(job.Translate(b), (std::vector<u32>{b, b, b, b})) << b;
    job.Destroy();
    const std::string console = sim::DebugConsole::Get().Text();
    EXPECT_NE(console.find("BBMgr_QualcommMPF: dtor\nBBMgr_Qualcomm: dtor\n"), std::string::npos);
    EXPECT_EQ(job.host.LiveAllocations(), 0u);  // maps and mark array returned
}

INSTANTIATE_TEST_SUITE_P(SixEntries, QmpIds, ::testing::Values(0x1au, 0x100u, 0xa7u, 0x124u, 0x126u, 0x128u));

// ---- Initialize: settings, selection, checks

TEST(QualcommMPF, ReadsStartEndLengthPerPartitionThenTheMarkSettings) {
    SchemeJob job;
    SetPartitions(job.host, kTwoParts, 16);
    job.Build(kQmp);
    std::vector<std::string> want = {"Required good block area: Start block", "Required good block area: Number of blocks",
                                     "Spare area"};
    for (int n = 1; n <= 16; ++n)
        for (const char* f : {" Start", " End", " Length"}) want.push_back("QMP Partition " + std::to_string(n) + f);
    for (const char* m : {"Special BB Mark Valid", "Bad Block Marker Offset", "Bad Block Mark Masks"}) want.push_back(m);
    EXPECT_EQ(parttest::SettingReads(job.host), want);
}

TEST(QualcommMPF, TheFirstMissingSettingIsTheOneReported) {
    SchemeJob job;
    SetPartitions(job.host, kTwoParts, 16);
    job.host.EraseValue("QMP Partition 5 Start");
    job.host.EraseValue("QMP Partition 3 End");
    auto e = ExpectHostError([&] { job.Build(kQmp); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, "Missing parameter: QMP Partition 3 End");
    EXPECT_EQ(e.file, "..\\BBMgr_QualcommMPF");
}

// Index 15 down to 0, one apply after each, also after an empty run.
TEST(QualcommMPF, DeselectsIndexByIndexFromTheLastWithOneApplyEach) {
    SchemeJob job;
    SetPartitions(job.host, {{5, 99, 90}, {100, 2047, 1900}}, 16);
    job.Build(kQmp);
    std::vector<std::string> want(13, "A");  // indexes 15 .. 3: nothing to deselect
    for (u32 b = 2047; b >= 2000; --b) want.push_back("-" + std::to_string(b));  // index 2: the tail
    want.push_back("A");
    for (u32 b = 99; b >= 95; --b) want.push_back("-" + std::to_string(b));  // index 1: partition 1's reserve
    want.push_back("A");
    for (int b = 4; b >= 0; --b) want.push_back("-" + std::to_string(b));  // index 0: blocks before it
    want.push_back("A");
    EXPECT_EQ(parttest::SelectionCalls(job.host), want);
}

TEST(QualcommMPF, AllSixteenUsedDeselectsAfterTheLastPartitionsData) {
    std::vector<Part> parts;
    for (u32 i = 0; i < 16; ++i) parts.push_back({i * 128, i * 128 + 127, 100});
    SchemeJob job;
    SetPartitions(job.host, parts, 16);
    job.Build(kQmp);
    std::vector<u32> want;
    for (u32 i = 0; i < 16; ++i) want = Join(want, Range(i * 128 + 100, i * 128 + 127));
    EXPECT_EQ(Deselected(job.host, 2048), want);
}

TEST(QualcommMPF, AnEndBeyondTheDeviceStopsInitialize) {
    SchemeJob job;
    SetPartitions(job.host, {{0, 99, 90}, {100, 2049, 1900}}, 16);
    auto e = ExpectHostError([&] { job.Build(kQmp); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, "Partition End Address exceeds device size.");
}

TEST(QualcommMPF, AnEndEqualToTheDeviceSizePassesInitializeAndStopsTheScanWithThirtyTwo) {
    SchemeJob job;
    SetPartitions(job.host, {{0, 99, 90}, {100, 2048, 1900}}, 16);
    job.Build(kQmp);
    auto e = ExpectHostError([&] { job.PowerUp(std::vector<u8>(2048, 0)); });
    EXPECT_EQ(e.code, 32u);
    EXPECT_EQ(e.text, "assert failed: endPart<m_dev_blocks");
    EXPECT_EQ(e.file, "..\\BBMgr_QualcommMPF");
}

// Tables on which the gap rule would count below zero are refused before any selection.
TEST(QualcommMPF, RefusesTablesTheGapRuleCannotDeselect) {
    struct Case {
        std::vector<Part> parts;
        const char* text;
    };
    const Case cases[] = {
        {{}, "Partition 1 must be used."},
        {{{kNo, kNo, kNo}, {100, 199, 50}}, "Partition 1 must be used."},
        {{{0, 99, 90}, {kNo, kNo, kNo}, {200, 299, 50}}, "Partition 3 follows an unused partition."},
        {{{0, 99, 101}}, "Partition 1 Length exceeds partition size."},
        {{{0, 99, 90}, {2000, 2048, 49}}, "Partition 2 data exceed device size."},
        {{{0, 99, 90}, {99, 199, 50}}, "Partition 2 overlaps partition 1."},
        {{{100, 199, 50}, {0, 99, 50}}, "Partition 2 overlaps partition 1."},
    };
    for (const Case& c : cases) {
        SchemeJob job;
        SetPartitions(job.host, c.parts, 16);
        auto e = ExpectHostError([&] { job.Build(kQmp); });
        EXPECT_EQ(e.code, 553u) << c.text;
        EXPECT_EQ(e.text, c.text);
        EXPECT_TRUE(job.host.CallsOf("SectorSelectSet").empty()) << c.text;
    }
}

TEST(QualcommMPF, DataEndingExactlyAtItsPartitionsEndAndTheDevicesEndIsAccepted) {
    SchemeJob job;
    SetPartitions(job.host, {{0, 99, 100}, {100, 2047, 1948}}, 16);
    job.Build(kQmp);
    EXPECT_TRUE(Deselected(job.host, 2048).empty());
}

// ---- maps

TEST(QualcommMPF, EachSocketsBadBlocksShiftOnlyTheirOwnPartition) {
    SchemeJob job;
    // Partitions 10..59, 100..199 and 300..999; blocks 0..9, 60..99, 200..299 and 1000.. lie outside.
    SetPartitions(job.host, {{10, 59, 40}, {100, 199, 90}, {300, 999, 600}}, 16);
    job.Build(kQmp);
    EXPECT_EQ(Deselected(job.host, 2048), Join(Join(Join(Range(0, 9), Range(50, 99)), Join(Range(190, 299), Range(900, 999))),
                                               Range(1000, 2047)));
    job.PowerUp(BadArray(2048, {
                                   {12, 13, 70, 150},  // DUT 0: two in partition 1, one outside, one in partition 2
                                   {5, 250, 1500},     // DUT 1: outside only
                                   {59, 100, 101},     // DUT 2: partition 1's last block, partition 2's first two
                                   {999},              // DUT 3: partition 3's last block
                               }));
    EXPECT_TRUE(job.host.CallsOf("MisCompare").empty());
    struct Case {
        u32 logical;
        std::vector<u32> phys;
    };
    const Case cases[] = {
        {11, {11, 11, 11, 11}},  {12, {14, 12, 12, 12}},  {49, {51, 49, 49, 49}},  {57, {59, 57, 57, 57}},
        {100, {100, 100, 102, 100}}, {149, {149, 149, 151, 149}}, {150, {151, 150, 152, 150}}, {189, {190, 189, 191, 189}},
        {300, {300, 300, 300, 300}}, {899, {899, 899, 899, 899}}, {999, {999, 999, 999, 1000}},
        {5, {kNo, kNo, kNo, kNo}},   {70, {kNo, kNo, kNo, kNo}},  {1500, {kNo, kNo, kNo, kNo}},
    };
    for (const Case& c : cases) EXPECT_EQ(job.Translate(c.logical), c.phys) << c.logical;
}

TEST(QualcommMPF, ConsecutiveBadBlocksAreSteppedOverTogether) {
    SchemeJob job;
    SetPartitions(job.host, kTwoParts, 16);
    job.Build(kQmp);
    job.PowerUp(BadArray(2048, {{5}, {5, 6}}));
    EXPECT_EQ(job.Translate(4), (std::vector<u32>{4, 4, 4, 4}));
    EXPECT_EQ(job.Translate(5), (std::vector<u32>{6, 7, 5, 5}));
    EXPECT_EQ(job.Translate(89), (std::vector<u32>{90, 91, 89, 89}));
    EXPECT_EQ(job.Translate(99), (std::vector<u32>{100, 101, 99, 99}));  // reserve logical blocks: no data
}

// Ten reserve blocks absorb ten bad blocks; the eleventh fails the socket, and whatever the
// host answers, the others are mapped and mapping goes on.
TEST(QualcommMPF, TheReserveAbsorbsBadBlocksUntilTheShortageFailsTheSocket) {
    for (u32 bad_count : {10u, 11u}) {
        SchemeJob job;
        SetPartitions(job.host, kTwoParts, 16);
        job.Build(kQmp);
        job.host.AnswerMisCompares({0});  // "stop": not used by the scheme
        std::vector<u32> bad = Range(1, bad_count);
        job.PowerUp(BadArray(2048, {{}, bad}));
        auto mc = job.host.CallsOf("MisCompare");
        if (bad_count == 10) {
            EXPECT_TRUE(mc.empty());
            EXPECT_EQ(job.Translate(89)[1], 99u);
            continue;
        }
        EXPECT_EQ(parttest::SchemeLogLines(job.host), std::vector<std::string>{"Not enough blocks in partition 0 on SKT 3 \n"});
        ASSERT_EQ(mc.size(), 1u);
        EXPECT_EQ(mc[0].a, 6u);
        EXPECT_EQ(mc[0].b, 0x2u);
        EXPECT_EQ(mc[0].c, 0u);
        EXPECT_EQ(mc[0].text, "value 1");
        EXPECT_EQ(job.Translate(88)[1], 99u);
        EXPECT_EQ(job.Translate(89)[1], 100u);  // runs into partition 2
        EXPECT_EQ(job.Translate(89)[0], 89u);
        EXPECT_EQ(job.Translate(100)[1], 100u);
    }
}

TEST(QualcommMPF, ShortageLinesNameThePartitionFromZeroAndTheSocketNumber) {
    SchemeJob job;
    SetPartitions(job.host, {{0, 9, 8}, {10, 19, 9}, {20, 2047, 2000}}, 16);
    job.Build(kQmp);
    job.PowerUp(BadArray(2048, {{1, 2, 3}, {}, {}, {11, 12}}));
    EXPECT_EQ(parttest::SchemeLogLines(job.host),
              (std::vector<std::string>{"Not enough blocks in partition 0 on SKT 4 \n", "Not enough blocks in partition 1 on SKT 1 \n"}));
    auto mc = job.host.CallsOf("MisCompare");
    ASSERT_EQ(mc.size(), 2u);
    EXPECT_EQ(mc[0].b, 0x1u);
    EXPECT_EQ(mc[1].b, 0x8u);
}

TEST(QualcommMPF, EveryScanRebuildsTheMaps) {
    SchemeJob job;
    SetPartitions(job.host, kTwoParts, 16);
    job.Build(kQmp);
    job.PowerUp(BadArray(2048, {{5}}));
    EXPECT_EQ(job.Translate(5)[0], 6u);
    job.PowerUp(BadArray(2048, {{7}}));
    EXPECT_EQ(job.Translate(5)[0], 5u);
    EXPECT_EQ(job.Translate(7)[0], 8u);
}

// ---- special bad-block marks

struct MarkCase {
    const char* what;
    u32 main_words, spare_words;
    u8 bus_bits;
    u32 valid, offset, masks;
    std::vector<std::pair<u32, u16>> entries;
};

class QmpMarks : public ::testing::TestWithParam<MarkCase> {};

TEST_P(QmpMarks, OneCodePerSpareByteFromTheMarkSettings) {
    const MarkCase& c = GetParam();
    SchemeGeometry g;
    g.main_words = c.main_words;
    g.spare_words = c.spare_words;
    g.bus_bits = c.bus_bits;
    SchemeJob job(g);
    SetPartitions(job.host, kTwoParts, 16);
    job.host.SetValue("Special BB Mark Valid", c.valid);
    job.host.SetValue("Bad Block Marker Offset", c.offset);
    job.host.SetValue("Bad Block Mark Masks", c.masks);
    BadBlockMgr& s = job.Build(kQmp);
    EXPECT_EQ(s.HasSpecialBBmark(), 1);
    const u32 n = c.spare_words * c.bus_bits / 8;
    EXPECT_EQ(Qmp(s).m_special_entries, n);
    EXPECT_EQ(parttest::MarkEntries(s.GetSpecialBBmark(), n), c.entries);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QmpMarks,
    ::testing::Values(MarkCase{"x8 2048+64", 2048, 64, 8, 0, 2, 0, {{0, 3}, {63, 15}}},
                      MarkCase{"x8 2048+64 offset 2", 2048, 64, 8, 1, 2, 0, {{0, 3}, {2, 3}, {63, 15}}},
                      MarkCase{"x8 this part", 2048, 224, 8, 0, 0, 0, {{0, 3}, {223, 15}}},
                      MarkCase{"x8 512+16", 512, 16, 8, 0, 0, 0, {{0, 3}, {5, 3}, {15, 15}}},
                      MarkCase{"x8 masks ignored", 512, 16, 8, 1, 2, 2, {{0, 3}, {2, 3}, {5, 3}, {15, 15}}},
                      MarkCase{"x8 last usable entry", 2048, 64, 8, 1, 62, 0, {{0, 3}, {62, 3}, {63, 15}}},
                      MarkCase{"x16 256+8", 256, 8, 16, 0, 3, 2, {{0, 1}, {5, 1}, {15, 15}}},
                      MarkCase{"x16 offset 3", 256, 8, 16, 1, 3, 0, {{0, 1}, {3, 1}, {5, 1}, {15, 15}}},
                      MarkCase{"x16 masks 1", 256, 8, 16, 1, 3, 1, {{0, 3}, {3, 3}, {5, 3}, {15, 15}}},
                      MarkCase{"x16 masks 2", 256, 8, 16, 1, 3, 2, {{0, 5}, {3, 5}, {5, 5}, {15, 15}}},
                      MarkCase{"x16 1024+32", 1024, 32, 16, 1, 7, 2, {{0, 5}, {7, 5}, {63, 15}}}),
    [](const auto& info) {
        std::string n = info.param.what;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(QualcommMPF, MarkSettingsThatCannotBeBuiltStopInitialize) {
    struct Case {
        u32 main_words, spare_words;
        u8 bus_bits;
        u32 valid, offset;
        const char* text;
    };
    const Case cases[] = {
        {1024, 32, 8, 0, 0, "Page Size is not supported"},
        {2048, 64, 8, 1, 63, "Bad Block Marker Offset exceeds the special mark array."},
        {2048, 64, 8, 1, 500, "Bad Block Marker Offset exceeds the special mark array."},
        {512, 16, 32, 0, 0, "device data width specified niether 16 nor 8!?"},
    };
    for (const Case& c : cases) {
        SchemeGeometry g;
        g.main_words = c.main_words;
        g.spare_words = c.spare_words;
        g.bus_bits = c.bus_bits;
        SchemeJob job(g);
        SetPartitions(job.host, kTwoParts, 16);
        job.host.SetValue("Special BB Mark Valid", c.valid);
        job.host.SetValue("Bad Block Marker Offset", c.offset);
        auto e = ExpectHostError([&] { job.Build(kQmp); });
        EXPECT_EQ(e.code, 553u) << c.text;
        EXPECT_EQ(e.text, c.text);
    }
}

TEST(QualcommMPF, HostMemoryRefusedForAMapOrTheMarkArrayStops) {
    // Allocations in order: the four maps, then the mark array.
    for (long refused : {1L, 4L, 5L}) {
        SchemeJob job;
        SetPartitions(job.host, kTwoParts, 16);
        job.host.FailAllocationsFrom(refused);
        auto e = ExpectHostError([&] { job.Build(kQmp); });
        EXPECT_EQ(e.code, 553u) << refused;
        EXPECT_EQ(e.text, "Malloc is not successful.");
        EXPECT_EQ(job.host.CallsOf("MemAlloc").size(), static_cast<size_t>(refused));
    }
}

TEST(QualcommMPF, ASecondInitializeKeepsTheMapsAndTheMarkArray) {
    SchemeJob job;
    SetPartitions(job.host, kTwoParts, 16);
    BadBlockMgr& s = job.Build(kQmp);
    u16* marks = s.GetSpecialBBmark();
    u32* map0 = Qmp(s).m_blk_map[0];
    job.host.SetValue("Special BB Mark Valid", 1);
    job.host.SetValue("Bad Block Marker Offset", 2);
    s.Initialize();
    EXPECT_EQ(s.GetSpecialBBmark(), marks);
    EXPECT_EQ(marks[2], 0);  // not rebuilt
    EXPECT_EQ(Qmp(s).m_blk_map[0], map0);
    EXPECT_EQ(job.host.CallsOf("MemAlloc").size(), 5u);
}

// ---- a whole job

// Three partitions and four sockets with different bad blocks: every socket's device holds
// each partition's data inside that partition, verify passes, and each socket reads back
// the image in the data windows (Read ignores the selection: the rest is compared nowhere).
TEST(QualcommMPF, ProgramsVerifiesAndReadsBackThreePartitionsOnFourSockets) {
    SchemeGeometry g;
    g.dev_blocks = 64;
    g.img_blocks = 64;
    g.pages_per_blk = 2;
    g.blk_bad_max = 8;
    g.main_words = 512;
    g.spare_words = 16;
    SchemeJob job(g);
    const std::vector<Part> parts = {{0, 15, 12}, {16, 39, 20}, {40, 63, 18}};
    SetPartitions(job.host, parts, 16);
    job.Build(kQmp);
    job.PowerUp(BadArray(64, {{3, 20}, {14, 15, 39}, {45, 46, 47}, {}}));
    EXPECT_TRUE(job.host.CallsOf("MisCompare").empty());
    ASSERT_EQ(job.Program(), 0);
    EXPECT_TRUE(job.Verify().empty());

    for (int k = 0; k < 4; ++k) {
        const std::vector<u8> back = job.Read(k);
        for (const Part& p : parts)
            for (u32 blk = p.start; blk < p.start + p.length; ++blk) {
                const u32 phys = job.Translate(blk)[static_cast<size_t>(k)];
                EXPECT_GE(phys, p.start) << "DUT " << k << " block " << blk;
                EXPECT_LE(phys, p.end) << "DUT " << k << " block " << blk;
                for (u32 pg = 0; pg < g.pages_per_blk; ++pg) {
                    EXPECT_EQ(job.Device(k).Page(phys, pg), job.ImagePage(blk, pg)) << "DUT " << k << " block " << blk;
                    const size_t off = (static_cast<size_t>(blk) * g.pages_per_blk + pg) * g.PageBytes();
                    EXPECT_EQ(std::vector<u8>(back.begin() + static_cast<long>(off), back.begin() + static_cast<long>(off + g.PageBytes())),
                              job.ImagePage(blk, pg));
                }
            }
    }
    // Nothing outside the data reached a device: the reserves and the tail carry no data.
    EXPECT_EQ(job.Device(3).WrittenBlocks(), Join(Join(Range(0, 11), Range(16, 35)), Range(40, 57)));
    EXPECT_EQ(job.Device(0).WrittenBlocks(), Join(Join(Join(Range(0, 2), Range(4, 12)), Join(Range(16, 19), Range(21, 36))),
                                                   Range(40, 57)));
}

}  // namespace
