// The 16-partition scheme's relatives: "Marvell File System" (0x69), "Infinion Multiple
// Partitions style" (0x88), "Multiple Parition Skip for MLC" (0x99), "Qualcomm Multiple
// Partition style" of OMAP (0xd9), "Skip With 3ByteSAMECC" (0x127), "QMP with BRCM ECC" (0xe7).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/bbm/PartitionTest.h"
#include "bbm/partition/BBMgr_PartitionEngine.h"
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

using Engine = BBMgr_PartitionEngine<BBMgr_Qualcomm>;
// Reserves are 90 to 99 and 2000 to 2047. The second partition ends at the last block of a 2048
// block device, so no tail follows it.
const std::vector<Part> kTwoParts = {{0, 99, 90}, {100, 2047, 1900}};
const u32 kOpProgram = 3, kOpVerify = 5;

// static_cast does no run-time check, so this is valid only for ids whose scheme derives from this
// exact engine instantiation.
Engine& Eng(BadBlockMgr& s) { return static_cast<Engine&>(s); }

struct IdCase {
    u32 id;
    const char* prefix;  // partition setting names
    const char* file;
    const char* shortage;  // the line of socket 3 (DUT 1) short in partition 0
};
// Only 0x88 uses the IMP names, and the first three ids write "DUT3" where the others write "SKT
// 3", so the shortage text cannot be one string for all ids.
const IdCase kIds[] = {
    {0x69, "QMP Partition", "..\\BBMgr_Marvell", "Not enough blocks in partition 0 on DUT3 \n"},
    {0x88, "IMP Partition", "..\\BBMgr_InfinionMPF", "Not enough blocks in partition 0 on DUT3 \n"},
    {0x99, "QMP Partition", "..\\BBMgr_SkipMPF_MLC", "Not enough blocks in partition 0 on DUT3 \n"},
    {0xd9, "QMP Partition", "..\\BBMgr_Skip_MPF_OMAP", "Not enough blocks in partition 0 on SKT 3 \n"},
    {0x127, "QMP Partition", "..\\BBMgr_Skip_With_3ByteSAMECC", "Not enough blocks in partition 0 on SKT 3 \n"},
    {0xe7, "QMP Partition", "..\\BBMgr_QMPBRCMECC", "Not enough blocks in partition 0 on SKT 3 \n"},
};

class CopyIds : public ::testing::TestWithParam<IdCase> {};

// Reserves and the tail deselected index by index with one apply each (0x69 included).
TEST_P(CopyIds, SelectsAndMapsAsTheSixteenPartitionScheme) {
    const IdCase& c = GetParam();
    SchemeJob job;
    SetPartitions(job.host, kTwoParts, 16, 1, c.prefix);
    job.Build(c.id);
    EXPECT_EQ(Deselected(job.host, 2048), Join(Range(90, 99), Range(2000, 2047)));
    // One apply per partition index, so the 14 unused partitions count as well.
    EXPECT_EQ(job.host.CallsOf("SectorSelectApply").size(), 16u);
    job.host.AnswerMisCompares({0});
    // Socket index 1 loses 1 to 11 and keeps 89 good blocks for 90 of data. Logical 0 stays, and a
    // later logical n lands on n + 11: 5 on 16, 88 on 99 and 89 on 100, past the partition. Index
    // 0 loses only 5 and 6, so its 89 lands on 91, in the reserve.
    job.PowerUp(BadArray(2048, {{5, 6}, Range(1, 11)}));
    EXPECT_EQ(parttest::SchemeLogLines(job.host), std::vector<std::string>{c.shortage});
    auto mc = job.host.CallsOf("MisCompare");
    ASSERT_EQ(mc.size(), 1u);
    EXPECT_EQ(mc[0].b, 0x2u);
    EXPECT_EQ(mc[0].text, "value 1");
    EXPECT_EQ(job.Translate(5), (std::vector<u32>{7, 16, 5, 5}));
    EXPECT_EQ(job.Translate(89), (std::vector<u32>{91, 100, 89, 89}));
    // The shift ends with the partition, so logical 1500 maps to itself even on the short socket.
    EXPECT_EQ(job.Translate(1500), (std::vector<u32>{1500, 1500, 1500, 1500}));
}

// The ids have an engine in common, so both stops check that the reported file belongs to the
// scheme that was built. Partition 7 is unused but its length is still required, and end block
// 2049 lies outside blocks 0 to 2047.
TEST_P(CopyIds, StopsNameTheSchemesOwnFile) {
    const IdCase& c = GetParam();
    {
        SchemeJob job;
        SetPartitions(job.host, kTwoParts, 16, 1, c.prefix);
        job.host.EraseValue(std::string(c.prefix) + " 7 Length");
        auto e = ExpectHostError([&] { job.Build(c.id); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.text, std::string("Missing parameter: ") + c.prefix + " 7 Length");
        EXPECT_EQ(e.file, c.file);
    }
    SchemeJob job;
    SetPartitions(job.host, {{0, 99, 90}, {100, 2049, 1900}}, 16, 1, c.prefix);
    auto e = ExpectHostError([&] { job.Build(c.id); });
    EXPECT_EQ(e.text, "Partition End Address exceeds device size.");
    EXPECT_EQ(e.file, c.file);
}

// std::to_string gives decimal, so 0x69 runs as Id105 and 0xe7 as Id231.
INSTANTIATE_TEST_SUITE_P(SixIds, CopyIds, ::testing::ValuesIn(kIds),
                         [](const auto& info) { return "Id" + std::to_string(info.param.id); });

// ---- special mark arrays by id and page

struct MarkCase {
    u32 id;
    // Sizes are in bus words: 1024 at 16 bits is a main area of 2048 bytes, for which 0xd9 has the
    // same 64 entries as for 2048 words at 8 bits.
    u32 main_words, spare_words;
    u8 bus_bits;
    // Kept apart from the entry count because an array can exist without being used: 0x88 on 512
    // words has 55 entries but must report 0.
    int has;
    u32 entries;  // 0: no array
    // Pairs of array index and code. Marks are 3 on an 8 bit bus and 1 on a 16 bit one, and 15
    // closes the list.
    std::vector<std::pair<u32, u16>> marks;
};

class CopyMarks : public ::testing::TestWithParam<MarkCase> {};

TEST_P(CopyMarks, ArrayLengthAndCodes) {
    const MarkCase& c = GetParam();
    SchemeGeometry g;
    g.main_words = c.main_words;
    g.spare_words = c.spare_words;
    g.bus_bits = c.bus_bits;
    SchemeJob job(g);
    SetPartitions(job.host, kTwoParts, 16, 1, c.id == 0x88 ? "IMP Partition" : "QMP Partition");
    // Every id is given both settings. Those that read them show a mark at entry 2; 0x69 and 0x88
    // must ignore them, so their expected lists have no entry 2.
    job.host.SetValue("Special BB Mark Valid", 1);
    job.host.SetValue("Bad Block Marker Offset", 2);
    BadBlockMgr& s = job.Build(c.id);
    EXPECT_EQ(s.HasSpecialBBmark(), c.has);
    EXPECT_EQ(Eng(s).m_special_entries, c.entries);
    if (c.entries == 0) {
        EXPECT_EQ(s.GetSpecialBBmark(), nullptr);
        return;
    }
    EXPECT_EQ(parttest::MarkEntries(s.GetSpecialBBmark(), c.entries), c.marks);
    const bool reads_marks = c.id != 0x69 && c.id != 0x88;
    const auto reads = parttest::SettingReads(job.host);
    EXPECT_EQ(std::count(reads.begin(), reads.end(), "Special BB Mark Valid"), reads_marks ? 1 : 0);
}

// The place of the closing 15 depends on the id. 0x69 has it at index 6 of 9 entries, and 0x88
// right after its last mark, at 54 on x8 but 28 on x16, with 55 entries either way; the others
// close at the last entry. Ids that read the settings mark entry 5 only on main areas of 512
// bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, CopyMarks,
    ::testing::Values(
        // Fixed codes at spare positions 0 and 5 whatever the page; the settings are not read.
        MarkCase{0x69, 2048, 224, 8, 1, 9, {{0, 3}, {5, 3}, {6, 15}}}, MarkCase{0x69, 4096, 224, 8, 1, 9, {{0, 3}, {5, 3}, {6, 15}}},
        MarkCase{0x69, 256, 8, 16, 1, 9, {{0, 1}, {5, 1}, {6, 15}}},
        // Spare bytes 0, 52 and 53, consulted on pages above 512 words only.
        MarkCase{0x88, 2048, 224, 8, 1, 55, {{0, 3}, {52, 3}, {53, 3}, {54, 15}}},
        MarkCase{0x88, 512, 16, 8, 0, 55, {{0, 3}, {52, 3}, {53, 3}, {54, 15}}},
        MarkCase{0x88, 1024, 32, 16, 1, 55, {{0, 1}, {26, 1}, {27, 1}, {28, 15}}},
        // 64 entries from the mark settings, any page.
        MarkCase{0x99, 4096, 224, 8, 1, 64, {{0, 3}, {2, 3}, {63, 15}}}, MarkCase{0x99, 512, 16, 8, 1, 64, {{0, 3}, {2, 3}, {5, 3}, {63, 15}}},
        // Length by page size; other pages have no array.
        MarkCase{0xd9, 512, 16, 8, 1, 16, {{0, 3}, {2, 3}, {5, 3}, {15, 15}}}, MarkCase{0xd9, 2048, 224, 8, 1, 64, {{0, 3}, {2, 3}, {63, 15}}},
        MarkCase{0xd9, 4096, 128, 8, 1, 224, {{0, 3}, {2, 3}, {223, 15}}}, MarkCase{0xd9, 1024, 32, 16, 1, 64, {{0, 1}, {2, 1}, {63, 15}}},
        MarkCase{0xd9, 8192, 448, 8, 0, 0, {}},
        // One entry per spare byte on 512, 2048 and 4096 main bytes.
        MarkCase{0x127, 2048, 224, 8, 1, 224, {{0, 3}, {2, 3}, {223, 15}}}, MarkCase{0x127, 256, 8, 16, 1, 16, {{0, 1}, {2, 1}, {5, 1}, {15, 15}}},
        MarkCase{0x127, 1024, 32, 8, 0, 0, {}},
        // The reference's array.
        MarkCase{0xe7, 2048, 224, 8, 1, 224, {{0, 3}, {2, 3}, {223, 15}}}),
    [](const auto& info) {
        // gtest needs unique test names, so page words and bus width are added to tell the rows of
        // one id apart.
        return "Id" + std::to_string(info.param.id) + "_" + std::to_string(info.param.main_words) + "x" +
               std::to_string(info.param.bus_bits);
    });

// The marker offset must leave the array's terminator in place, whatever the array's length.
TEST(EngineCopies, TheMarkerOffsetIsBoundedByTheArraysOwnLength) {
    struct Case {
        u32 id, main_words, spare_words, offset;
        bool ok;
    };
    // The last entry holds the terminator, so the highest offset allowed is the entry count less
    // 2: 14 of 16, 62 of 64, 222 of 224. One more would overwrite the 15 and must stop the build.
    const Case cases[] = {
        {0xd9, 512, 16, 14, true}, {0xd9, 512, 16, 15, false}, {0xd9, 2048, 224, 62, true}, {0xd9, 2048, 224, 63, false},
        {0xd9, 4096, 224, 222, true}, {0x99, 2048, 224, 62, true}, {0x99, 2048, 224, 63, false}, {0x127, 512, 16, 15, false},
    };
    for (const Case& c : cases) {
        SchemeGeometry g;
        g.main_words = c.main_words;
        g.spare_words = c.spare_words;
        SchemeJob job(g);
        SetPartitions(job.host, kTwoParts, 16);
        job.host.SetValue("Special BB Mark Valid", 1);
        job.host.SetValue("Bad Block Marker Offset", c.offset);
        if (c.ok) {
            BadBlockMgr& s = job.Build(c.id);
            EXPECT_EQ(s.GetSpecialBBmark()[c.offset], 3) << c.id << " " << c.offset;
            continue;
        }
        auto e = ExpectHostError([&] { job.Build(c.id); });
        EXPECT_EQ(e.text, "Bad Block Marker Offset exceeds the special mark array.") << c.id << " " << c.offset;
    }
}

TEST(EngineCopies, FixedArraysRefuseABusOfNeitherWidth) {
    for (u32 id : {0x69u, 0x88u, 0x99u}) {
        SchemeGeometry g;
        g.bus_bits = 32;
        g.main_words = 512;
        g.spare_words = 16;
        SchemeJob job(g);
        SetPartitions(job.host, kTwoParts, 16, 1, id == 0x88 ? "IMP Partition" : "QMP Partition");
        auto e = ExpectHostError([&] { job.Build(id); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.text, "device data width specified niether 16 nor 8!?") << id;
    }
}

// ---- 0x69: the tail after partition 16 and the applies

TEST(Marvell, AllSixteenUsedDeselectsAfterTheLastPartitionsDataAndAppliesEachIndex) {
    std::vector<Part> parts;
    for (u32 i = 0; i < 15; ++i) parts.push_back({i * 100, i * 100 + 99, 90});
    // The sixteenth partition starts at 1900, which leaves 1500 to 1899 in no partition, and its
    // 100 data blocks end at 1999. The gap and 2000 to 2047 are therefore deselected along with
    // the ten reserves of each earlier partition.
    parts.push_back({1900, 2047, 100});
    SchemeJob job;
    SetPartitions(job.host, parts, 16);
    job.Build(0x69);
    std::vector<u32> want;
    for (u32 i = 0; i < 15; ++i) want = Join(want, Range(i * 100 + 90, i * 100 + 99));
    want = Join(Join(want, Range(1500, 1899)), Range(2000, 2047));
    EXPECT_EQ(Deselected(job.host, 2048), want);
    EXPECT_EQ(job.host.CallsOf("SectorSelectApply").size(), 16u);
    // The last selection call has to be an apply, or the deselects of the tail would be left
    // pending.
    EXPECT_EQ(parttest::SelectionCalls(job.host).back(), "A");
}

// ---- 0x99: blank pages are left out while programming

struct BlankCase {
    const char* what;
    u8 bus_bits;
    u32 op;
    int not_ff;  // -1: the page is all FFh; else the index of its one other byte
    bool programmed;
};

class MlcBlankPage : public ::testing::TestWithParam<BlankCase> {};

TEST_P(MlcBlankPage, OnlyAWhollyBlankPageOfAProgramIsLeftOut) {
    const BlankCase& c = GetParam();
    SchemeGeometry g;
    g.dev_blocks = 32;
    g.img_blocks = 4;
    g.pages_per_blk = 4;
    g.blk_bad_max = 4;
    // Both widths give a page of 528 bytes: 512 + 16 words of one byte, or 256 + 8 words of two.
    // Index 527 is thus the last spare byte.
    g.main_words = c.bus_bits == 8 ? 512 : 256;
    g.spare_words = c.bus_bits == 8 ? 16 : 8;
    g.bus_bits = c.bus_bits;
    SchemeJob job(g);
    std::vector<u8> image = SchemeJob::PatternImage(g, g.img_blocks);
    u8* page = image.data() + (1 * g.pages_per_blk + 2) * g.PageBytes();  // logical block 1, page 2
    std::fill(page, page + g.PageBytes(), 0xFF);
    if (c.not_ff >= 0) page[c.not_ff] = 0xFE;
    job.SetImage(image);
    job.host.SetOperation(c.op);
    SetPartitions(job.host, {{0, 3, 3}, {4, 31, 20}}, 16);
    job.Build(0x99);
    // Block 1 is bad on DUT 0 only, so logical block 1 moves to block 2 there and stays on block 1
    // of the other three.
    job.PowerUp(BadArray(32, {{1}}));
    sim::DebugConsole::Get().Clear();
    job.Program();
    EXPECT_EQ(job.Device(0).Written(2, 2), c.programmed);  // logical block 1 lies on block 2 of DUT 0
    for (int k = 1; k < 4; ++k) EXPECT_EQ(job.Device(k).Written(1, 2), c.programmed) << k;
    EXPECT_EQ(sim::DebugConsole::Get().Contains("Page Skip on Blk = 1, Page = 2\n"), !c.programmed);
    // Page 1 of the same block holds pattern data, so a skip must cover the one page and not the
    // whole block.
    EXPECT_TRUE(job.Device(0).Written(2, 1));
    // A page left out stays erased and reads as FFh, equal to its image, so verify must find
    // nothing.
    job.host.SetOperation(kOpVerify);
    EXPECT_TRUE(job.Verify().empty());
}

// Index 300 is above the 264 words of an x16 page, so a blank test that stopped at the word count
// would take that page for blank. The row with the verify operation has a blank page and still
// expects it written, since only the program operation leaves pages out.
INSTANTIATE_TEST_SUITE_P(Cases, MlcBlankPage,
                         ::testing::Values(BlankCase{"x8_blank", 8, kOpProgram, -1, false},
                                           BlankCase{"x8_one_byte_first", 8, kOpProgram, 0, true},
                                           BlankCase{"x8_one_spare_byte", 8, kOpProgram, 527, true},
                                           BlankCase{"x8_another_operation", 8, kOpVerify, -1, true},
                                           BlankCase{"x16_blank", 16, kOpProgram, -1, false},
                                           // Past main + spare bytes, in the page's second half.
                                           BlankCase{"x16_second_half", 16, kOpProgram, 300, true}),
                         [](const auto& info) { return std::string(info.param.what); });

// ---- 0xe7: the reference with three debug lines

TEST(QmpBrcmEcc, WritesItsDebugLinesAroundTheReference) {
    SchemeJob job;
    SetPartitions(job.host, kTwoParts, 16);
    job.Build(0xe7);
    EXPECT_TRUE(sim::DebugConsole::Get().Contains("BBMgr_QMP_BRCM_ECC construct\n"));
    EXPECT_TRUE(sim::DebugConsole::Get().Contains("BBMgr_QMP_BRCM_ECC Initialize()\n"));
    job.Destroy();
    // One string for all five lines checks their order and that nothing is printed between them:
    // the most derived destructor runs first and BadBlockMgr last.
    EXPECT_TRUE(sim::DebugConsole::Get().Contains(
        "BBMgr_QMP_BRCM_ECC Destruct()\nBBMgr_QualcommMPF: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n"));
    EXPECT_EQ(job.host.LiveAllocations(), 0u);
}

}  // namespace
