// "BBM_Caprano" (0x109) and "BBM_Caprano_UBI" (0x114): 256 partitions.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/bbm/PartitionTest.h"
#include "bbm/partition/BBMgr_Caprano_UBI.h"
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
// Marks the absence of a block: Translate gives it for a logical block that has no place on a
// socket, and m_MTD1_StartBLK holds it while "MTD1 Start block" is not set.
const u32 kNo = 0xFFFFFFFFu;

// The search resumes one character after each hit, so overlapping matches count, and a bare
// "m_dwBlockMap[3][" totals the lines of all blocks.
size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Three settings for each of 256 partitions make the 768 reads, although only two are in use. The
// first has data in 0 to 89 and leaves 90 to 99 as reserve; the second has data in 100 to 1999 and
// leaves 2000 to 2047.
TEST(Caprano, ReadsAll768SettingsAndAppliesAfterEachOf256Indexes) {
    for (u32 id : {0x109u, 0x114u}) {
        SchemeJob job;
        SetPartitions(job.host, {{0, 99, 90}, {100, 2047, 1900}}, 256);
        job.Build(id);
        const auto reads = parttest::SettingReads(job.host);
        std::vector<std::string> partition_reads;
        for (const auto& r : reads)
            if (r.rfind("QMP Partition ", 0) == 0) partition_reads.push_back(r);
        // ASSERT rather than EXPECT, because the next lines index up to 767 and a shorter list
        // would be read out of bounds.
        ASSERT_EQ(partition_reads.size(), 768u) << id;
        EXPECT_EQ(partition_reads[0], "QMP Partition 1 Start");
        EXPECT_EQ(partition_reads[767], "QMP Partition 256 Length");
        EXPECT_EQ(job.host.CallsOf("SectorSelectApply").size(), 256u);
        EXPECT_EQ(Deselected(job.host, 2048), Join(Range(90, 99), Range(2000, 2047)));
    }
}

TEST(Caprano, EveryPartitionMustCarryItsSettingsAlsoWhenUnused) {
    SchemeJob job;
    SetPartitions(job.host, {{0, 99, 90}}, 256);
    job.host.EraseValue("QMP Partition 256 Length");
    auto e = ExpectHostError([&] { job.Build(0x109); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, "Missing parameter: QMP Partition 256 Length");
    EXPECT_EQ(e.file, "..\\BBMgr_Caprano");
}

TEST(Caprano, AllPartitionsUsedDeselectsAfterTheLastOnesData) {
    std::vector<Part> parts;
    // 255 partitions of 8 blocks fill 0 to 2039 with 2 in reserve each. The last has 4 data blocks
    // from 2040, so 2044 to 2047 is both its reserve and the end of the device.
    for (u32 i = 0; i < 255; ++i) parts.push_back({i * 8, i * 8 + 7, 6});
    parts.push_back({2040, 2047, 4});
    SchemeJob job;
    SetPartitions(job.host, parts, 256);
    job.Build(0x109);
    std::vector<u32> want;
    for (u32 i = 0; i < 255; ++i) want = Join(want, Range(i * 8 + 6, i * 8 + 7));
    EXPECT_EQ(Deselected(job.host, 2048), Join(want, Range(2044, 2047)));
    // Socket index 1 loses 16, 17 and 18 from partition 2 (blocks 16 to 23), which leaves 5 good
    // blocks for 6 of data. Logical 16 to 20 land on 19 to 23, so logical 21 goes on to 24. The
    // log numbers sockets downwards: index 1 is SKT 3.
    job.PowerUp(BadArray(2048, {{2040}, {16, 17, 18}}));
    EXPECT_EQ(job.Translate(2040)[0], 2041u);
    EXPECT_EQ(parttest::SchemeLogLines(job.host), std::vector<std::string>{"Not enough blocks in partition 2 on SKT 3 \n"});
    EXPECT_EQ(job.Translate(21)[1], 24u);  // the engine maps past a short partition's end
}

TEST(Caprano, MarkArrayOfOneEntryPerSpareByteOnThreePageSizes) {
    struct Case {
        u32 main_words, spare_words;
        u32 entries;
    };
    // The last entry must hold the closing code 15, for instance index 223 of 224. With 8192 main
    // words there is no array, so HasSpecialBBmark must give 0 and the pointer is not read.
    for (const Case& c : {Case{2048, 224, 224}, Case{512, 16, 16}, Case{4096, 224, 224}, Case{8192, 448, 0}}) {
        SchemeGeometry g;
        g.main_words = c.main_words;
        g.spare_words = c.spare_words;
        SchemeJob job(g);
        SetPartitions(job.host, {{0, 99, 90}}, 256);
        BadBlockMgr& s = job.Build(0x109);
        EXPECT_EQ(static_cast<Engine&>(s).m_special_entries, c.entries) << c.main_words;
        EXPECT_EQ(s.HasSpecialBBmark(), c.entries != 0 ? 1 : 0);
        if (c.entries != 0) {
            EXPECT_EQ(s.GetSpecialBBmark()[c.entries - 1], 15);
        }
    }
}

// ---- UBI

// Pages of 16+4 bytes so an image up to block 1300 stays small.
SchemeGeometry UbiGeometry() {
    SchemeGeometry g;
    g.img_blocks = 1300;
    g.main_words = 16;
    g.spare_words = 4;
    return g;
}
// Partitions 1 and 2 need all of their 100 blocks, so one bad block already makes them short,
// while partition 0 can lose 10. The last one ends at 1299, which matches the 1300 image blocks.
const std::vector<Part> kUbiParts = {{0, 99, 90}, {100, 199, 100}, {1200, 1299, 100}};

TEST(CapranoUBI, APartitionFromTheMtdStartMayRunShortWithoutFailingTheSocket) {
    SchemeGeometry g = UbiGeometry();
    g.main_words = 512;  // the engine's page sizes
    g.spare_words = 16;
    SchemeJob job(g);
    SetPartitions(job.host, kUbiParts, 256);
    // Partition 2 starts at 1200, past 1000, and so may run short; partition 1 starts at 100 and
    // keeps the check.
    job.host.SetValue("MTD1 Start block", 1000);
    auto& s = static_cast<BBMgr_Caprano_UBI&>(job.Build(0x114));
    EXPECT_EQ(s.m_MTD1_StartBLK, 1000u);
    const std::string init = sim::DebugConsole::Get().Text();
    EXPECT_EQ(Count(init, "PassCCCCC\n"), 3u);
    EXPECT_EQ(Count(init, "m_dwPad[0]=0\n"), 1u);
    EXPECT_EQ(Count(init, "m_dwPad[3]=2ec\n"), 1u);  // the tail after partition 3's data: 748 blocks
    EXPECT_EQ(Count(init, "m_MTD1_StartBLK=3e8\n"), 1u);
    EXPECT_EQ(Count(init, "m_MTD2_StartBLK="), 0u);

    sim::DebugConsole::Get().Clear();
    job.PowerUp(BadArray(2048, {{1250, 1260}, {}, {150}}));
    // Partition index 1 lies below the MTD start: checked, and its last block is not mapped into 200.
    EXPECT_EQ(parttest::SchemeLogLines(job.host), std::vector<std::string>{"Not enough blocks in partition 1 on SKT 2 \n"});
    auto mc = job.host.CallsOf("MisCompare");
    ASSERT_EQ(mc.size(), 1u);
    // Bit 2 alone: socket index 2 fails for its bad block 150, while index 0, two blocks short in
    // partition 2, is left out of the mask.
    EXPECT_EQ(mc[0].b, 0x4u);
    EXPECT_EQ(job.Translate(198)[2], 199u);
    EXPECT_EQ(job.Translate(199), (std::vector<u32>{199, 199, kNo, 199}));
    EXPECT_EQ(job.Translate(1297), (std::vector<u32>{1299, 1297, 1297, 1297}));
    EXPECT_EQ(job.Translate(1298), (std::vector<u32>{kNo, 1298, 1298, 1298}));
    EXPECT_EQ(job.Translate(1299), (std::vector<u32>{kNo, 1299, 1299, 1299}));
    const std::string scan = sim::DebugConsole::Get().Text();
    // Block numbers are printed in hex: 512h is 1298 and 513h is 1299, the two logical blocks that
    // bad blocks 1250 and 1260 push past the partition's end on socket index 0, which appears here
    // as 3.
    EXPECT_EQ(Count(scan, "m_dwBlockMap[3][512]=ffffffff\n"), 1u);
    EXPECT_EQ(Count(scan, "m_dwBlockMap[3][513]=ffffffff\n"), 1u);
    EXPECT_EQ(Count(scan, "m_dwBlockMap[3]["), 2u);  // not for logical 199: below the MTD start
}

TEST(CapranoUBI, UnmappedBlocksAreProgrammedOnTheOtherSocketsOnly) {
    SchemeGeometry g = UbiGeometry();
    g.main_words = 256;
    g.spare_words = 8;
    g.bus_bits = 16;  // 512 main bytes
    SchemeJob job(g);
    SetPartitions(job.host, kUbiParts, 256);
    job.host.SetValue("MTD1 Start block", 1000);
    job.Build(0x114);
    job.PowerUp(BadArray(2048, {{1250, 1260}}));
    std::vector<u8> image = job.Image();
    if (image.empty()) image = SchemeJob::PatternImage(g, g.img_blocks);
    ImagePageInfo w{};
    w.beg_data_p = image.data();
    w.end_data_p = image.data() + image.size() - 1;
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
    u8* data[4] = {nullptr, nullptr, nullptr, nullptr};
    // Socket index 0 has no block for logical 1298, so its pointer is null and the mode changes
    // from gang to set. Logical 1297 has a block on every socket, so the second call must go back
    // to gang.
    job.Scheme().PageDataGet(1298, 5, mode, data, w);
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_SET);
    EXPECT_EQ(data[0], nullptr);
    const u8* page = image.data() + (1298 * 64 + 5) * static_cast<size_t>(g.PageBytes());
    for (int k = 1; k < 4; ++k) EXPECT_EQ(data[k], page) << k;
    job.Scheme().PageDataGet(1297, 5, mode, data, w);
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);

    ASSERT_EQ(job.Program(), 0);
    EXPECT_TRUE(job.Verify().empty());
    // Two bad blocks move logical 1297 to 1299 on device 0, while device 1 has none and keeps
    // logical 1299 there. Verify reports no difference even though device 0 has no copy of logical
    // 1298 and 1299.
    EXPECT_EQ(job.Device(0).Page(1299, 0), job.ImagePage(1297, 0));
    EXPECT_EQ(job.Device(1).Page(1299, 63), job.ImagePage(1299, 63));
    EXPECT_EQ(job.Device(0).WrittenBlocks().back(), 1299u);
}

TEST(CapranoUBI, PagesOutsideTheDeviceOrTheBlockStopWithForty) {
    SchemeGeometry g = UbiGeometry();
    g.main_words = 512;
    g.spare_words = 16;
    SchemeJob job(g);
    SetPartitions(job.host, kUbiParts, 256);
    job.Build(0x114);
    std::vector<u8> image(16);
    ImagePageInfo w{};
    w.beg_data_p = image.data();
    w.end_data_p = image.data() + image.size() - 1;
    BadBlockMgr::DATA_MODE_E mode;
    u8* data[4];
    // Each pair holds the first value out of range: page 64 where a block has pages 0 to 63, and
    // block 2048 where the device ends at 2047.
    for (auto [blk, page] : {std::pair<u32, u32>{0, 64}, {2048, 0}}) {
        auto e = ExpectHostError([&] { job.Scheme().PageDataGet(blk, page, mode, data, w); });
        EXPECT_EQ(e.code, 40u);
        EXPECT_FALSE(e.has_text);
        EXPECT_EQ(e.file, "..\\BBMgr_Caprano_UBI");
    }
}

// Without "MTD1 Start block" every partition gets the shortage check; the walk still stays inside.
TEST(CapranoUBI, WithoutTheMtdStartEveryPartitionIsChecked) {
    SchemeGeometry g = UbiGeometry();
    g.main_words = 512;
    g.spare_words = 16;
    SchemeJob job(g);
    SetPartitions(job.host, kUbiParts, 256);
    auto& s = static_cast<BBMgr_Caprano_UBI&>(job.Build(0x114));
    EXPECT_EQ(s.m_MTD1_StartBLK, kNo);
    // Partition 2 keeps 98 good blocks for 100 of data on socket index 0, and with no MTD start to
    // exempt it the shortage is reported as SKT 4.
    job.PowerUp(BadArray(2048, {{1250, 1260}}));
    EXPECT_EQ(parttest::SchemeLogLines(job.host), std::vector<std::string>{"Not enough blocks in partition 2 on SKT 4 \n"});
    EXPECT_EQ(job.Translate(1299)[0], kNo);
    EXPECT_FALSE(sim::DebugConsole::Get().Contains("m_dwBlockMap"));
}

TEST(CapranoUBI, TheEnginesPageSizesAndTheMtdSettingsOnEveryInitialize) {
    {
        SchemeGeometry g;
        g.main_words = 1024;
        g.spare_words = 32;
        SchemeJob job(g);
        SetPartitions(job.host, kUbiParts, 256);
        auto e = ExpectHostError([&] { job.Build(0x114); });
        EXPECT_EQ(e.text, "Page Size is not supported");
    }
    SchemeJob job;
    SetPartitions(job.host, kUbiParts, 256);
    auto& s = static_cast<BBMgr_Caprano_UBI&>(job.Build(0x114));
    // The setting is added only after Build, so the value expected below can come only from a
    // second read inside Initialize.
    job.host.SetValue("MTD3 Start block", 0x700);
    s.Initialize();  // the mark array exists already
    EXPECT_EQ(s.m_MTD3_StartBLK, 0x700u);
    EXPECT_TRUE(sim::DebugConsole::Get().Contains("m_MTD3_StartBLK=700\n"));
}

}  // namespace
