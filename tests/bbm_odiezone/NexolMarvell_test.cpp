// "Nexol Multiple Partition style" (0x9a) and "Marvell Multiple Partition style" (0x11b):
// the 16-partition scheme with other setting names and mark arrays.
#include <gtest/gtest.h>

#include "OdieZone.h"
#include "bbm/partition/BBMgr_PartitionEngine.h"
#include "support/SimEnv.h"

using namespace odz;
using parttest::BadArray;
using parttest::MarkEntries;
using parttest::Range;
using testsupport::ExpectHostError;

namespace {

// Together the partitions cover all 2048 blocks. The first has 100 blocks for a length of 90,
// which leaves ten spare.
const std::vector<Part> kTwo = {{0, 99, 90}, {100, 2047, 1900}};

// The cast is unchecked, so the job must already be built with a scheme derived from this engine,
// here kNexol or kMarvell.
u32 MarkCount(SchemeJob& job) {
    return static_cast<BBMgr_PartitionEngine<BBMgr_Qualcomm>&>(job.Scheme()).m_special_entries;
}

// The parameter is the scheme id, which also decides the setting names that SetParts writes.
class BothSchemes : public ::testing::TestWithParam<u32> {};

TEST_P(BothSchemes, PlaceAsTheSixteenPartitionSchemeAndNameTheSocketOnShortage) {
    const u32 id = GetParam();
    SchemeJob job;
    SetParts(job, id, {{0, 99, 90}, {100, 1999, 1800}});
    job.Build(id);
    job.PowerUp(BadArray(2048, {{5, 6}, {}, {}, Range(1, 11)}));
    // DUT 0 passes by 5 and 6 and lands on 7. On DUT 3 blocks 1 to 11 are bad, so logical 1 goes
    // to 12 and logical 5 to 16.
    EXPECT_EQ(job.Translate(5), (std::vector<u32>{7, 5, 5, 16}));
    EXPECT_EQ(job.Translate(4), (std::vector<u32>{4, 4, 4, 15}));
    // Logical 95 is beyond the length of 90 but is still translated. With eleven blocks passed by,
    // DUT 3 gets 106, which is already behind the partition's last block 99.
    EXPECT_EQ(job.Translate(95), (std::vector<u32>{97, 95, 95, 106}));  // reserve, shortage past the end
    EXPECT_EQ(job.Translate(2000), All(kNo));                            // in no partition
    // DUT 3 has 89 good blocks for a length of 90. The message prints it as SKT 1 (4 minus the
    // index), while MisCompare gets the mask 1 << 3 = 8.
    EXPECT_EQ(LogWith(job, "Not enough"), std::vector<std::string>{"Not enough blocks in partition 0 on SKT 1 \n"});
    ASSERT_EQ(job.host.CallsOf("MisCompare").size(), 1u);
    EXPECT_EQ(job.host.CallsOf("MisCompare")[0].b, 8u);
}

TEST_P(BothSchemes, RefuseABusNeitherEightNorSixteenBitsWide) {
    SchemeGeometry g;
    // 512 words of four bytes make a 2048-byte page, a size that Nexol accepts, so the bus width
    // is the only reason for the refusal. The expected text keeps the scheme's own spelling.
    g.bus_bits = 32;
    g.main_words = 512;
    g.spare_words = 16;
    SchemeJob job(g);
    SetParts(job, GetParam(), kTwo);
    auto e = ExpectHostError([&] { job.Build(GetParam()); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, "device data width specified niether 16 nor 8!?");
}

INSTANTIATE_TEST_SUITE_P(Ids, BothSchemes, ::testing::Values(kNexol, kMarvell));

// ---- Nexol: pages of 512, 2048 and 4096 main bytes only

TEST(NexolHDRMPF, AcceptsPagesOfFiveTwelveTwoAndFourKibibytesOnly) {
    struct Case {
        u32 main_words;
        u8 bus_bits;
        bool accepted;
    };
    // Page size is words times bus width: 256 words on 16 bits are 512 bytes and 2048 words on 16
    // bits are 4096, both accepted. 4096 words on 16 bits and 8192 on 8 bits both give 8192 bytes
    // and are refused, as is 1024.
    for (const Case& c : {Case{256, 16, true}, Case{512, 8, true}, Case{2048, 8, true}, Case{2048, 16, true},
                          Case{4096, 16, false}, Case{8192, 8, false}, Case{1024, 8, false}}) {
        SchemeGeometry g;
        g.main_words = c.main_words;
        g.spare_words = 64;
        g.bus_bits = c.bus_bits;
        // The partition ends at block 255, so it fits this small device and cannot cause an error
        // of its own.
        g.dev_blocks = 256;
        SchemeJob job(g);
        SetParts(job, kNexol, {{0, 255, 200}});
        if (c.accepted) {
            job.Build(kNexol);
            EXPECT_EQ(job.Scheme().HasSpecialBBmark(), 1);
        } else {
            auto e = ExpectHostError([&] { job.Build(kNexol); });
            EXPECT_EQ(e.text, "Page Size is not supported") << c.main_words;
            EXPECT_EQ(e.file, "..\\BBMgr_NexolHDRMPF");
        }
    }
}

TEST(NexolHDRMPF, BuildsTheMarkArrayFromTheSettingsAndRefusesAnOffsetWithoutRoom) {
    // The array has 224 entries and the last one, 223, holds the end code. Offset 222 is therefore
    // the highest that fits, and 223 would overwrite the end code.
    for (u32 offset : {222u, 223u}) {
        SchemeJob job;
        SetParts(job, kNexol, kTwo);
        job.host.SetValue("Special BB Mark Valid", 1);
        job.host.SetValue("Bad Block Marker Offset", offset);
        if (offset == 222) {
            job.Build(kNexol);
            ASSERT_EQ(MarkCount(job), 224u);
            EXPECT_EQ(MarkEntries(job.Scheme().GetSpecialBBmark(), 224),
                      (std::vector<std::pair<u32, u16>>{{0, 3}, {222, 3}, {223, 15}}));
        } else {
            auto e = ExpectHostError([&] { job.Build(kNexol); });
            EXPECT_EQ(e.text, "Bad Block Marker Offset exceeds the special mark array.");
        }
    }
}

// ---- Marvell: MMP settings and 224 fixed marks

TEST(MarvellMPF, TheQmpSettingsAloneAreNotEnough) {
    SchemeJob job;
    // The helper is called directly because SetParts would pick the "MMP" names for kMarvell. The
    // first setting the scheme misses is the start of partition 1.
    parttest::SetPartitions(job.host, kTwo, 16);
    auto e = ExpectHostError([&] { job.Build(kMarvell); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, "Missing parameter: MMP Partition 1 Start");
    EXPECT_EQ(e.file, "..\\BBMgr_MarvellMPF");
}

// The entries are pairs of array index and value, the end code included.
struct MarvellMarks {
    const char* name;
    u32 main_words, spare_words;
    u8 bus_bits;
    std::vector<std::pair<u32, u16>> entries;
};

class MarvellMarkArray : public ::testing::TestWithParam<MarvellMarks> {};

// The marks sit at spare byte 0 and 90 on every page size, whatever the mark settings say.
TEST_P(MarvellMarkArray, HasTwoFixedMarksInTwoHundredTwentyFourEntries) {
    const MarvellMarks& c = GetParam();
    SchemeGeometry g;
    g.main_words = c.main_words;
    g.spare_words = c.spare_words;
    g.bus_bits = c.bus_bits;
    SchemeJob job(g);
    SetParts(job, kMarvell, kTwo);
    // These two settings would add a mark at entry 2 if the scheme followed them; the expected
    // lists have none there.
    job.host.SetValue("Special BB Mark Valid", 1);
    job.host.SetValue("Bad Block Marker Offset", 2);
    job.Build(kMarvell);
    EXPECT_EQ(job.Scheme().HasSpecialBBmark(), 1);
    ASSERT_EQ(MarkCount(job), 224u);
    EXPECT_EQ(MarkEntries(job.Scheme().GetSpecialBBmark(), 224), c.entries);
}

// The index counts bus words: spare byte 90 is entry 90 on 8 bits and entry 45 on 16 bits. The end
// code moves likewise, from 223 to 112, though the array keeps 224 entries. The 1024-byte page has
// only 32 spare bytes and still gets the mark at 90.
INSTANTIATE_TEST_SUITE_P(
    Widths, MarvellMarkArray,
    ::testing::Values(MarvellMarks{"X8", 2048, 224, 8, {{0, 3}, {90, 3}, {223, 15}}},
                      MarvellMarks{"X8OddPageSize", 1024, 32, 8, {{0, 3}, {90, 3}, {223, 15}}},
                      MarvellMarks{"X16", 2048, 112, 16, {{0, 1}, {45, 1}, {112, 15}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
