// The page-partition family: "Skip with Partition style" (0x42, 0x78, 0x95) and "Skip with
// Partition V21 style" (0xd7).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/bbm/PartitionTest.h"
#include "bbm/partition/BBMgr_SkipMPF_OMAP.h"
#include "bbm/partition/BBMgr_SkipMPF_V21.h"
#include "support/SimEnv.h"

using bbmtest::SchemeGeometry;
using bbmtest::SchemeJob;
using parttest::BadArray;
using parttest::Deselected;
using parttest::Join;
using parttest::Part;
using parttest::Range;
using testsupport::ExpectHostError;

namespace {

using Engine = BBMgr_PartitionEngine<BBMgr_Skip>;
// The parameterized tests put four ids through the same checks: page settings turned into blocks,
// the order of setting reads, refusals, and the mapping per socket. The later tests cover block
// selection, the special mark array, the paired range of 0xd7 and the boot copies of 0x78.
// Settings, and for 0x78 the work space and image, must be in place before Build; PowerUp then
// scans the bad blocks, and Translate, Program and Verify work on the resulting maps. kNo is what
// Translate gives for a logical block that has no device block.
const u32 kNo = 0xFFFFFFFFu;

// The cast is unchecked; it holds for the four ids tested here, which are all built on this
// engine.
Engine& Smp(BadBlockMgr& s) { return static_cast<Engine&>(s); }

// Partitions given in blocks, written as the page settings that cover them exactly.
void SetSmp(bbmtest::RecordingHost& host, const std::vector<Part>& blocks, u32 ppb = 64) {
    std::vector<Part> pages;
    // The end is inclusive, so a block's last page is added: with 64 pages, {0, 99, 90} becomes
    // {0, 6399, 5760}. The value of ppb must match the geometry of the job, which is why tests on
    // the small part pass its own 2 pages per block.
    for (const Part& p : blocks) pages.push_back({p.start * ppb, p.end * ppb + ppb - 1, p.length * ppb});
    host.SetValue("SMP Partition Number", static_cast<u32>(blocks.size()));
    parttest::SetPartitions(host, pages, static_cast<u32>(pages.size()), 1, "SMP Partition");
}

// The field max_parts is the highest partition number the id accepts, and marks tells whether it
// reads the three special mark settings.
struct IdCase {
    u32 id;
    const char* file;
    u32 max_parts;
    bool marks;
};
const IdCase kIds[] = {
    {0x42, "..\\BBMgr_Skip_Partition", 28, true},
    {0xd7, "..\\BBMgr_Skip_Partition_V21", 28, true},
    {0x78, "..\\BBMgr_Skip_Partition_OMAP_boot", 16, false},
    {0x95, "..\\BBMgr_Skip_Partition_NO_OMAP_boot", 16, false},
};

// A small part for whole jobs: 32 blocks x 2 pages x 512+16 bytes.
SchemeGeometry Small() {
    SchemeGeometry g;
    g.dev_blocks = 32;
    g.img_blocks = 32;
    g.pages_per_blk = 2;
    g.blk_bad_max = 8;
    g.main_words = 512;
    g.spare_words = 16;
    return g;
}

// 0x78 copies image block 0 into the host's work space at Initialize.
void PrepareJob(SchemeJob& job, u32 id) {
    // This has to happen before Build, since Initialize is where the work space is used.
    if (id == 0x78) job.host.SetWorkSpace(job.Geometry().BlockBytes());
    // The image is capped at 32 blocks, so jobs on the large default part do not need a pattern
    // for the whole device.
    job.SetImage(SchemeJob::PatternImage(job.Geometry(), std::min<u32>(job.Geometry().img_blocks, 32)));
}

class SmpIds : public ::testing::TestWithParam<IdCase> {};

TEST_P(SmpIds, PagesBecomeBlocksStartAndEndRoundedDownLengthUp) {
    SchemeJob job;
    PrepareJob(job, GetParam().id);
    job.host.SetValue("SMP Partition Number", 2);
    // With 64 pages per block, start 100 falls in block 1, end 6399 in block 99, and 65 pages need
    // 2 blocks. For the second partition, 64001 pages round up to 1001 blocks.
    parttest::SetPartitions(job.host, {{100, 6399, 65}, {6400, 131071, 64 * 1000 + 1}}, 2, 1, "SMP Partition");
    Engine& s = Smp(job.Build(GetParam().id));
    ASSERT_EQ(s.m_num_partitions, 2u);
    // Blocks 1 to 99 are 99 blocks; filling all but the last gives 98, whatever length was set.
    const u32 want_length0 = GetParam().id == 0x78 ? 98 : 2;  // 0x78: partition 1 is filled but for its last block
    EXPECT_EQ((std::vector<u32>{s.m_part_start[0], s.m_part_end[0], s.m_part_length[0], s.m_part_size[0]}),
              (std::vector<u32>{1, 99, want_length0, 99}));
    EXPECT_EQ((std::vector<u32>{s.m_part_start[1], s.m_part_end[1], s.m_part_length[1]}), (std::vector<u32>{100, 2047, 1001}));
}

TEST_P(SmpIds, ReadsTheNumberThenStartEndLengthOfEachPartitionOnly) {
    SchemeJob job;
    PrepareJob(job, GetParam().id);
    SetSmp(job.host, {{0, 99, 90}, {100, 2047, 1900}});
    parttest::SetPartitions(job.host, {{0, 63, 64}}, 1, 3, "SMP Partition");  // partition 3 is not counted
    job.Build(GetParam().id);
    std::vector<std::string> reads = parttest::SettingReads(job.host);
    std::vector<std::string> want = {"Required good block area: Start block", "Required good block area: Number of blocks",
                                     "Spare area"};
    // The range of 0xd7 is read after the common settings and before the partition number, so
    // these two names go in at this point of the list.
    if (GetParam().id == 0xd7) want.insert(want.end(), {"NXD: Special Range Start Block", "NXD: Special Range End Block"});
    want.push_back("SMP Partition Number");
    for (int n = 1; n <= 2; ++n)
        for (const char* f : {" Start", " End", " Length"}) want.push_back("SMP Partition " + std::to_string(n) + f);
    if (GetParam().marks) want.insert(want.end(), {"Special BB Mark Valid", "Bad Block Marker Offset", "Bad Block Mark Masks"});
    EXPECT_EQ(reads, want);
}

TEST_P(SmpIds, RefusesSettingsItCannotUse) {
    const IdCase& id = GetParam();
    struct Case {
        std::vector<Part> blocks;
        u32 count;  // 0: the number of parts
        // Names a setting to remove after all have been written; null removes none.
        const char* erase;
        std::string text;
    };
    // The end check refuses block 2049 on a part of 2048 blocks. Partition 100 to 199 has 100
    // blocks, so a length of 101 is refused. An end before the start, 200 to 150, is refused with
    // the same text even though its length is 0.
    const Case cases[] = {
        {{{0, 99, 90}}, 0, "SMP Partition Number", "Missing parameter: SMP Partition Number"},
        {{{0, 99, 90}, {100, 2047, 1900}}, 0, "SMP Partition 2 Length", "Missing parameter: SMP Partition 2 Length"},
        {{{0, 99, 90}, {100, 2049, 1900}}, 0, nullptr, "Partition End Address exceeds device size."},
        {{{0, 99, 90}}, id.max_parts + 1, nullptr, "SMP Partition Number exceeds " + std::to_string(id.max_parts) + "."},
        // Data longer than its partition would make the reserve count run below zero.
        {{{0, 99, 90}, {100, 199, 101}}, 0, nullptr, "Partition 2 Length exceeds partition size."},
        {{{0, 99, 90}, {200, 150, 0}}, 0, nullptr, "Partition 2 Length exceeds partition size."},
    };
    for (const Case& c : cases) {
        SchemeJob job;
        PrepareJob(job, id.id);
        SetSmp(job.host, c.blocks);
        // This replaces the count SetSmp wrote while just one partition has settings. The expected
        // text names the number and not a missing partition 2, so the number is checked before
        // those settings are read.
        if (c.count != 0) job.host.SetValue("SMP Partition Number", c.count);
        if (c.erase != nullptr) job.host.EraseValue(c.erase);
        auto e = ExpectHostError([&] { job.Build(id.id); });
        EXPECT_EQ(e.code, 553u) << c.text;
        EXPECT_EQ(e.text, c.text);
        EXPECT_EQ(e.file, id.file);
    }
}

TEST_P(SmpIds, AsManyPartitionsAsTheTablesHoldAreAccepted) {
    const IdCase& id = GetParam();
    std::vector<Part> parts;
    // Partitions of 64 blocks fit both limits: 28 of them end at block 1791 and 16 at block 1023,
    // within the 2048 blocks.
    for (u32 i = 0; i < id.max_parts; ++i) parts.push_back({i * 64, i * 64 + 63, 60});
    SchemeJob job;
    PrepareJob(job, id.id);
    SetSmp(job.host, parts);
    Engine& s = Smp(job.Build(id.id));
    EXPECT_EQ(s.m_num_partitions, id.max_parts);
    // The bad block is the first one of the last partition, which shows that the last table entry
    // is used for mapping too. With 28 partitions it is block 1728, which moves to 1729.
    job.PowerUp(BadArray(2048, {{id.max_parts * 64 - 64}}));
    EXPECT_EQ(job.Translate(id.max_parts * 64 - 64)[0], id.max_parts * 64 - 63);
}

// Each socket's bad blocks shift only their own partition; the reserve absorbs as many as
// it has blocks, one more fails the socket (whatever the host answers, mapping goes on).
TEST_P(SmpIds, MapsEachPartitionOnItsGoodBlocksAndFailsAShortSocket) {
    const IdCase& id = GetParam();
    SchemeJob job;
    PrepareJob(job, id.id);
    SetSmp(job.host, {{0, 99, 90}, {100, 199, 95}, {200, 2047, 1800}});
    job.Build(id.id);
    job.host.AnswerMisCompares({0});
    // Partition 100 to 199 holds 95 data blocks and so has 5 in reserve. Socket 1 has six bad
    // blocks there and fails; socket 3 has five, uses up the reserve and passes.
    job.PowerUp(BadArray(2048, {{5}, Range(100, 105), {}, {150, 151, 152, 153, 154}}));
    EXPECT_EQ(parttest::SchemeLogLines(job.host), std::vector<std::string>{"Not enough blocks in partition 1 on DUT3 \n"});
    auto mc = job.host.CallsOf("MisCompare");
    ASSERT_EQ(mc.size(), 1u);
    EXPECT_EQ(mc[0].a, 6u);
    // The mask 0x2 is socket index 1, the one with six bad blocks. The partition number in the log
    // line counts from 0, so partition 1 is the second one.
    EXPECT_EQ(mc[0].b, 0x2u);
    EXPECT_EQ(mc[0].c, 0u);
    EXPECT_EQ(mc[0].text, "value 1");
    struct Case {
        u32 logical;
        std::vector<u32> phys;
    };
    // On socket 3 the last data block, 194, lands on 199, the end of the partition. On the failed
    // socket it lands on 200, one past the end. Block 200 maps to itself on all sockets, because
    // each partition starts its walk afresh and no shift carries over.
    const Case cases[] = {
        {4, {4, 4, 4, 4}},           {5, {6, 5, 5, 5}},           {89, {90, 89, 89, 89}},      {100, {100, 106, 100, 100}},
        {150, {150, 156, 150, 155}}, {194, {194, 200, 194, 199}}, {199, {199, 205, 199, 204}}, {200, {200, 200, 200, 200}},
    };
    for (const Case& c : cases) EXPECT_EQ(job.Translate(c.logical), c.phys) << c.logical;
}

TEST_P(SmpIds, AMapEndEqualToTheDeviceSizeStopsTheScanWithThirtyTwo) {
    SchemeJob job;
    PrepareJob(job, GetParam().id);
    SetSmp(job.host, {{0, 99, 90}, {100, 2047, 1900}});
    job.host.SetValue("SMP Partition 2 End", 2048 * 64);  // block 2048: passes Initialize
    job.Build(GetParam().id);
    // Build has already gone through with this end block, so the stop belongs to the scan in
    // PowerUp.
    auto e = ExpectHostError([&] { job.PowerUp(std::vector<u8>(2048, 0)); });
    EXPECT_EQ(e.code, 32u);
    EXPECT_EQ(e.text, "assert failed: endPart<m_dev_blocks");
    EXPECT_EQ(e.file, GetParam().file);
}

// The suffix is the id in decimal, so 0x42 runs as Id66.
INSTANTIATE_TEST_SUITE_P(FourIds, SmpIds, ::testing::ValuesIn(kIds),
                         [](const auto& info) { return "Id" + std::to_string(info.param.id); });

// ---- selection

TEST(SkipMPF, DeselectsTheReservesFromTheLastPartitionThenTheBlocksOutsideWithOneApply) {
    SchemeGeometry g = Small();
    SchemeJob job(g);
    SetSmp(job.host, {{2, 9, 6}, {12, 19, 7}, {24, 29, 6}}, g.pages_per_blk);
    job.Build(0x42);
    // Partition 12 to 19 keeps 7 of 8 blocks and gives up 19; partition 2 to 9 keeps 6 and gives
    // up 9, then 8. The last partition has no reserve. The blocks outside follow in ascending
    // order, and the single A at the end is the apply.
    std::vector<std::string> want = {"-19", "-9", "-8", "-0", "-1", "-10", "-11", "-20", "-21", "-22", "-23", "-30", "-31", "A"};
    EXPECT_EQ(parttest::SelectionCalls(job.host), want);
}

TEST(SkipMPF, TwoPartitionsWithBlocksBetweenThem) {
    struct Case {
        u32 id;
        std::vector<u32> deselected;
    };
    // The reserves are 90 to 99 and 2000 to 2047. Under 0x78 the first partition is filled up to
    // block 98, so block 99 is all that remains of its reserve.
    const Case cases[] = {
        {0x42, Join(Join(Range(90, 99), Range(100, 199)), Range(2000, 2047))},
        {0xd7, Join(Join(Range(90, 99), Range(100, 199)), Range(2000, 2047))},
        // The blocks between stay selected and have no device block.
        {0x95, Join(Range(90, 99), Range(2000, 2047))},
        {0x78, Join({99}, Range(2000, 2047))},
    };
    for (const Case& c : cases) {
        SchemeJob job;
        PrepareJob(job, c.id);
        SetSmp(job.host, {{0, 99, 90}, {200, 2047, 1800}});
        job.Build(c.id);
        EXPECT_EQ(Deselected(job.host, 2048), c.deselected) << c.id;
        EXPECT_EQ(job.host.CallsOf("SectorSelectApply").size(), 1u);
        // Block 150 lies between the partitions, so marking it bad must change nothing. Block 50
        // shifts the first partition on socket 0 and must not reach block 200.
        job.PowerUp(BadArray(2048, {{50, 150}}));
        for (u32 b : {100u, 150u, 199u}) EXPECT_EQ(job.Translate(b), (std::vector<u32>{kNo, kNo, kNo, kNo})) << c.id << " " << b;
        EXPECT_EQ(job.Translate(200), (std::vector<u32>{200, 200, 200, 200})) << c.id;
    }
}

// Blocks outside every partition and a socket's unmapped blocks are neither programmed nor
// verified on any device; the partitions' data land where the maps say.
TEST(SkipMPF, BlocksOutsideThePartitionsGetNoDataUnderTheBootVariants) {
    for (u32 id : {0x95u, 0x78u}) {
        SchemeGeometry g = Small();
        SchemeJob job(g);
        PrepareJob(job, id);
        SetSmp(job.host, {{0, 7, 6}, {16, 31, 12}}, g.pages_per_blk);
        job.Build(id);
        EXPECT_EQ(Deselected(job.host, 32), id == 0x95 ? Join(Range(6, 7), Range(28, 31)) : Join({7}, Range(28, 31)));
        job.PowerUp(BadArray(32, {{3, 17}, {}, {20}}));
        // Verify compares what Program wrote, so the test ends here if programming fails.
        ASSERT_EQ(job.Program(), 0);
        EXPECT_TRUE(job.Verify().empty()) << id;
        for (int k = 0; k < 4; ++k)
            for (u32 b : job.Device(k).WrittenBlocks()) EXPECT_TRUE(b < 8 || b >= 16) << id << " DUT " << k << " block " << b;
        const u32 last_boot = id == 0x78 ? 7 : 6;  // 0x78 fills partition 1 but for one block
        // Under 0x95, six data blocks step over bad block 3 and fill 0 to 2 and 4 to 6; 0x78
        // writes seven copies and reaches 7. In the second partition, twelve blocks step over 17
        // and fill 16 and 18 to 28.
        EXPECT_EQ(job.Device(0).WrittenBlocks(), Join(Join(Range(0, 2), Range(4, last_boot)), Join({16}, Range(18, 28)))) << id;
        // Block 20 is bad on socket 2, so image block 20 is found one block further on.
        EXPECT_EQ(job.Device(2).Page(21, 1), job.ImagePage(20, 1)) << id;
    }
}

// ---- special marks: 64 entries for 0x42 and 0xd7, none for the boot variants

struct MarkCase {
    // The text becomes the test's name, so it may hold only letters, digits and underscores. The
    // entries are pairs of array index and value.
    const char* what;
    u32 main_words, spare_words;
    u8 bus_bits;
    u32 valid, offset, masks;
    std::vector<std::pair<u32, u16>> entries;
};

class SmpMarks : public ::testing::TestWithParam<MarkCase> {};

TEST_P(SmpMarks, SixtyFourEntriesFromTheMarkSettings) {
    const MarkCase& c = GetParam();
    for (u32 id : {0x42u, 0xd7u}) {
        SchemeGeometry g;
        g.main_words = c.main_words;
        g.spare_words = c.spare_words;
        g.bus_bits = c.bus_bits;
        SchemeJob job(g);
        SetSmp(job.host, {{0, 99, 90}});
        job.host.SetValue("Special BB Mark Valid", c.valid);
        job.host.SetValue("Bad Block Marker Offset", c.offset);
        job.host.SetValue("Bad Block Mark Masks", c.masks);
        BadBlockMgr& s = job.Build(id);
        EXPECT_EQ(s.HasSpecialBBmark(), 1);
        EXPECT_EQ(Smp(s).m_special_entries, 64u);
        EXPECT_EQ(parttest::MarkEntries(s.GetSpecialBBmark(), 64), c.entries) << id;
    }
}

// Index 63, the last one, holds 15 in all cases. The small page sizes also have an entry at 5. A
// valid offset adds an entry at its own index, as 62 does; without the valid setting, offset 7
// leaves nothing at index 7.
INSTANTIATE_TEST_SUITE_P(
    Cases, SmpMarks,
    ::testing::Values(MarkCase{"x8_this_part", 2048, 224, 8, 0, 0, 0, {{0, 3}, {63, 15}}},
                      MarkCase{"x8_512", 512, 16, 8, 0, 0, 0, {{0, 3}, {5, 3}, {63, 15}}},
                      MarkCase{"x8_offset_62", 2048, 224, 8, 1, 62, 1, {{0, 3}, {62, 3}, {63, 15}}},
                      MarkCase{"x16_256_masks_2", 256, 8, 16, 1, 3, 2, {{0, 5}, {3, 5}, {5, 5}, {63, 15}}},
                      MarkCase{"x16_1024_masks_1", 1024, 32, 16, 1, 7, 1, {{0, 3}, {7, 3}, {63, 15}}},
                      MarkCase{"x16_without_valid", 256, 8, 16, 0, 7, 1, {{0, 1}, {5, 1}, {63, 15}}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(SkipMPF, MarkSettingsThatCannotBeBuiltStopInitialize) {
    struct Case {
        u8 bus_bits;
        u32 offset;
        const char* text;
    };
    // Offset 63 is the first one refused, because that index is taken by the closing entry of the
    // 64; 62 is accepted. The second case uses offset 0, so that the bus width alone can stop it.
    const Case cases[] = {
        {8, 63, "Bad Block Marker Offset exceeds the special mark array."},
        {32, 0, "device data width specified niether 16 nor 8!?"},
    };
    for (u32 id : {0x42u, 0xd7u})
        for (const Case& c : cases) {
            SchemeGeometry g;
            g.bus_bits = c.bus_bits;
            g.main_words = 512;
            g.spare_words = 16;
            SchemeJob job(g);
            SetSmp(job.host, {{0, 99, 90}});
            job.host.SetValue("Special BB Mark Valid", 1);
            job.host.SetValue("Bad Block Marker Offset", c.offset);
            auto e = ExpectHostError([&] { job.Build(id); });
            EXPECT_EQ(e.code, 553u);
            EXPECT_EQ(e.text, c.text) << id;
        }
}

TEST(SkipMPF, TheBootVariantsHaveNoSpecialMarks) {
    for (u32 id : {0x78u, 0x95u}) {
        SchemeJob job;
        PrepareJob(job, id);
        SetSmp(job.host, {{0, 99, 90}});
        BadBlockMgr& s = job.Build(id);
        EXPECT_EQ(s.HasSpecialBBmark(), 0);
        EXPECT_EQ(s.GetSpecialBBmark(), nullptr);
        // Compared with the ids that have marks, this also shows that no mark array is allocated
        // and then left unused.
        EXPECT_EQ(job.host.CallsOf("MemAlloc").size(), 4u) << id;  // the maps only
    }
}

// ---- 0xd7: the special range is placed in pairs

struct PairCase {
    // Each entry of maps is a logical block and the device block expected for it on DUT 0.
    const char* what;
    std::vector<u32> bad;  // DUT 0
    std::vector<std::pair<u32, u32>> maps;
};

class SmpV21Pairs : public ::testing::TestWithParam<PairCase> {};

TEST_P(SmpV21Pairs, APairWithABadBlockInItIsPassedOverWhole) {
    const PairCase& c = GetParam();
    SchemeJob job;
    // The first partition keeps 20 blocks in reserve, enough for the good blocks that are passed
    // over along with a bad partner.
    SetSmp(job.host, {{0, 99, 80}, {100, 2047, 1900}});
    job.host.SetValue("NXD: Special Range Start Block", 10);
    job.host.SetValue("NXD: Special Range End Block", 13);
    job.Build(0xd7);
    job.PowerUp(BadArray(2048, {c.bad}));
    for (const auto& [logical, phys] : c.maps) EXPECT_EQ(job.Translate(logical)[0], phys) << c.what << " " << logical;
    // Socket 1 has no bad block, so the pairs skipped on socket 0 must not move its blocks.
    EXPECT_EQ(job.Translate(11)[1], 11u);
}

// With 11 bad, the pair 10 and 11 is passed over, so logical 10 and 11 go to 12 and 13 and the
// shift of two stays after the range. With 10 and 13 bad, two pairs in a row are passed over and
// 10 lands on 14. Past the range the walk is single again: with 12, 13 and 20 bad, 17 goes to 19
// and 18 steps over 20 to 21.
INSTANTIATE_TEST_SUITE_P(
    Cases, SmpV21Pairs,
    ::testing::Values(PairCase{"second_of_first_pair", {11}, {{9, 9}, {10, 12}, {11, 13}, {12, 14}, {13, 15}, {14, 16}}},
                      PairCase{"whole_second_pair", {12, 13, 20}, {{10, 10}, {11, 11}, {12, 14}, {13, 15}, {17, 19}, {18, 21}}},
                      PairCase{"first_of_pair", {10}, {{10, 12}, {11, 13}, {12, 14}, {13, 15}, {14, 16}}},
                      PairCase{"pairs_in_a_row", {10, 13}, {{10, 14}, {11, 15}, {12, 16}, {13, 17}, {14, 18}}},
                      // Pairs need not start on an even block.
                      PairCase{"single_walk_below_the_range", {9}, {{8, 8}, {9, 10}, {10, 11}, {11, 12}, {13, 14}}},
                      PairCase{"no_bad_block", {}, {{10, 10}, {13, 13}}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(SkipMPF_V21, ARangeOutsideEveryPartitionLeavesTheWalkSingle) {
    SchemeJob job;
    SetSmp(job.host, {{0, 11, 8}, {12, 2047, 1900}});  // 10..13 lies across two partitions
    job.host.SetValue("NXD: Special Range Start Block", 10);
    job.host.SetValue("NXD: Special Range End Block", 13);
    job.Build(0xd7);
    job.PowerUp(BadArray(2048, {{11, 12}}));
    // Placed as a pair, 10 would have moved along with the bad block 11. Staying at 10 shows that
    // each block is placed by itself.
    EXPECT_EQ(job.Translate(10)[0], 10u);
    EXPECT_EQ(job.Translate(11)[0], 13u);  // the walk steps over block 12 of partition 2 as well
    // The second partition starts its own walk at 12, finds it bad and takes 13.
    EXPECT_EQ(job.Translate(12)[0], 13u);
}

TEST(SkipMPF_V21, TheRangeDefaultsTo509Through3708AndMustHoldAnEvenNumberOfBlocks) {
    {
        SchemeJob job;
        SetSmp(job.host, {{0, 99, 90}});
        auto& s = static_cast<BBMgr_SkipMPF_V21&>(job.Build(0xd7));
        // The defaults span 3200 blocks, an even number. They reach past the partition and the
        // 2048 blocks of the device, and Build still accepts them.
        EXPECT_EQ(s.m_special_range_start, 509u);
        EXPECT_EQ(s.m_special_range_end, 3708u);
    }
    SchemeJob job;
    SetSmp(job.host, {{0, 99, 90}});
    job.host.SetValue("NXD: Special Range Start Block", 10);
    // From 10 to 12 inclusive is three blocks, which cannot be split into pairs.
    job.host.SetValue("NXD: Special Range End Block", 12);
    auto e = ExpectHostError([&] { job.Build(0xd7); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, "The special Range must have even number of blocks!");
    EXPECT_EQ(e.file, "..\\BBMgr_Skip_Partition_V21");
    // The refusal comes before the selection is touched, so the host's block selection stays as it
    // was.
    EXPECT_TRUE(job.host.CallsOf("SectorSelectSet").empty());
}

// ---- 0x78: partition 1 holds copies of image block 0

TEST(SkipMPF_OMAP, PartitionOneGetsImageBlockZeroOnEachOfItsBlocksButTheLast) {
    SchemeGeometry g = Small();
    SchemeJob job(g);
    PrepareJob(job, 0x78);
    // The length of 1 is not what gets used: partition 1 has 4 blocks, so 3 of them receive copies
    // and the last stays in reserve.
    SetSmp(job.host, {{0, 3, 1}, {4, 31, 20}}, g.pages_per_blk);
    // Blocks 0 to 3 start out deselected, so finding them selected after Build, with +0 as the
    // first call, shows that the scheme did it.
    job.host.SelectRange(1, 0, 3, false);  // the scheme selects them itself
    job.Build(0x78);
    EXPECT_EQ(Deselected(job.host, 32), Join({3}, Range(24, 31)));
    EXPECT_EQ(parttest::SelectionCalls(job.host)[0], "+0");
    EXPECT_EQ(job.host.CallsOf("WorkSpaceGet").size(), 1u);
    auto copy = job.host.CallsOf("ImageBufGet");
    ASSERT_EQ(copy.size(), 1u);
    EXPECT_EQ(copy[0].a, 0u);
    EXPECT_EQ(copy[0].b, g.BlockBytes());

    // Three copies have to fit in blocks 0 to 3. Socket 0 loses block 1 and uses the reserve,
    // block 3. Socket 2 loses 1 and 2, which leaves two good blocks for three copies.
    job.PowerUp(BadArray(32, {{1}, {}, {1, 2}}));
    EXPECT_EQ(parttest::SchemeLogLines(job.host), std::vector<std::string>{"Not enough blocks in partition 0 on DUT2 \n"});
    ASSERT_EQ(job.Program(), 0);
    // DUT 2's third copy went into partition 2, over image block 4: only that failed socket differs.
    for (const auto& m : job.Verify()) EXPECT_EQ(m.dut, 2);
    struct Case {
        int dut;
        std::vector<u32> boot_blocks;
    };
    // Socket 2 is left out because it ran short; the others must hold the full copy in their own
    // three good blocks.
    for (const Case& c : {Case{0, {0, 2, 3}}, Case{1, {0, 1, 2}}, Case{3, {0, 1, 2}}})
        for (u32 b : c.boot_blocks)
            for (u32 p = 0; p < g.pages_per_blk; ++p) EXPECT_EQ(job.Device(c.dut).Page(b, p), job.ImagePage(0, p)) << c.dut << " " << b;
    // Without bad blocks the copies end at block 2, so the reserve block stays unwritten.
    EXPECT_FALSE(job.Device(1).Written(3, 0));
    EXPECT_EQ(job.Device(1).Page(4, 0), job.ImagePage(4, 0));  // image blocks 1 .. 3 are not written anywhere
    for (int k = 0; k < 4; ++k)
        for (u32 b = 0; b < 32; ++b)
            for (u32 src : {1u, 2u, 3u}) EXPECT_NE(job.Device(k).Page(b, 0), job.ImagePage(src, 0)) << k << " " << b;
    // Reading back shows the copies.
    const std::vector<u8> back = job.Read(1);
    // Offset of block 1 in the data read back; its first page must equal page 0 of image block 0,
    // not of image block 1.
    const long b1 = static_cast<long>(g.BlockBytes());
    EXPECT_EQ(std::vector<u8>(back.begin() + b1, back.begin() + b1 + static_cast<long>(g.PageBytes())), job.ImagePage(0, 0));
}

TEST(SkipMPF_OMAP, ThePartitionsFirstBlocksBeforeItsStartGetNoCopy) {
    SchemeGeometry g = Small();
    SchemeJob job(g);
    PrepareJob(job, 0x78);
    SetSmp(job.host, {{2, 5, 1}, {6, 31, 20}}, g.pages_per_blk);
    job.Build(0x78);
    job.PowerUp(BadArray(32, {}));
    job.Program();
    // Partition 2 to 5 takes copies on 2 to 4 and keeps 5 in reserve; the 20 data blocks of the
    // second partition fill 6 to 25. Blocks 0 and 1 stay unwritten.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(job.Device(k).WrittenBlocks(), Join(Range(2, 4), Range(6, 25))) << k;
    EXPECT_EQ(job.Device(0).Page(2, 1), job.ImagePage(0, 1));
}

TEST(SkipMPF_OMAP, AShortWorkSpaceOrImageStopsInitialize) {
    struct Case {
        u32 work_space_bytes_less;  // bytes short of a block
        u32 image_bytes_less;
        u32 code;
        const char* text;
    };
    const Case cases[] = {
        {1, 0, 545, "Work space too small for image block 0."},
        {0, 1, 552, "ImageBufGet Failed"},
    };
    for (const Case& c : cases) {
        SchemeGeometry g = Small();
        SchemeJob job(g);
        // PrepareJob is not used here, because it would supply a full work space and a longer
        // image.
        job.host.SetWorkSpace(g.BlockBytes() - c.work_space_bytes_less);
        // The image is exactly one block long, so cutting a single byte already makes image block
        // 0 incomplete.
        std::vector<u8> image = SchemeJob::PatternImage(g, 1);
        image.resize(image.size() - c.image_bytes_less);
        job.SetImage(image);
        SetSmp(job.host, {{0, 3, 1}, {4, 31, 20}}, g.pages_per_blk);
        auto e = ExpectHostError([&] { job.Build(0x78); });
        EXPECT_EQ(e.code, c.code);
        EXPECT_EQ(e.text, c.text);
        EXPECT_EQ(e.file, "..\\BBMgr_Skip_Partition_OMAP_boot");
    }
}

}  // namespace
