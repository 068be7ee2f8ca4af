// "Mixed style Multiple Partition" (0xcb): a 4-block boot area in blocks 0-7 and a file
// system from block 8, on the partition engine.
#include <gtest/gtest.h>

#include "bbm/partition/BBMgr_TambergSkipType.h"
#include "tests/bbm_fixedpart/FixedPartTest.h"

using namespace fixedtest;
using testsupport::ExpectHostError;

namespace {

const u32 kTamberg = 0xcb;
const char* const kLength = "Tamberg FileSystem Partition Length";

SchemeGeometry Geometry(u32 img = 2048) { return Tiny(2048, img, 40); }

TEST(Tamberg, DefaultLengthSelectsTheImageAndLeavesTheRest) {
    SchemeJob job(Geometry());
    auto& s = static_cast<BBMgr_TambergSkipType&>(job.Build(kTamberg));
    // The file system partition has 2048 - 8 = 2040 blocks, so the default length 2000 leaves 40
    // spare.
    EXPECT_EQ(s.m_part_length[1], 2000u);
    // Selection counts image blocks: 4 for the boot area plus 2000 for the file system, so 2003 is
    // the last one selected. Image block 7 is file system data, not part of the boot area.
    for (u32 b : {0u, 7u, 8u, 2003u}) EXPECT_TRUE(job.host.Selected(1, b)) << b;
    for (u32 b : {2004u, 2047u}) EXPECT_FALSE(job.host.Selected(1, b)) << b;
    // The program count stays at the full image size, so it is the selection that keeps the last
    // 44 blocks out.
    EXPECT_EQ(s.NumBlocksProgGet(), 2048u);
    // The default spare (40) is no smaller than 20: the limit is the device's.
    std::vector<u8> bad(2048, 0);
    // The 40 bad blocks on socket 1 use up the spare exactly: 2000 data blocks fit in the 2040
    // that the partition has.
    BadRun(bad, 100, 40, 2);
    job.PowerUp(bad);
    EXPECT_TRUE(Failures(job).empty());
}

TEST(Tamberg, SmallSpareIsTheFileSystemsLimit) {
    for (u32 count : {10u, 11u}) {
        SchemeJob job(Geometry());
        // Length 2030 in 2040 blocks leaves a spare of 10, so ten bad blocks pass and the eleventh
        // fails the socket.
        job.host.SetValue(kLength, 2030);
        job.Build(kTamberg);
        job.host.AnswerMisCompares({0});  // the answer is not used
        std::vector<u8> bad(2048, 0);
        // The run starts at the file system's first block on socket 0. With 11 bad blocks, 8 to
        // 18, its first data block moves to 19.
        BadRun(bad, 8, count, 1);
        job.PowerUp(bad);
        if (count == 10) {
            EXPECT_TRUE(Failures(job).empty());
            continue;
        }
        EXPECT_EQ(LogLines(job, "Not enough"), (std::vector<std::string>{"Not enough blocks in partition 1 on skt 4 \n"}));
        EXPECT_EQ(FailedMasks(job), (std::vector<u32>{1}));
        EXPECT_EQ(job.Translate(4), On(0, 19, 8));  // mapping goes on
    }
}

TEST(Tamberg, EachPartitionWalksItsOwnGoodBlocks) {
    struct Case {
        const char* name;
        std::vector<std::pair<u32, u8>> bad;
        std::vector<std::vector<u32>> images;  // image blocks 0, 1, ... as translated
        std::vector<std::string> lines;
    };
    // Bad boot block 2 shifts the boot data but leaves the file system at 8, since each partition
    // counts from its own start. With 0 to 4 bad on socket 1 the boot area has just 5, 6 and 7
    // left, so its fourth block translates to 8, as the file system's first block does. The
    // shortage is then logged, with socket 1 shown as skt 3.
    const Case cases[] = {
        {"BootBadBlock", {{2, 1}}, {On(0, 0, 0), On(0, 1, 1), On(0, 3, 2), On(0, 4, 3), All(8), All(9)}, {}},
        {"BootFullShares", {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}},
         {On(1, 5, 0), On(1, 6, 1), On(1, 7, 2), On(1, 8, 3), All(8)}, {"Not enough blocks in partition 0 on skt 3 \n"}},
        {"FileSystemStart", {{8, 8}}, {All(0), All(1), All(2), All(3), On(3, 9, 8), On(3, 10, 9)}, {}},
    };
    for (const Case& c : cases) {
        SchemeJob job(Geometry());
        job.Build(kTamberg);
        job.PowerUp(Bad(2048, c.bad));
        for (u32 b = 0; b < c.images.size(); ++b) EXPECT_EQ(job.Translate(b), c.images[b]) << c.name << " " << b;
        EXPECT_EQ(LogLines(job, "Not enough"), c.lines) << c.name;
    }
}

TEST(Tamberg, ProgramsBootAreaAndFileSystem) {
    SchemeJob job(Geometry(12));
    // Four boot blocks and eight file system blocks match the 12-block image exactly.
    job.host.SetValue(kLength, 8);
    job.Build(kTamberg);
    for (u32 b = 0; b < 20; ++b) EXPECT_EQ(job.host.Selected(1, b), b < 12) << b;
    // The first bad block is in the boot area of socket 0 and the second in the file system of
    // socket 1, so each shifts one partition on one socket.
    job.PowerUp(Bad(2048, {{2, 1}, {9, 2}}));
    EXPECT_EQ(job.Program(), 0);
    EXPECT_EQ(job.Device(0).Page(3, 0), job.ImagePage(2, 0));
    EXPECT_EQ(job.Device(0).Page(8, 0), job.ImagePage(4, 0));
    EXPECT_EQ(job.Device(1).Page(10, 0), job.ImagePage(5, 0));
    // Socket 2 has no bad blocks and shows the plain layout: 0-3, a gap at 4-7, then 8-15.
    EXPECT_EQ(job.Device(2).WrittenBlocks(), (std::vector<u32>{0, 1, 2, 3, 8, 9, 10, 11, 12, 13, 14, 15}));
    EXPECT_TRUE(job.Verify().empty());
}

TEST(Tamberg, SixteenBitBusOnlyWarns) {
    SchemeGeometry g = Geometry(64);
    g.bus_bits = 16;
    SchemeJob job(g);
    job.Build(kTamberg);
    EXPECT_EQ(LogLines(job, "Warning"),
              (std::vector<std::string>{"Warning: Mixed style for 16bit device has not been implemented yet. Only support remapping "
                                        "function under 16bit mode.\n"}));
    // Remapping has to work despite the warning: image block 5 is the file system's second block,
    // 9, and moves to 10 on socket 0.
    job.PowerUp(Bad(2048, {{9, 1}}));
    EXPECT_EQ(job.Translate(5), On(0, 10, 9));
}

TEST(Tamberg, RefusesAFileSystemLongerThanItsPartition) {
    SchemeJob job(Geometry());
    // One more than the 2040 blocks from block 8 to the end of the device.
    job.host.SetValue(kLength, 2041);
    auto e = ExpectHostError([&] { job.Build(kTamberg); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, "Tamberg FileSystem Partition Length exceeds the file system partition.");
    EXPECT_EQ(e.file, "..\\BBMgr_TambergSkipType");
}

TEST(Tamberg, ConstructionDestructionAndMaps) {
    {
        SchemeJob job(Geometry());
        job.Build(kTamberg);
        // Four allocations are expected from Build, and all have to be returned when the scheme is
        // destroyed.
        EXPECT_EQ(job.host.CallsOf("MemAlloc").size(), 4u);
        job.Destroy();
        EXPECT_EQ(job.host.LiveAllocations(), 0u);
    }
    EXPECT_NE(Console().find("BBMgr_TambergSkipType: construct\n"), std::string::npos);
    EXPECT_NE(Console().find("BBMgr_TambergSkipType: dtor\nBBMgr_Skip: dtor\n"), std::string::npos);
}

}  // namespace
