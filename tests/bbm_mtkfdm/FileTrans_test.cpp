// "MTK File Trans format": code partitions by skipping from block 0, file-system regions of
// 256 blocks with a pattern block each, and the pages each socket gets its own numbers in.
#include "tests/bbm_mtkfdm/MtkFdmTestUtil.h"

namespace fdmtest {
namespace {

// Partition 1 the boot block (Size 3), 2 the partition table block, 3 listed (Size 3), 4 the
// file system at 100: Size 512 (two regions), 3 file-system blocks; pattern blocks 103 and
// 104, the pattern table in block 105.
FtSettings Example() {
    FtSettings s;
    s.parts = {{0, 3, 1, 0}, {3, 1, 1, 0}, {4, 3, 1, 1}, {100, 512, 0, 3}};
    return s;
}

// DUT 0 the worked example's 100 and 103; DUT 1 5; DUT 2 101 and 356; DUT 3 1.
std::vector<u8> FourSockets() { return Bad(kDev, {{100, 0x1}, {103, 0x1}, {5, 0x2}, {101, 0x4}, {356, 0x4}, {1, 0x8}}); }

struct TableCase {
    const char* name;
    std::vector<u32> table;
    std::vector<Row> rows;
};

TEST(MtkFileTrans, PatternTablePlacesFileSystemBlocksPerSocket) {
    const std::vector<TableCase> cases = {
        // DUT 0 is the worked example: C_0 = 242, 240 goes to the third good block after 101.
        {"worked example",
         {0, 1, 240},
         {{100, {102, 101, 102, 101}},
          {101, {104, 102, 103, 102}},
          {102, {105, 103, 104, 103}},
          {103, {101, 100, 100, 100}},
          {104, {356, 356, 357, 356}}}},
        // 243 = C_0 of DUT 2 (and above DUT 0's 242): region 1 there, region 0 on DUTs 1 and 3.
        {"entry equal to C_0",
         {0, 1, 243},
         {{102, {357, 103, 358, 103}}, {103, {101, 100, 100, 100}}, {104, {356, 356, 357, 356}}}},
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.name);
        Job j(106);
        BuildFt(j, Example(), FtImage(106, 105, c.table));
        j.job.PowerUp(FourSockets());
        EXPECT_TRUE(Lines(j.job).empty());
        ExpectMap(j, c.rows);
        // Code blocks: the i-th good block from 0.
        ExpectMap(j, {{1, {1, 1, 1, 2}}, {4, {4, 4, 4, 5}}, {5, {5, 6, 5, 6}}, {99, {99, 100, 99, 100}}});
    }
}

TEST(MtkFileTrans, SelectionAndTraceLines) {
    Job j(106);
    sim::DebugConsole::Get().Clear();
    BuildFt(j, Example(), FtImage(106, 105, {0, 1, 240}));
    for (u32 b : {0u, 3u, 4u, 103u, 104u}) EXPECT_TRUE(j.job.host.Selected(1, b)) << b;
    // From the end of partition 3 up to F, and from the pattern table on.
    for (u32 b : {7u, 50u, 99u, 105u}) EXPECT_FALSE(j.job.host.Selected(1, b)) << b;
    for (u32 b : {5u, 6u, 100u, 102u}) EXPECT_TRUE(j.job.host.Selected(1, b)) << b;
    j.job.PowerUp(FourSockets());
    EXPECT_EQ(j.T(105), (std::vector<u32>{2047, 2047, 2047, 2047}));
    const std::string console = skiptest::Console();
    for (const char* line :
         {"BBMgr_MTK: ctor\n", "m_region_num = 2, m_logical_blk_num = 3, m_Codepart_num = 3\n", "nBlk = 7, m_FS_Start = 100\n",
          "nBlk = 105, m_dev_blocks = 2048\n", "m_BadBlksInRegion[0][0] = 2\n", "m_BadBlksInRegion[2][1] = 1\n",
          "Make Pattern blk 103 ==> 101\n", "Make Pattern blk 104 ==> 357\n", "unused 105 blk in 0 has called\n",
          "unused 105 blk in 3 has called\n"})
        EXPECT_NE(console.find(line), std::string::npos) << line;
}

TEST(MtkFileTrans, PagesOfFourSocketsAreByteExact) {
    Job j(106);
    BuildFt(j, Example(), FtImage(106, 105, {0, 1, 240}));
    j.job.PowerUp(FourSockets());
    ASSERT_EQ(j.job.Program(), 0);
    EXPECT_TRUE(j.job.Verify().empty());
    const std::vector<u8>& image = j.job.Image();
    const char* const boot[4] = {"01 00 02 00", "01 00 02 00", "01 00 02 00", "02 00 03 00"};
    const u32 p2[4] = {3, 3, 3, 4}, p3[4] = {4, 4, 4, 5};
    const char* const lists[4] = {"05 00 00 00 06 00 00 00 07 00 00 00", "06 00 00 00 07 00 00 00 08 00 00 00",
                                  "05 00 00 00 06 00 00 00 07 00 00 00", "06 00 00 00 07 00 00 00 08 00 00 00"};
    const u32 patterns[4][2] = {{14, 12}, {12, 12}, {13, 13}, {12, 12}};
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        auto device = [&](u32 logical, u32 page) { return j.job.Device(s).Page(j.T(logical)[static_cast<size_t>(s)], page); };
        std::vector<u8> want = PageOf(image, 0, 0);
        for (u32 g = 0; g < 8; ++g) {
            Put(want, 64 * g + 50, boot[s]);
            Put(want, 64 * g + 54, "00 00 00 00 00 00 00 00");
        }
        EXPECT_EQ(Mismatch(device(0, 0), CodePage(want)), "") << "boot page";
        // Partition table page: the last page of partition 2's block.
        want = PageOf(image, 3, 7);
        for (u32 k = 0; k < 10; ++k) Put32(want, 16 * k + 8, k == 0 ? p2[s] : k == 1 ? p3[s] : 0);
        Put(want, 16 + 12, "45 4E 46 42");  // "ENFB"
        Put(want, 160, "02 00");
        EXPECT_EQ(Mismatch(device(3, 7), CodePage(want)), "") << "partition table page";
        EXPECT_EQ(device(3, 6), PageOf(image, 3, 6));
        // Block list of partition 3: blocks 5, 6, 7.
        want = PageOf(image, 4, 0);
        Put(want, 0, lists[s]);
        EXPECT_EQ(Mismatch(device(4, 0), CodePage(want)), "") << "block list";
        EXPECT_EQ(device(4, 1), PageOf(image, 4, 1));
        // Pattern pages: bad blocks of the region + 12 at 64 and 320.
        for (u32 r = 0; r < 2; ++r) {
            want = PageOf(image, 103 + r, 0);
            Put32(want, 64, patterns[s][r]);
            Put32(want, 320, patterns[s][r]);
            EXPECT_EQ(Mismatch(device(103 + r, 0), FtFsPage(want, patterns[s][r])), "") << "pattern page " << r;
            EXPECT_EQ(device(103 + r, 1), PageOf(image, 103 + r, 1));
        }
        EXPECT_EQ(device(100, 0), PageOf(image, 100, 0));
    }
    // The pattern page's spare: two codes and the value, the rest the image's.
    std::vector<u8> want = PageOf(image, 103, 0);
    Put(want, 64, "0E 00 00 00");
    Put(want, 320, "0E 00 00 00");
    const std::vector<u8> got = j.job.Device(0).Page(101, 0);
    EXPECT_EQ(Hex(got.data() + kMain + 4, 4), "0E 00 00 00");
    EXPECT_EQ(Hex(got.data() + kMain + 40, 24), Hex(want.data() + kMain + 40, 24));
}

// The file-system partition's Start 0xFFFFFFFF: no file system, yet partitions 1 to 4 are the
// code partitions before it (cp = 4); an unused partition 3 below it gets 0 and no list.
TEST(MtkFileTrans, NoFileSystemKeepsTheCodePartitions) {
    FtSettings s;
    s.parts = {{0, 2, 1, 0}, {2, 1, 1, 0}, {kNone, 2, 1, 1}, {5, 3, 1, 1}, {kNone, 512, 0, 3}};
    Job j(10);
    BuildFt(j, s, SchemeJob::PatternImage(Geometry(10), 10));
    EXPECT_TRUE(j.job.host.CallsOf("SectorSelectApply").empty());
    for (u32 b : {0u, 2u, 5u, 8u, 9u}) EXPECT_TRUE(j.job.host.Selected(1, b)) << b;
    j.job.PowerUp(Bad(kDev, {{6, 0x2}, {2000, 0x4}}));
    EXPECT_EQ(j.T(9), (std::vector<u32>{9, 10, 9, 9}));
    EXPECT_EQ(j.T(2047 - 40), (std::vector<u32>{2007, 2008, 2008, 2007}));
    ASSERT_EQ(j.job.Program(), 0);
    const std::vector<u8>& image = j.job.Image();
    for (int d = 0; d < 4; ++d) {
        SCOPED_TRACE(d);
        const bool d1 = d == 1;
        std::vector<u8> want = PageOf(image, 2, 7);
        for (u32 k = 0; k < 10; ++k) Put32(want, 16 * k + 8, k == 0 ? 2 : k == 2 ? 5 : 0);
        Put(want, 16 + 12, "45 4E 46 42");
        Put(want, 32 + 12, "45 4E 46 42");
        Put(want, 160, "03 00");
        EXPECT_EQ(Mismatch(j.job.Device(d).Page(2, 7), CodePage(want)), "") << "partition table page";
        want = PageOf(image, 5, 0);
        Put(want, 0, d1 ? "07 00 00 00 08 00 00 00 09 00 00 00" : "06 00 00 00 07 00 00 00 08 00 00 00");
        EXPECT_EQ(Mismatch(j.job.Device(d).Page(5, 0), CodePage(want)), "") << "block list";
    }
}

// Partition 1 is the file system (cp = 0): every block below it is left out.
TEST(MtkFileTrans, FileSystemFirstDeselectsFromBlockZero) {
    FtSettings s;
    s.parts = {{4, 256, 0, 2}};
    Job j(8);
    BuildFt(j, s, FtImage(8, 7, {0, 1}));
    for (u32 b : {0u, 1u, 3u, 7u}) EXPECT_FALSE(j.job.host.Selected(1, b)) << b;
    EXPECT_TRUE(j.job.host.Selected(1, 6));
    j.job.PowerUp(Bad(kDev, {{4, 0x2}}));
    EXPECT_EQ(j.T(4), (std::vector<u32>{5, 6, 5, 5}));
    EXPECT_EQ(j.T(6), (std::vector<u32>{4, 5, 4, 4}));
}

// Size 512 on 2048-byte pages: page 0 holds the 512 entries, page 1 none but new codes.
TEST(MtkFileTrans, BlockListOfSize512) {
    FtSettings s;
    s.parts = {{0, 1, 1, 0}, {1, 1, 1, 0}, {2, 512, 1, 1}};
    Job j(3);
    BuildFt(j, s, SchemeJob::PatternImage(Geometry(3), 3));
    j.job.PowerUp(Bad(kDev, {{300, 0x8}}));
    const std::vector<u8>& image = j.job.Image();
    for (int d = 0; d < 4; ++d) {
        SCOPED_TRACE(d);
        const std::vector<std::vector<u8>> page0 = Handed(j.job, 2, 0);
        std::vector<u8> want = PageOf(image, 2, 0);
        for (u32 k = 0; k < 512; ++k) Put32(want, 4 * k, 3 + k + (d == 3 && 3 + k >= 300 ? 1 : 0));
        EXPECT_EQ(Mismatch(page0[static_cast<size_t>(d)], CodePage(want)), "");
        EXPECT_EQ(Mismatch(Handed(j.job, 2, 1)[static_cast<size_t>(d)], CodePage(PageOf(image, 2, 1))), "");
        EXPECT_EQ(Handed(j.job, 2, 2)[static_cast<size_t>(d)], PageOf(image, 2, 2));
    }
    EXPECT_EQ(Hex(Handed(j.job, 2, 0)[3].data() + 4 * 297, 8), "2D 01 00 00 2E 01 00 00");
}

// Partition 1 listed at block 0: page 0 of block 0 is the boot page.
TEST(MtkFileTrans, BootPageBeforeTheBlockList) {
    FtSettings s;
    s.parts = {{0, 3, 1, 1}, {3, 1, 1, 0}};
    Job j(4);
    BuildFt(j, s, SchemeJob::PatternImage(Geometry(4), 4));
    j.job.PowerUp(Bad(kDev, {{2, 0x2}}));
    std::vector<u8> want = PageOf(j.job.Image(), 0, 0);
    for (u32 g = 0; g < 8; ++g) Put(want, 64 * g + 50, "01 00 03 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(Mismatch(Handed(j.job, 0, 0)[1], CodePage(want)), "");
    // Three entries fit page 0: page 1 is the image's.
    EXPECT_EQ(Handed(j.job, 0, 1)[1], PageOf(j.job.Image(), 0, 1));
}

}  // namespace
}  // namespace fdmtest
