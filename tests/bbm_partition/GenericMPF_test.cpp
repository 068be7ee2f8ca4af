// "Generic Multiple Partition" (0x74), "X-Loader Skip" (0x72) and "NFC MPF" (0x81).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/bbm/PartitionTest.h"
#include "bbm/partition/BBMgr_GenericMPF.h"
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

const u32 kGeneric = 0x74, kXLoader = 0x72, kNfc = 0x81;
const u32 kNo = 0xFFFFFFFFu;
const std::vector<Part> kTwoParts = {{0, 99, 90}, {100, 2047, 1900}};

class GenericIds : public ::testing::TestWithParam<u32> {};

// The same result as the gap rule, from deselecting every block and selecting each
// partition's data, with one apply.
TEST_P(GenericIds, SelectsExactlyEachPartitionsDataWithOneApply) {
    SchemeJob job;
    SetPartitions(job.host, kTwoParts, 16);
    job.Build(GetParam());
    EXPECT_EQ(Deselected(job.host, 2048), Join(Range(90, 99), Range(2000, 2047)));
    const auto calls = parttest::SelectionCalls(job.host);
    ASSERT_EQ(calls.size(), 2048u + 90 + 1900 + 1);
    EXPECT_EQ(calls[0], "-0");
    EXPECT_EQ(calls[2047], "-2047");
    EXPECT_EQ(calls[2048], "+0");
    EXPECT_EQ(calls[2048 + 90], "+100");
    EXPECT_EQ(calls.back(), "A");
    const auto log = parttest::SchemeLogLines(job.host);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].rfind("Generic Multiple Partition was built on ", 0), 0u) << log[0];
}

TEST_P(GenericIds, MapsAsTheQualcommEngineAndNamesTheDutInShortageLines) {
    SchemeJob job;
    SetPartitions(job.host, {{0, 9, 8}, {10, 2047, 2000}}, 16);
    job.Build(GetParam());
    job.PowerUp(BadArray(2048, {{}, {}, {3, 4, 5}, {20}}));
    EXPECT_EQ(job.Translate(3), (std::vector<u32>{3, 3, 6, 3}));
    EXPECT_EQ(job.Translate(20), (std::vector<u32>{20, 20, 20, 21}));
    EXPECT_EQ(job.Translate(9)[2], 12u);  // past the partition: the socket is failed
    EXPECT_EQ(parttest::SchemeLogLines(job.host).back(), "Not enough blocks in partition 0 on DUT2 \n");
    auto mc = job.host.CallsOf("MisCompare");
    ASSERT_EQ(mc.size(), 1u);
    EXPECT_EQ(mc[0].b, 0x4u);
}

// Neither X-Loader nor NFC writes a line of its own.
TEST_P(GenericIds, TheDestructorWritesTheGenericLineAndReturnsTheHostMemory) {
    SchemeJob job;
    SetPartitions(job.host, kTwoParts, 16);
    job.Build(GetParam());
    sim::DebugConsole::Get().Clear();
    job.Destroy();
    EXPECT_EQ(sim::DebugConsole::Get().Text().rfind("BBMgr_GenericMPF: dtor\nBBMgr_Qualcomm: dtor\n", 0), 0u);
    EXPECT_EQ(job.host.LiveAllocations(), 0u);
}

INSTANTIATE_TEST_SUITE_P(ThreeEntries, GenericIds, ::testing::Values(kGeneric, kXLoader, kNfc));

TEST(GenericMPF, EachUsedPartitionSelectsItsOwnDataAlsoAfterAGap) {
    SchemeJob job;
    SetPartitions(job.host, {{0, 99, 50}, {kNo, kNo, kNo}, {500, 599, 60}, {2048, 2047, 0}}, 16);
    job.Build(kGeneric);
    std::vector<u32> selected;
    for (u32 b = 0; b < 2048; ++b)
        if (job.host.Selected(1, b)) selected.push_back(b);
    EXPECT_EQ(selected, Join(Range(0, 49), Range(500, 559)));  // start 2048 with length 0 selects nothing
    job.PowerUp(BadArray(2048, {{510}}));
    EXPECT_EQ(job.Translate(510)[0], 511u);
    EXPECT_EQ(job.Translate(200)[0], kNo);
}

TEST(GenericMPF, StartsAndLengthsOutsideTheDeviceStop) {
    struct Case {
        Part part;
        const char* text;
    };
    const Case cases[] = {
        {{2049, kNo, 0}, "Partition Start Address is invalid value."},
        {{0x80000000u, kNo, 0}, "Partition Start Address is invalid value."},
        {{2000, 2047, 49}, "Partition Length is invalid value."},  // start + length = device + 1
        {{10, 20, 0xFFFFFFF0u}, "Partition Length is invalid value."},
        {{10, 2049, 5}, "Partition End Address exceeds device size."},
    };
    for (const Case& c : cases) {
        SchemeJob job;
        SetPartitions(job.host, {{0, 9, 5}, c.part}, 16);
        auto e = ExpectHostError([&] { job.Build(kGeneric); });
        EXPECT_EQ(e.code, 553u) << c.text;
        EXPECT_EQ(e.text, c.text);
        EXPECT_EQ(e.file, "..\\BBMgr_GenericMPF");
    }
}

TEST(GenericMPF, FixedMarksAtSpareBytesZeroAndFiveOfferedForSmallPagesOnly) {
    struct Case {
        u32 main_words, spare_words;
        u8 bus;
        int has;
        u16 code;
    };
    for (Case c : {Case{512, 16, 8, 1, 3}, Case{2048, 224, 8, 0, 3}, Case{256, 8, 16, 1, 1}, Case{1024, 32, 16, 0, 1}}) {
        SchemeGeometry g;
        g.main_words = c.main_words;
        g.spare_words = c.spare_words;
        g.bus_bits = c.bus;
        SchemeJob job(g);
        SetPartitions(job.host, kTwoParts, 16);
        BadBlockMgr& s = job.Build(kGeneric);
        EXPECT_EQ(s.HasSpecialBBmark(), c.has) << c.main_words;
        const u16* m = s.GetSpecialBBmark();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(std::vector<u16>(m, m + 7), (std::vector<u16>{c.code, 0, 0, 0, 0, c.code, 15})) << c.main_words;
        EXPECT_EQ(job.host.CallsOf("MemAlloc").back().a, 18u);  // nine entries
    }
}

TEST(GenericMPF, ABusOfAnotherWidthStopsInitialize) {
    SchemeGeometry g;
    g.main_words = 512;
    g.spare_words = 16;
    g.bus_bits = 32;
    SchemeJob job(g);
    SetPartitions(job.host, kTwoParts, 16);
    auto e = ExpectHostError([&] { job.Build(kGeneric); });
    EXPECT_EQ(e.text, "device data width specified niether 16 nor 8!?");
}

// ---- NFC MPF

TEST(NfcMPF, OwnSixtyFourEntryMarksAlwaysOfferedAndBadBlocksFilledWithZeros) {
    struct Case {
        u32 main_words, spare_words;
        u8 bus;
        std::vector<std::pair<u32, u16>> marks;
    };
    for (const Case& c : {Case{2048, 224, 8, {{0, 3}, {53, 3}, {54, 15}}}, Case{1024, 32, 16, {{0, 1}, {5, 1}, {6, 15}}}}) {
        SchemeGeometry g;
        g.main_words = c.main_words;
        g.spare_words = c.spare_words;
        g.bus_bits = c.bus;
        SchemeJob job(g);
        SetPartitions(job.host, kTwoParts, 16);
        BadBlockMgr& s = job.Build(kNfc);
        EXPECT_EQ(s.HasSpecialBBmark(), 1);
        EXPECT_EQ(s.FillBadBlocksWithZeros(), 1);
        EXPECT_EQ(parttest::MarkEntries(s.GetSpecialBBmark(), 64), c.marks);
        EXPECT_NE(s.GetSpecialBBmark(), static_cast<BBMgr_GenericMPF&>(s).m_special_bbmark);
    }
}

TEST(NfcMPF, ABusOfAnotherWidthStopsTheConstruction) {
    SchemeGeometry g;
    g.main_words = 512;
    g.spare_words = 16;
    g.bus_bits = 32;
    SchemeJob job(g);
    auto e = ExpectHostError([&] { job.Build(kNfc); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, "device data width specified niether 16 nor 8!?");
    EXPECT_TRUE(job.host.CallsOf("SFValueGet").back().text == "Bad block handling type");  // before Initialize
    EXPECT_EQ(LM_Phapi::AlignedBufCount(), 0);
}

}  // namespace
