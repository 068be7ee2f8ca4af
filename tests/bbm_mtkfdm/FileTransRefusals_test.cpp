// "MTK File Trans format": settings refused at Initialize, sockets failed at the scan.
#include "tests/bbm_mtkfdm/MtkFdmTestUtil.h"

namespace fdmtest {
namespace {

FtSettings Fs(u32 start, u32 size, u32 blocks) {
    FtSettings s;
    s.parts = {{0, 1, 1, 0}, {1, 1, 1, 0}, {2, 2, 1, 1}, {start, size, 0, blocks}};
    return s;
}

struct Refusal {
    const char* name;
    FtSettings settings;
    const char* text;
    u32 code = 553;
};

TEST(MtkFileTransRefusals, SettingsRefusedAtInitialize) {
    FtSettings missing1 = Fs(100, 512, 3), missing64 = Fs(100, 512, 3), missing27 = Fs(100, 512, 3);
    missing1.absent = "MTK Partition 1 Start";
    missing64.absent = "MTK Partition 16 MFlag";
    missing27.absent = "MTK Partition 7 CodeFlag";
    FtSettings past = Fs(100, 512, 3);
    past.parts.push_back({2049, 1, 1, 0});
    const std::vector<Refusal> cases = {
        {"first setting", missing1, "Missing parameter: MTK Partition 1 Start"},
        {"last setting", missing64, "Missing parameter: MTK Partition 16 MFlag"},
        {"a middle one", missing27, "Missing parameter: MTK Partition 7 CodeFlag"},
        {"Start past the device", past, "Partition Address exceeds device size."},
        {"file-system area past the device", Fs(1793, 256, 3), "File system area exceeds device size."},
        {"more file-system blocks than 244 R", Fs(100, 512, 489), "Image Error: more file system blocks than the regions hold.", 552},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        Job j(10);
        const sim::HostError e = ExpectHostError([&] { BuildFt(j, c.settings, SchemeJob::PatternImage(Geometry(10), 10)); });
        EXPECT_EQ(e.code, c.code);
        EXPECT_EQ(e.text, c.text);
        EXPECT_EQ(e.file, "BBMgr_MTK");
    }
}

TEST(MtkFileTransRefusals, LimitsThatPass) {
    FtSettings at_end = Fs(100, 512, 3);
    at_end.parts.push_back({2048, 1, 1, 0});
    // The area ends at the last block; 488 = 244 R blocks.
    for (const FtSettings& s : {at_end, Fs(1792, 256, 3), Fs(100, 512, 488)}) {
        Job j(10);
        BuildFt(j, s, SchemeJob::PatternImage(Geometry(10), 10));
    }
}

TEST(MtkFileTransRefusals, RefusedHostMemory) {
    for (long n : {1, 4}) {
        SCOPED_TRACE(n);
        Job j(10);
        j.job.host.FailAllocationsFrom(n);
        const sim::HostError e = ExpectHostError([&] { BuildFt(j, Fs(100, 512, 3), SchemeJob::PatternImage(Geometry(10), 10)); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.text, "Not enough memory");
    }
}

// F = 4, one region, 240 file-system blocks: at most 4 bad blocks in 4 .. 259.
TEST(MtkFileTransRefusals, TooManyBadBlocksInTheFileSystemArea) {
    FtSettings s;
    s.parts = {{0, 1, 1, 0}, {1, 1, 1, 0}, {2, 2, 1, 0}, {4, 256, 0, 240}};
    std::vector<u32> table(240);
    for (u32 j = 0; j < 240; ++j) table[j] = j;
    Job j(246);
    BuildFt(j, s, FtImage(246, 245, table));
    // DUT 0: four in the area and 260 just past it; DUT 2: five.
    j.job.PowerUp(Bad(kDev, {{10, 0x5}, {20, 0x5}, {30, 0x5}, {40, 0x5}, {259, 0x4}, {260, 0x1}}));
    EXPECT_EQ(Lines(j.job), (std::vector<std::string>{"Found too many bad blocks in FS area: 5, on DUT2, max allowed is 4 \n"}));
    ASSERT_EQ(j.job.host.CallsOf("MisCompare").size(), 1u);
    EXPECT_EQ(j.job.host.CallsOf("MisCompare")[0].b, 0x4u);
    EXPECT_EQ(j.T(243), (std::vector<u32>{248, 244, 2047, 244}));
}

// The host answers stop for the failed socket: the scan ends there.
TEST(MtkFileTransRefusals, StopAnswerEndsTheScan) {
    Job j(106);
    BuildFt(j, Fs(100, 512, 3), FtImage(106, 105, {0, 1, 487}));
    j.job.host.AnswerMisCompares({0});
    ExpectHostError([&] { j.job.PowerUp(Bad(kDev, {{300, 0x2}})); });
    EXPECT_EQ(Lines(j.job).front(), "Pattern table entry 2 has no region on DUT3 \n");
}

// A value at or above C_1 has no region on that socket: it fails, the others go on.
TEST(MtkFileTransRefusals, PatternValueWithoutRegionFailsTheSocket) {
    Job j(106);
    BuildFt(j, Fs(100, 512, 3), FtImage(106, 105, {0, 1, 487}));
    j.job.PowerUp(Bad(kDev, {{300, 0x2}}));  // DUT 1: C_1 = 487
    EXPECT_EQ(Lines(j.job), (std::vector<std::string>{"Pattern table entry 2 has no region on DUT3 \n"}));
    ASSERT_EQ(j.job.host.CallsOf("MisCompare").size(), 1u);
    EXPECT_EQ(j.job.host.CallsOf("MisCompare")[0].b, 0x2u);
    EXPECT_EQ(j.T(102), (std::vector<u32>{357, 2047, 357, 357}));
}

// F = 8 right after partition 3: DUT 1's bad block 5 pushes logical 7 onto physical 8,
// region 0's pattern block.
TEST(MtkFileTransRefusals, CodeAreaRunningIntoTheFileSystemFailsTheSocket) {
    FtSettings s;
    s.parts = {{0, 1, 1, 0}, {1, 1, 1, 0}, {2, 6, 1, 0}, {8, 256, 0, 2}};
    Job j(12);
    BuildFt(j, s, FtImage(12, 11, {0, 1}));
    j.job.PowerUp(Bad(kDev, {{5, 0x2}}));
    EXPECT_EQ(Lines(j.job), (std::vector<std::string>{"Block map overlap: logical 7 and 10 on DUT3 \n"}));
    ASSERT_EQ(j.job.host.CallsOf("MisCompare").size(), 1u);
    EXPECT_EQ(j.job.host.CallsOf("MisCompare")[0].b, 0x2u);
    EXPECT_EQ(j.T(10), (std::vector<u32>{8, 8, 8, 8}));
}

// A logical block past the pattern table translates to the last block on every socket.
TEST(MtkFileTransRefusals, BlocksPastThePatternTableTranslateToTheLastBlock) {
    Job j(106);
    BuildFt(j, Fs(100, 512, 3), FtImage(106, 105, {0, 1, 2}));
    j.job.PowerUp(Bad(kDev, {{1, 0xF}}));
    sim::DebugConsole::Get().Clear();
    EXPECT_EQ(j.T(106), (std::vector<u32>{2047, 2047, 2047, 2047}));
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(skiptest::Count(skiptest::Console(), "unused 106 blk in " + std::to_string(s) + " has called\n"), 1);
    // No data for a block no socket has a place for.
    for (const auto& page : Handed(j.job, 105, 0)) EXPECT_TRUE(page.empty());
}

}  // namespace
}  // namespace fdmtest
