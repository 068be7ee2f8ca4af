// Layouts the YBL scheme refuses at Initialize, and the socket maps it refuses after a scan.
#include <functional>

#include "tests/bbm_mtkybl/YblTestUtil.h"

namespace ybltest {
namespace {

// Format 3 without file system: three partitions on 10 image blocks.
Settings Plain() {
    Settings s;
    s.feature = 3;
    s.parts = {{1, 2, 0, 0}, {3, 2, 0, 0}, {5, 5, 0, 0}};
    return s;
}

// Format 2 with a file system at 10: X = 3 blocks, two regions from physical 1024.
Settings WithFs() {
    Settings s;
    s.feature = 2;
    s.parts = {{1, 2, 0, 0}, {3, 1, 0, 0}, {4, 6, 0, 0}};
    s.fs_start = 10;
    s.fs_phys = 1024;
    s.fs_blocks = 512;
    return s;
}

std::vector<u8> Image(u32 blocks, u32 x = 3) {
    std::vector<u8> image = SchemeJob::PatternImage(Geometry(blocks), blocks);
    Put32(image, 2 * kPage, x);
    return image;
}

struct Refusal {
    const char* name;
    std::function<void(Settings&)> change;
    u32 code;
    const char* text;
};

TEST(MtkYblRefusals, LayoutsRefusedAtInitialize) {
    const std::vector<Refusal> cases = {
        {"no partitions", [](Settings& s) { s.parts.clear(); }, 553, "Image Error: Number of Partitions set to 0."},
        {"17 partitions", [](Settings& s) { s.parts.resize(17, {9, 0, 0, 0}); }, 553, "Image Error: Number of Partitions above 16."},
        {"format 0", [](Settings& s) { s.feature = 4; }, 553, "Image Error: Feature set selects no format."},
        {"format 2, one partition", [](Settings& s) { s.feature = 2; s.parts.resize(1); }, 553,
         "Image Error: too few code partitions for the format."},
        {"format 1, three code partitions",
         [](Settings& s) {
             s.feature = 1;
             s.parts = {{1, 1, 0, 0}, {2, 1, 0, 0}, {3, 1, 0, 0}, {4, 1, 0x04, 0}};
         },
         553, "Image Error: too few code partitions for the format."},
        {"start past the device", [](Settings& s) { s.parts[2].start = 0xFFFFFFFF; }, 553, "Partition Address exceeds device size."},
        {"partition past the device", [](Settings& s) { s.parts[2] = {2040, 9, 0, 0}; }, 553,
         "Partition Address exceeds device size."},
        {"start at the block count with a block", [](Settings& s) { s.parts[2] = {2048, 1, 0, 0}; }, 553,
         "Partition Address exceeds device size."},
        {"map table offset below one page", [](Settings& s) { s.map_offset = kPage - 1; }, 553,
         "Image Error: Map Table Offset below one page."},
        {"template past the image", [](Settings& s) { s.map_offset = 11 * kBlock; }, 553, "Image Error: image ends early."},
        {"FMD 5 partition 0 without block",
         [](Settings& s) {
             s.fmd = 0x500;
             s.parts[0].size = 0;
         },
         553, "Image Error: FMD 5 partition 0 has no block."},
        {"U-Image before the last code partition",
         [](Settings& s) {
             s.feature = 1;
             s.parts = {{1, 1, 0, 0}, {2, 1, 0x10, 0}, {3, 1, 0, 0}, {4, 1, 0, 0}};
         },
         553, "U-Image is not the last code image"},
        {"ex-header past its block's main data",
         [](Settings& s) {
             s.feature = 1;
             s.parts = {{1, 1, 0, 0}, {2, 1, 0, 0}, {3, 1, 0, 0}, {4, 1, 0, 0}};
             s.ex_block = 2 | 2u << 16;
             s.ex_addr = 8 * kMain - 127;
         },
         553, "Ex-Header exceeds its block."},
        {"ex-header block past the device",
         [](Settings& s) {
             s.feature = 1;
             s.parts = {{1, 1, 0, 0}, {2, 1, 0, 0}, {3, 1, 0, 0}, {4, 1, 0, 0}};
             s.ex_block = 2 | 2048u << 16;
         },
         553, "Ex-Header exceeds its block."},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        Job j(10);
        Settings s = Plain();
        c.change(s);
        const sim::HostError e = ExpectHostError([&] { j.Build(s, Image(10)); });
        EXPECT_EQ(e.code, c.code);
        EXPECT_EQ(e.text, c.text);
        EXPECT_EQ(e.file, "BBMgr_MTK_YBL");
    }
}

TEST(MtkYblRefusals, FileSystemLayoutsRefusedAtInitialize) {
    const std::vector<Refusal> cases = {
        {"FMD 5 file system in format 2", [](Settings& s) { s.fmd = 0x500; }, 553,
         "Image Error: FMD 5 has no file system in this format."},
        {"start past the device", [](Settings& s) { s.fs_start = 2049; }, 553, "File system area exceeds device size."},
        {"pattern blocks past the device", [](Settings& s) { s.fs_start = 2044; s.parts[2].size = 2034; }, 553,
         "File system area exceeds device size."},
        {"regions past the device", [](Settings& s) { s.fs_phys = 1537; }, 553, "File system area exceeds device size."},
        {"X above 244 R", [](Settings& s) { s.fs_blocks = 511; }, 552,
         "Image Error: more file system blocks than the regions hold."},
        {"X past the image", [](Settings& s) { s.map_offset = 20 * kBlock; }, 553, "Image Error: image ends early."},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        Job j(15);
        Settings s = WithFs();
        c.change(s);
        // X = 244 fills one region: "FileSystem Physical number of Blocks" 511 gives R = 1 < 245 / 244.
        const sim::HostError e = ExpectHostError([&] { j.Build(s, Image(15, c.code == 552 ? 245 : 3)); });
        EXPECT_EQ(e.code, c.code);
        EXPECT_EQ(e.text, c.text);
    }
}

TEST(MtkYblRefusals, LimitsThatPass) {
    // A Start equal to the block count with Size 0; the ex-header ending at its block's end;
    // a file system ending at the device end.
    {
        Job j(10);
        Settings s = Plain();
        s.parts.push_back({2048, 0, 0, 0});
        j.Build(s, Image(10));
    }
    {
        Job j(10);
        Settings s = Plain();
        s.feature = 1;
        s.parts = {{1, 1, 0, 0}, {2, 1, 0, 0}, {3, 1, 0, 0}, {4, 1, 0, 0}};
        s.ex_block = 2 | 3u << 16;
        s.ex_addr = 8 * kMain - 128;
        j.Build(s, Image(10));
    }
    {
        Job j(15);
        Settings s = WithFs();
        s.fs_phys = 1536;
        j.Build(s, Image(15));
    }
}

TEST(MtkYblRefusals, NoPartitionsRefusedBeforeAnyTable) {
    Job j(10);
    Settings s = Plain();
    s.parts.clear();
    ExpectHostError([&] { j.Build(s, Image(10)); });
    EXPECT_TRUE(j.job.host.CallsOf("MemAlloc").empty());
}

TEST(MtkYblRefusals, RefusedHostMemory) {
    // The first block map, the last one, an FMD 5 table index map.
    for (long n : {1, 4, 8}) {
        SCOPED_TRACE(n);
        Job j(10);
        Settings s = Plain();
        s.fmd = n == 8 ? 0x500 : 0x400;
        j.job.host.FailAllocationsFrom(n);
        const sim::HostError e = ExpectHostError([&] { j.Build(s, Image(10)); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.text, "Not enough memory");
    }
}

// The ex-header's block lies past the image: its bytes cannot be read at the scan.
TEST(MtkYblRefusals, ExHeaderPastTheImageIsRefused) {
    Job j(10);
    Settings s = Plain();
    s.feature = 1;
    s.parts = {{1, 1, 0, 0}, {2, 1, 0, 0}, {3, 1, 0, 0}, {4, 1, 0, 0}};
    s.ex_block = 20 | 2u << 16;
    j.Build(s, Image(10));
    const sim::HostError e = ExpectHostError([&] { j.job.PowerUp(std::vector<u8>(kDev, 0)); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, "Image Error: image ends early.");
}

// The image header blocks translate to the last block; the line names DUT 0's call only.
TEST(MtkYblRefusals, UnmappedBlocksTranslateToTheLastBlock) {
    Job j(10);
    j.Build(Plain(), Image(10));
    j.job.PowerUp(std::vector<u8>(kDev, 0));
    sim::DebugConsole::Get().Clear();
    EXPECT_EQ(j.T(0), (std::vector<u32>{2047, 2047, 2047, 2047}));
    EXPECT_EQ(skiptest::Count(skiptest::Console(), "unused 0 blk has called\n"), 1);
}

// Format 2, H = 0, partition 4 of two blocks with "Max Blks" 3 (partition 5 from its first
// block + 3): DUT 2's two bad blocks in partition 4 push it onto partition 5's first block.
Settings Chain() {
    Settings s;
    s.feature = 2;
    s.parts = {{0, 1, 0, 0}, {1, 1, 0, 0}, {2, 1, 0, 0}, {3, 1, 0, 0}, {4, 2, 0, 3}, {6, 2, 0, 0}};
    return s;
}

TEST(MtkYblRefusals, ChainRunningIntoTheNextPartitionFailsTheSocket) {
    Job j(8);
    j.Build(Chain(), SchemeJob::PatternImage(Geometry(8), 8));
    j.job.PowerUp(Bad(kDev, {{5, 0x4}, {6, 0x4}}));
    EXPECT_EQ(Lines(j.job), (std::vector<std::string>{"Block map overlap: logical 5 and 6 on DUT2 \n"}));
    ASSERT_EQ(j.job.host.CallsOf("MisCompare").size(), 1u);
    EXPECT_EQ(j.job.host.CallsOf("MisCompare")[0].b, 0x4u);
    EXPECT_EQ(j.T(5), (std::vector<u32>{5, 5, 7, 5}));
    EXPECT_EQ(j.T(6), (std::vector<u32>{7, 7, 7, 7}));
}

TEST(MtkYblRefusals, OverlapWithAnUnselectedBlockFailsNothing) {
    Job j(8);
    j.job.host.Select(1, 5, false);
    j.Build(Chain(), SchemeJob::PatternImage(Geometry(8), 8));
    j.job.PowerUp(Bad(kDev, {{5, 0x4}, {6, 0x4}}));
    EXPECT_TRUE(Lines(j.job).empty());
    EXPECT_TRUE(j.job.host.CallsOf("MisCompare").empty());
}

// Partition 3 from partition 2's block + 2044: DUT 1's bad block 2046 pushes its second
// block off the device; the translation stays on the device.
TEST(MtkYblRefusals, ChainPastTheDeviceFailsTheSocket) {
    Settings s;
    s.feature = 2;
    s.parts = {{0, 1, 0, 0}, {1, 1, 0, 0}, {2, 1, 0, 2044}, {3, 2, 0, 0}};
    Job j(5);
    j.Build(s, SchemeJob::PatternImage(Geometry(5), 5));
    j.job.PowerUp(Bad(kDev, {{2046, 0x2}}));
    EXPECT_EQ(Lines(j.job), (std::vector<std::string>{"Block map exceeds device: logical 4 on DUT3 \n"}));
    ASSERT_EQ(j.job.host.CallsOf("MisCompare").size(), 1u);
    EXPECT_EQ(j.job.host.CallsOf("MisCompare")[0].b, 0x2u);
    EXPECT_EQ(j.T(3), (std::vector<u32>{2046, 2047, 2046, 2046}));
    EXPECT_EQ(j.T(4), (std::vector<u32>{2047, 2047, 2047, 2047}));
    // DUT 1 gets nothing for the block it has no place for.
    const std::vector<std::vector<u8>> handed = Handed(j.job, 4, 0);
    EXPECT_TRUE(handed[1].empty());
    for (int d : {0, 2, 3}) EXPECT_EQ(handed[static_cast<size_t>(d)], PageOf(j.job.Image(), 4, 0)) << d;
}

// Every socket's file system starts too late: the blocks are in the job, yet nothing is
// written for them anywhere.
TEST(MtkYblRefusals, BlocksUnmappedOnEverySocketGetNoData) {
    Job j(15);
    Settings s = WithFs();
    s.fs_phys = 1;
    j.Build(s, Image(15));
    j.job.host.AnswerMisCompares({1, 1, 1, 1});
    j.job.PowerUp(std::vector<u8>(kDev, 0));
    EXPECT_EQ(Lines(j.job).size(), 4u);
    EXPECT_EQ(j.T(10), (std::vector<u32>{2047, 2047, 2047, 2047}));
    for (const auto& page : Handed(j.job, 10, 0)) EXPECT_TRUE(page.empty());
    EXPECT_EQ(Handed(j.job, 9, 0)[0], PageOf(j.job.Image(), 9, 0));
}

}  // namespace
}  // namespace ybltest
