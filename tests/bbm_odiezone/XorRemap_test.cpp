// "BroadCom XOR Remapping" (0x56): the 16-partition placement carried out in image block
// numbers, each device block found through the XOR of the flash window.
#include <gtest/gtest.h>

#include "OdieZone.h"
#include "bbm/partition/BBMgr_KV410_Broadcom.h"
#include "sim/os/DebugConsole.h"
#include "support/SimEnv.h"

using namespace odz;
using parttest::BadArray;
using parttest::Deselected;
using parttest::Range;

namespace {

BBMgr_KV410_Broadcom& Xor(SchemeJob& job) { return static_cast<BBMgr_KV410_Broadcom&>(job.Scheme()); }

// Image blocks 0-31 on device blocks 2016-2047, 32-63 on 1984-2015, and so on.
TEST(KV410_Broadcom, StoresTheImageInThirtyTwoBlockPiecesInReverseOrder) {
    SchemeGeometry g;
    g.pages_per_blk = 64;
    g.img_blocks = 40;
    SchemeJob job(g);
    SetParts(job, kXor, {{0, 2047, 40}});
    job.Build(kXor);
    EXPECT_EQ(Xor(job).m_dwStartOffset, 0x10000000u);
    EXPECT_EQ(Deselected(job.host, 2048), Range(40, 2047));
    job.PowerUp(std::vector<u8>(2048, 0));
    const std::pair<u32, u32> pieces[] = {{0, 2016}, {31, 2047}, {32, 1984}, {63, 2015}, {64, 1952}, {2047, 31}};
    for (auto [img, dev] : pieces) {
        EXPECT_EQ(job.Translate(img), All(dev)) << img;
        EXPECT_EQ(Xor(job).ImageBlock(dev), img);
    }
    ASSERT_EQ(job.Program(), 0);
    EXPECT_EQ(job.Device(1).Page(2016, 0), job.ImagePage(0, 0));
    EXPECT_EQ(job.Device(1).Page(2047, 63), job.ImagePage(31, 63));
    EXPECT_EQ(job.Device(3).Page(1984, 5), job.ImagePage(32, 5));
    EXPECT_EQ(job.Device(0).WrittenBlocks(), parttest::Join(Range(1984, 1991), Range(2016, 2047)));
    EXPECT_TRUE(job.Verify().empty());
}

// Device blocks 5 and 2040 are image blocks 2021 and 24: reported in device order, listed
// in image order.
TEST(KV410_Broadcom, TranslatesTheBadListsAndSortsThemBeforeMapping) {
    SchemeJob job;
    SetParts(job, kXor, {{0, 99, 90}, {100, 2047, 1900}});
    job.Build(kXor);
    job.PowerUp(BadArray(2048, {{2016}, {5, 2040}}));
    BBMgr_KV410_Broadcom& x = Xor(job);
    EXPECT_EQ(std::vector<u32>(x.m_xlat_bad[1], x.m_xlat_bad[1] + 2), (std::vector<u32>{24, 2021}));
    EXPECT_EQ(x.m_part_bad_count[1][0], 1u);
    EXPECT_EQ(x.m_part_bad_count[1][1], 1u);
    EXPECT_EQ(x.m_part_bad_count[0][0], 1u);
    // DUT 0: device block 2016 (image 0) is bad, image 0 goes to the next image block's place.
    EXPECT_EQ(job.Translate(0), (std::vector<u32>{2017, 2016, 2016, 2016}));
    EXPECT_EQ(job.Translate(23), (std::vector<u32>{2040, 2039, 2039, 2039}));
    EXPECT_EQ(job.Translate(24), (std::vector<u32>{2041, 2041, 2040, 2040}));
    EXPECT_EQ(job.Translate(2021), (std::vector<u32>{5, 6, 5, 5}));
    EXPECT_EQ(job.Translate(2020), (std::vector<u32>{4, 4, 4, 4}));
}

TEST(KV410_Broadcom, ShortageAndBlocksOutsideThePartitions) {
    SchemeJob job;
    SetParts(job, kXor, {{0, 99, 90}});
    job.Build(kXor);
    std::vector<u32> bad;
    for (u32 img = 0; img < 11; ++img) bad.push_back(2016 + img);
    job.PowerUp(BadArray(2048, {{}, {}, bad}));
    EXPECT_EQ(LogWith(job, "Not enough"), std::vector<std::string>{"Not enough blocks in partition 0 on DUT2 \n"});
    ASSERT_EQ(job.host.CallsOf("MisCompare").size(), 1u);
    EXPECT_EQ(job.host.CallsOf("MisCompare")[0].b, 4u);
    EXPECT_EQ(job.Translate(100), All(kNo));
    EXPECT_EQ(job.Translate(0), (std::vector<u32>{2016, 2016, 2027, 2016}));
}

// The offset follows the main-area size: up to 128 MiB, up to 256 MiB, above.
TEST(KV410_Broadcom, ChoosesTheOffsetByTheMainAreaSize) {
    struct Case {
        u32 blocks, main_words;
        u8 bus_bits;
        u32 offset;
    };
    for (const Case& c : {Case{1024, 2048, 8, 0x18000000u}, Case{1025, 2048, 8, 0x10000000u}, Case{2048, 2048, 8, 0x10000000u},
                          Case{2049, 2048, 8, 0u}, Case{1024, 1024, 16, 0x18000000u}}) {
        SchemeGeometry g;
        g.dev_blocks = c.blocks;
        g.main_words = c.main_words;
        g.spare_words = 64;
        g.bus_bits = c.bus_bits;
        SchemeJob job(g);
        SetParts(job, kXor, {{0, c.blocks - 1, 10}});
        job.Build(kXor);
        EXPECT_EQ(Xor(job).m_dwStartOffset, c.offset) << c.blocks;
        char line[80];
        std::snprintf(line, sizeof line, "m_dev_blocks = %d, m_dwStartOffset = 0x%4X\n", static_cast<int>(c.blocks), c.offset);
        EXPECT_NE(sim::DebugConsole::Get().Text().find(line), std::string::npos) << line;
        job.PowerUp(std::vector<u8>(c.blocks, 0));
        EXPECT_EQ(Xor(job).m_dwStartOffset, c.offset);
    }
}

// On 1 GiB the window ends at image block 4096: above it the partition maps one to one,
// skipping the socket's bad blocks.
TEST(KV410_Broadcom, PartitionsAboveTheWindowMapOneToOne) {
    SchemeGeometry g;
    g.dev_blocks = 8192;
    SchemeJob job(g);
    SetParts(job, kXor, {{0, 4095, 4000}, {4096, 8191, 4000}});
    job.Build(kXor);
    job.PowerUp(BadArray(8192, {{4096, 4097, 4200}}));
    EXPECT_EQ(job.Translate(0), All(4064));
    EXPECT_EQ(job.Translate(4096), On(0, 4098, 4096));
    EXPECT_EQ(job.Translate(4198), On(0, 4201, 4198));
    EXPECT_EQ(Xor(job).m_part_bad_count[0][0], 0u);
    EXPECT_EQ(Xor(job).m_part_bad_count[0][1], 3u);
    EXPECT_TRUE(job.host.CallsOf("MisCompare").empty());
}

}  // namespace
