// "MTK_MTD_MP": up to 32 partitions given in bytes, data packed without padding.
#include <gtest/gtest.h>

#include "tests/bbm_fixedpart/FixedPartTest.h"

using namespace fixedtest;
using testsupport::ExpectHostError;

namespace {

const u32 kMtd = 0xd5;
// Equals 131072 bytes. Partition starts and sizes are given in main-area bytes, so counting the
// spare would put every block number off.
const u32 kBlockBytes = 2048 * 64;  // main area only

// This part's pages, a short image.
SchemeGeometry Part(u32 img = 12) {
    SchemeGeometry g;
    g.img_blocks = img;
    return g;
}

// Both values are bytes, not blocks. The scheme divides them by the block size, rounding a start
// down and refusing a size that leaves a remainder.
void SetPartition(SchemeJob& job, u32 i, u32 startBytes, u32 sizeBytes) {
    job.host.SetValue("Partition " + std::to_string(i) + " Physical Start", startBytes);
    job.host.SetValue("Partition " + std::to_string(i) + " Data Size", sizeBytes);
}

// Partition 0: 2 blocks at block 0; partition 1: 3 blocks at block 8.
void TwoPartitions(SchemeJob& job) {
    SetPartition(job, 0, 0, 2 * kBlockBytes);
    SetPartition(job, 1, 8 * kBlockBytes, 3 * kBlockBytes);
}

TEST(MtkMtd, PlacesEachPartitionsDataFromItsPhysicalStart) {
    SchemeJob job(Part());
    TwoPartitions(job);
    job.Build(kMtd);
    job.PowerUp(Bad(2048, {}));
    // Indexed by image block. The image is packed, so partition 1's data begins at image block 2,
    // right after partition 0's two blocks, while its physical start is block 8.
    const std::vector<u32> expect = {0, 1, 8, 9, 10};
    for (u32 b = 0; b < expect.size(); ++b) EXPECT_EQ(job.Translate(b), All(expect[b])) << b;
    // The partitions hold 2 + 3 = 5 blocks, so image blocks 5 to 11 belong to neither and are not
    // selected.
    for (u32 b = 0; b < 12; ++b) EXPECT_EQ(job.host.Selected(1, b), b < 5) << b;
    // The short filter takes in the partition lines and both notes, so their order is checked too.
    EXPECT_EQ(LogLines(job, "P"), (std::vector<std::string>{
                                      "Partition #0: PhyStartBlock#0, DataStartBlock#0, DataBlocks#2\n",
                                      "Partition #1: PhyStartBlock#8, DataStartBlock#2, DataBlocks#3\n",
                                      "Please note data blocks should be continuously allocated, NO padding data!!!!\n",
                                      "Please note FW >= 5.35.00 required!!!!\n",
                                  }));
    EXPECT_EQ(job.Program(), 0);
    // Page 5 of image block 2 has to be in device block 8, the first block of partition 1.
    EXPECT_EQ(job.Device(3).Page(8, 5), job.ImagePage(2, 5));
    EXPECT_EQ(job.Device(0).WrittenBlocks(), (std::vector<u32>{0, 1, 8, 9, 10}));
    EXPECT_TRUE(job.Verify().empty());
}

TEST(MtkMtd, BadBlocksCountFromBlockZero) {
    SchemeJob job(Part());
    TwoPartitions(job);
    job.Build(kMtd);
    // A physical start is a count of good blocks from block 0. On socket 0 bad block 1 moves start
    // 8 to block 9 and the next one to 10. On socket 1 start 8 stays, but bad block 9 sends image
    // block 3 to 10. The other two sockets keep 9.
    job.PowerUp(Bad(2048, {{1, 1}, {9, 2}}));
    EXPECT_EQ(job.Translate(0), All(0));
    EXPECT_EQ(job.Translate(1), On(0, 2, 1));
    EXPECT_EQ(job.Translate(2), On(0, 9, 8));  // the bad block below block 8 moves partition 1 too
    EXPECT_EQ(job.Translate(3), (std::vector<u32>{10, 10, 9, 9}));
    EXPECT_TRUE(Failures(job).empty());
}

TEST(MtkMtd, PhysicalStartIsRoundedDownToItsBlock) {
    SchemeJob job(Part());
    // The start is 5000 bytes into block 8, and the division by 131072 drops them, so the data
    // begins at block 8 and not at 9.
    SetPartition(job, 0, 8 * kBlockBytes + 5000, 2 * kBlockBytes);
    job.Build(kMtd);
    job.PowerUp(Bad(2048, {}));
    EXPECT_EQ(job.Translate(0), All(8));
    EXPECT_EQ(job.Translate(1), All(9));
}

TEST(MtkMtd, ImageBlockOutsideEveryPartitionStops) {
    SchemeJob job(Part());
    TwoPartitions(job);
    job.Build(kMtd);
    job.PowerUp(Bad(2048, {}));
    // Image blocks 0 to 4 are taken by the two partitions, so 5 is the first without an owner. The
    // error has a code but no text; the explanation goes to the console.
    auto e = ExpectHostError([&] { job.Translate(5); });
    EXPECT_EQ(e.code, 40u);
    EXPECT_FALSE(e.has_text);
    EXPECT_EQ(e.file, "..\\BBMgr_MTK_MTD_MP");
    EXPECT_NE(Console().find("blk = #5, doesn't belongs to any partition!\n"), std::string::npos);
}

TEST(MtkMtd, DataSizeOfAnUnusedPartitionStillMovesTheLaterData) {
    {
        SchemeJob job(Part());
        // Without a Physical Start the partition is unused: no block is selected for it and no
        // partition line is logged.
        job.host.SetValue("Partition 3 Data Size", 2 * kBlockBytes);
        job.Build(kMtd);
        for (u32 b = 0; b < 12; ++b) EXPECT_FALSE(job.host.Selected(1, b)) << b;
        EXPECT_TRUE(LogLines(job, "Partition #").empty());
    }
    SchemeJob job(Part());
    // Partition 0 has a size but no start. Its two blocks still count as image data, so partition
    // 1's data begins at image block 2, which goes to device block 20.
    job.host.SetValue("Partition 0 Data Size", 2 * kBlockBytes);
    SetPartition(job, 1, 20 * kBlockBytes, 1 * kBlockBytes);
    job.Build(kMtd);
    job.PowerUp(Bad(2048, {}));
    EXPECT_EQ(LogLines(job, "Partition #"), (std::vector<std::string>{"Partition #1: PhyStartBlock#20, DataStartBlock#2, DataBlocks#1\n"}));
    EXPECT_EQ(job.Translate(2), All(20));
    // Image blocks 0 and 1 belong to the unused partition and are left out, and nothing follows
    // block 2.
    for (u32 b = 0; b < 12; ++b) EXPECT_EQ(job.host.Selected(1, b), b == 2) << b;
}

// Data packed without padding: a partial block would shift every later partition.
TEST(MtkMtd, RefusesADataSizeThatIsNotWholeBlocks) {
    SchemeJob job(Part());
    SetPartition(job, 0, 0, 2 * kBlockBytes);
    // One page short of three blocks, 391168 bytes, which is not a multiple of 131072.
    SetPartition(job, 1, 8 * kBlockBytes, 3 * kBlockBytes - 2048);
    auto e = ExpectHostError([&] { job.Build(kMtd); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, "Partition 1 Data Size is not a whole number of blocks.");
}

TEST(MtkMtd, BlockPastTheDeviceStopsOnlyForAnActiveSocket) {
    for (bool active : {false, true}) {
        SchemeJob job(Part());
        SetPartition(job, 0, 2046 * kBlockBytes, 2 * kBlockBytes);
        // Mask 0xB clears bit 2, which makes socket 2 inactive; 0xF keeps all four active.
        job.SetActiveDuts(active ? 0xF : 0xB);
        job.Build(kMtd);
        // The partition starts at 2046, two blocks before the end. With 2046 bad on socket 2,
        // image block 0 goes to 2047 and image block 1 to 2048, one past the last block.
        job.PowerUp(Bad(2048, {{2046, 4}}));
        if (!active) {
            // For the inactive socket the out-of-range number is returned as it is, and the other
            // sockets keep their valid block 2047.
            EXPECT_EQ(job.Translate(1), On(2, 2048, 2047));
            continue;
        }
        auto e = ExpectHostError([&] { job.Translate(1); });
        EXPECT_EQ(e.code, 40u);
        EXPECT_NE(Console().find("blk = #1, dut = #2, translated_block_nums#2048 OVER RANGE as >= #2048 blcks\n"), std::string::npos);
    }
}

TEST(MtkMtd, ConstructionAndDestructionLines) {
    {
        SchemeJob job(Part());
        job.Build(kMtd);
        job.Destroy();
    }
    const std::string console = Console();
    EXPECT_NE(console.find("BBMgr_MTK_MTD_MP: ctor\n"), std::string::npos);
    EXPECT_NE(console.find("BBMgr_MTK_MTD_MP::Initialize()\n"), std::string::npos);
    // Searched as one string, so the scheme's destructor line has to come directly before that of
    // its base class.
    EXPECT_NE(console.find("BBMgr_MTK_MTD_MP: dtor\nBadBlockMgr: dtor\n"), std::string::npos);
}

}  // namespace
