// The YBL scheme under FMD 4: code partitions by skipping and reserve chains, file-system
// regions with pattern blocks, the control pages each socket gets.
#include "tests/bbm_mtkybl/YblTestUtil.h"

namespace ybltest {
namespace {

using Row = std::pair<u32, std::vector<u32>>;  // logical block, its physical block per DUT

void ExpectMap(Job& j, const std::vector<Row>& rows) {
    for (const auto& [logical, phys] : rows) EXPECT_EQ(j.T(logical), phys) << "logical " << logical;
}

// Format 2 with a file system: H = 1, S_1 = 3 (control pages), partition 3 listed, FSL = 10,
// X = 3 data blocks (pattern table 0, 1, 300), R = 2 regions from physical block 1024.
Settings Format2Fs() {
    Settings s;
    s.feature = 2;
    s.parts = {{1, 2, 0, 0}, {3, 1, 0, 0}, {4, 2, 0, 0}, {6, 2, 1, 0}, {8, 2, 0, 0}};
    s.fs_start = 10;
    s.fs_phys = 1024;
    s.fs_blocks = 512;
    return s;
}

std::vector<u8> Format2Image(u32 x = 3, std::vector<u32> table = {0, 1, 300}) {
    std::vector<u8> image = SchemeJob::PatternImage(Geometry(10 + x + 2), 10 + x + 2);
    Put32(image, 2 * kPage, x);
    for (size_t j = 0; j < table.size(); ++j) Put32(image, 2 * kPage + 4 + 4 * j, table[j]);
    return image;
}

// DUT 0 none; DUT 1 blocks 1 and 1024; DUT 2 5, 1281 and 1300; DUT 3 7, 1025 and 1026.
std::vector<u8> FourSockets() {
    return Bad(kDev, {{1, 0x2}, {1024, 0x2}, {5, 0x4}, {1281, 0x4}, {1300, 0x4}, {7, 0x8}, {1025, 0x8}, {1026, 0x8}});
}

TEST(MtkYblFmd4, Format2FileSystemMapsOfFourSockets) {
    Job j(15);
    j.Build(Format2Fs(), Format2Image());
    j.job.PowerUp(FourSockets());
    EXPECT_TRUE(Lines(j.job).empty());
    ExpectMap(j, {{0, {2047, 2047, 2047, 2047}},
                  {1, {0, 0, 0, 0}},
                  {2, {1, 2, 1, 1}},
                  {3, {2, 3, 2, 2}},
                  {5, {4, 5, 4, 4}},
                  {6, {5, 6, 6, 5}},
                  {7, {6, 7, 7, 6}},
                  {8, {7, 8, 8, 8}},
                  {9, {8, 9, 9, 9}},
                  // data blocks: the (k + 1)-th good block of their region
                  {10, {1025, 1026, 1025, 1027}},
                  {11, {1026, 1027, 1026, 1028}},
                  {12, {1281, 1281, 1282, 1281}},
                  // pattern blocks: each region's first good block
                  {13, {1024, 1025, 1024, 1024}},
                  {14, {1280, 1280, 1280, 1280}},
                  {15, {2047, 2047, 2047, 2047}}});
    // Block 0 is the image header; blocks past the pattern blocks are left out.
    EXPECT_FALSE(j.job.host.Selected(1, 0));
    EXPECT_TRUE(j.job.host.Selected(1, 13));
    EXPECT_TRUE(j.job.host.Selected(1, 14));
    EXPECT_FALSE(j.job.host.Selected(1, 15));
}

TEST(MtkYblFmd4, Format2PagesOfFourSocketsAreByteExact) {
    Job j(15);
    j.Build(Format2Fs(), Format2Image());
    j.job.PowerUp(FourSockets());
    ASSERT_EQ(j.job.Program(), 0);
    EXPECT_TRUE(j.job.Verify().empty());
    const std::vector<u8>& image = j.job.Image();
    const char* const boot[4] = {"01 00", "02 00", "01 00", "01 00"};
    // Space page entries of partitions 2, 3 and 4 (first, last, last) per DUT.
    const char* const space[4] = {
        "03 00 00 00 04 00 00 00 04 00 00 00 05 00 00 00 06 00 00 00 06 00 00 00 07 00 00 00 08 00 00 00 08 00 00 00",
        "04 00 00 00 05 00 00 00 05 00 00 00 06 00 00 00 07 00 00 00 07 00 00 00 08 00 00 00 09 00 00 00 09 00 00 00",
        "03 00 00 00 04 00 00 00 04 00 00 00 06 00 00 00 07 00 00 00 07 00 00 00 08 00 00 00 09 00 00 00 09 00 00 00",
        "03 00 00 00 04 00 00 00 04 00 00 00 05 00 00 00 06 00 00 00 06 00 00 00 08 00 00 00 09 00 00 00 09 00 00 00"};
    const u32 table[4][3] = {{3, 5, 7}, {4, 6, 8}, {3, 6, 8}, {3, 5, 8}};
    const u32 lists[4][2] = {{6, 7}, {7, 8}, {7, 8}, {6, 8}};
    const u32 pattern[4][2] = {{12, 12}, {13, 12}, {12, 14}, {14, 12}};
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        auto device = [&](u32 logical, u32 page) { return j.job.Device(s).Page(j.T(logical)[static_cast<size_t>(s)], page); };

        std::vector<u8> want = PageOf(image, 1, 0);
        for (u32 g = 0; g < 8; ++g) Put(want, 64 * g + 50, std::string(boot[s]) + " 00 00 00 00 00 00 00 00 00 00");
        EXPECT_EQ(Mismatch(device(1, 0), CodePage(want)), "") << "boot page";

        want = PageOf(image, 3, 0);
        std::memcpy(want.data(), "MTK_FOTA_SUPER_BLOCK_HEADER_V01", 31);
        EXPECT_EQ(Mismatch(device(3, 0), want), "") << "list header page";

        want = SpacePage(PageOf(image, 3, 1), 3, space[s], "FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF");
        EXPECT_EQ(Mismatch(device(3, 1), CodePage(want)), "") << "space page";

        want = PageOf(image, 3, 2);
        for (u32 k = 0; k < 10; ++k) Put32(want, 16 * k + 8, k < 3 ? table[s][k] : 0);
        Put(want, 16 + 12, "45 4E 46 42");  // "ENFB": partition 3 is listed
        Put32(want, 160, 3);
        EXPECT_EQ(Mismatch(device(3, 2), CodePage(want)), "") << "partition table page";

        want = PageOf(image, 6, 0);
        Put32(want, 0, lists[s][0]);
        Put32(want, 4, lists[s][1]);
        EXPECT_EQ(Mismatch(device(6, 0), CodePage(want)), "") << "block-list page";
        EXPECT_EQ(device(6, 1), PageOf(image, 6, 1));
        EXPECT_EQ(device(3, 3), PageOf(image, 3, 3));

        for (u32 r = 0; r < 2; ++r) {
            want = PageOf(image, 0, 1);  // the template, not the block's own page
            Put32(want, 64, pattern[s][r]);
            Put32(want, 320, pattern[s][r]);
            EXPECT_EQ(Mismatch(device(13 + r, 0), FsPage(want, static_cast<int>(pattern[s][r]))), "") << "pattern page " << r;
            EXPECT_EQ(device(13 + r, 1), PageOf(image, 13 + r, 1));
        }
        EXPECT_EQ(device(10, 0), PageOf(image, 10, 0));
    }
}

TEST(MtkYblFmd4, SettingsAreReadInOrder) {
    Job j(15);
    Settings s = Format2Fs();
    s.parts.resize(2);
    s.feature = 2;
    j.Build(s, Format2Image());
    const std::vector<std::string> want = {"Required good block area: Start block",
                                           "Required good block area: Number of blocks",
                                           "Spare area",
                                           "FMD Version",
                                           "ECC Version",
                                           "Feature set",
                                           "Map Table Offset",
                                           "FielSystem Start Block",
                                           "FielSystem Start Physical Block",
                                           "FileSystem Physical number of Blocks",
                                           "Max Partitions",
                                           "MTK Partition 0 Start",
                                           "MTK Partition 0 Size",
                                           "MTK Partition 0 Attribute",
                                           "MTK Partition 0 Max Blks",
                                           "MTK Partition 1 Start",
                                           "MTK Partition 1 Size",
                                           "MTK Partition 1 Attribute",
                                           "MTK Partition 1 Max Blks"};
    EXPECT_EQ(parttest::SettingReads(j.job.host), want);
}

// Format 3, no file system, H = 3: the image header blocks are never programmed and go to
// the last block; the code map runs by skipping from physical 0 to the device end.
TEST(MtkYblFmd4, Format3WithoutFileSystemSkipsFromBlockZero) {
    Job j(10);
    Settings s;
    s.feature = 3;
    s.parts = {{3, 2, 0, 0}, {5, 2, 0, 0}, {7, 3, 1, 0}};
    j.Build(s, SchemeJob::PatternImage(Geometry(10), 10));
    EXPECT_EQ(parttest::Deselected(j.job.host, 10), (std::vector<u32>{0, 1, 2}));
    j.job.PowerUp(Bad(kDev, {{2, 0x2}, {4, 0x4}, {6, 0x4}, {1, 0x8}, {2000, 0x8}}));
    ExpectMap(j, {{0, {2047, 2047, 2047, 2047}},
                  {2, {2047, 2047, 2047, 2047}},
                  {3, {0, 0, 0, 0}},
                  {4, {1, 1, 1, 2}},
                  {5, {2, 3, 2, 3}},
                  {6, {3, 4, 3, 4}},
                  {7, {4, 5, 5, 5}},
                  {8, {5, 6, 7, 6}},
                  {1998, {1995, 1996, 1997, 1996}},
                  {2007, {2004, 2005, 2006, 2006}}});
    ASSERT_EQ(j.job.Program(), 0);
    EXPECT_TRUE(j.job.Verify().empty());
    // The partition table page at the last page of S_1, the block list of partition 2.
    for (int s = 0; s < 4; ++s) {
        const u32 d = j.T(5)[static_cast<size_t>(s)];
        std::vector<u8> want = PageOf(j.job.Image(), 5, kPages - 1);
        Put32(want, 8, j.T(5)[static_cast<size_t>(s)]);
        Put32(want, 24, j.T(7)[static_cast<size_t>(s)]);
        for (u32 k = 2; k < 10; ++k) Put32(want, 16 * k + 8, 0);
        Put(want, 16 + 12, "45 4E 46 42");
        Put32(want, 160, 2);
        EXPECT_EQ(Mismatch(j.job.Device(s).Page(d, kPages - 1), CodePage(want)), "") << s;
        EXPECT_EQ(j.job.Device(s).Page(d, 2), PageOf(j.job.Image(), 5, 2)) << s;
    }
    EXPECT_EQ(j.job.Device(2).Page(5, 0)[0], 7);  // partition 2's list: logical 8 on DUT 2
}

// Format 2: every "Max Blks" 0 skips up to FSL; partition 4 with 100 puts partition 5 at
// partition 4's first physical block + 100 (the next good one on DUT 1).
TEST(MtkYblFmd4, Format2ReserveChain) {
    Settings s;
    s.feature = 2;
    s.parts = {{0, 1, 0, 0}, {1, 1, 0, 0}, {2, 1, 0, 0}, {3, 1, 0, 0}, {4, 2, 0, 0}, {6, 2, 0, 0}};
    {
        Job j(8);
        j.Build(s, SchemeJob::PatternImage(Geometry(8), 8));
        j.job.PowerUp(Bad(kDev, {{3, 0x2}}));
        ExpectMap(j, {{5, {5, 6, 5, 5}}, {6, {6, 7, 6, 6}}, {7, {7, 8, 7, 7}}});
    }
    s.parts[4].max_blks = 100;
    Job j(8);
    j.Build(s, SchemeJob::PatternImage(Geometry(8), 8));
    j.job.PowerUp(Bad(kDev, {{3, 0x2}, {105, 0x2}, {105, 0x4}}));
    ExpectMap(j, {{3, {3, 4, 3, 3}}, {4, {4, 5, 4, 4}}, {5, {5, 6, 5, 5}}, {6, {104, 106, 104, 104}}, {7, {105, 107, 106, 105}}});
    // The space page's third word of partition 4: its first recorded block + 99.
    ASSERT_EQ(j.job.Program(), 0);
    const std::vector<u8> space = j.job.Device(1).Page(j.T(1)[1], 1);
    EXPECT_EQ(Hex(space.data() + 32, 12), "05 00 00 00 06 00 00 00 68 00 00 00");
    EXPECT_TRUE(j.job.Verify().empty());
}

// Format 1: K = the first partition with attribute 0x04; S_3 lands five good blocks on.
TEST(MtkYblFmd4, Format1LeavesFiveBlocksBeforePartition3) {
    Settings s;
    s.feature = 1;
    s.parts = {{2, 1, 0, 0}, {3, 1, 0, 0}, {4, 1, 0, 0}, {5, 2, 0, 0}, {7, 1, 0, 0}};
    s.ex_block = 3 | 4u << 16;
    s.ex_addr = 0;
    Job j(8);
    j.Build(s, SchemeJob::PatternImage(Geometry(8), 8));
    j.job.PowerUp(Bad(kDev, {{1, 0x2}, {6, 0x4}}));
    // S_3 - H + 5 = 8 without bad blocks.
    ExpectMap(j, {{2, {0, 0, 0, 0}}, {3, {1, 2, 1, 1}}, {4, {2, 3, 2, 2}}, {5, {8, 9, 9, 8}}, {7, {10, 11, 11, 10}}});
}

// Format 1 without file system: control pages at S_2 = 5, the ex-header across the end of
// page 0 of blocks 3 and 4, partition 4 listed from page 1, partition 5 the U-Image.
TEST(MtkYblFmd4, Format1PagesOfFourSocketsAreByteExact) {
    Settings st;
    st.feature = 1;
    st.parts = {{1, 2, 0, 0}, {3, 2, 0, 0}, {5, 1, 0, 0}, {6, 2, 0, 0}, {8, 3, 0x21, 0}, {11, 1, 0x10, 0}};
    st.ex_block = 3 | 4u << 16;
    st.ex_addr = 1984;
    Job j(12);
    j.Build(st, SchemeJob::PatternImage(Geometry(12), 12));
    j.job.PowerUp(Bad(kDev, {{2, 0x2}, {4, 0x4}, {12, 0x4}, {9, 0x8}}));
    EXPECT_TRUE(Lines(j.job).empty());
    ExpectMap(j, {{3, {2, 3, 2, 2}}, {5, {4, 5, 5, 4}}, {6, {10, 11, 11, 11}}, {7, {11, 12, 13, 12}}, {11, {15, 16, 17, 16}}});
    ASSERT_EQ(j.job.Program(), 0);
    EXPECT_TRUE(j.job.Verify().empty());
    const std::vector<u8>& image = j.job.Image();
    const u32 ex[4][2] = {{2, 3}, {3, 4}, {2, 3}, {2, 3}};  // logical 3 and 4
    const char* const space[4] = {
        "0A 00 00 00 0B 00 00 00 0B 00 00 00 0C 00 00 00 0E 00 00 00 0E 00 00 00",
        "0B 00 00 00 0C 00 00 00 0C 00 00 00 0D 00 00 00 0F 00 00 00 0F 00 00 00",
        "0B 00 00 00 0D 00 00 00 0D 00 00 00 0E 00 00 00 10 00 00 00 10 00 00 00",
        "0B 00 00 00 0C 00 00 00 0C 00 00 00 0D 00 00 00 0F 00 00 00 0F 00 00 00"};
    const char* const uimage[4] = {"0F 00 00 00 0F 00 00 00 FF FF FF FF FF FF FF FF", "10 00 00 00 10 00 00 00 FF FF FF FF FF FF FF FF",
                                   "11 00 00 00 11 00 00 00 FF FF FF FF FF FF FF FF", "10 00 00 00 10 00 00 00 FF FF FF FF FF FF FF FF"};
    const u32 table[4][2] = {{10, 12}, {11, 13}, {11, 14}, {11, 13}};
    const u32 lists[4][3] = {{13, 14, 15}, {14, 15, 16}, {15, 16, 17}, {14, 15, 16}};
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        auto device = [&](u32 logical, u32 page) { return j.job.Device(s).Page(j.T(logical)[static_cast<size_t>(s)], page); };

        // The ex-header: 64 bytes at 1984 of page 0 and 64 at 0 of page 1 of block 3.
        std::vector<u8> header(image.begin() + PageAt(3, 0) + 1984, image.begin() + PageAt(3, 0) + 2048);
        header.insert(header.end(), image.begin() + PageAt(3, 1), image.begin() + PageAt(3, 1) + 64);
        Put32(header, 32, ex[s][0]);
        Put32(header, 40, ex[s][1]);
        Put32(header, 108, ex[s][1]);
        for (u32 blk : {3u, 4u}) {
            std::vector<u8> want = PageOf(image, blk, 0);
            std::memcpy(want.data() + 1984, header.data(), 64);
            EXPECT_EQ(Mismatch(device(blk, 0), CodePage(want)), "") << "ex-header page 0 of " << blk;
            want = PageOf(image, blk, 1);
            std::memcpy(want.data(), header.data() + 64, 64);
            EXPECT_EQ(Mismatch(device(blk, 1), CodePage(want)), "") << "ex-header page 1 of " << blk;
            EXPECT_EQ(device(blk, 2), PageOf(image, blk, 2));
        }

        u32 v = 0;
        for (u32 w = 0; w < 32; ++w)
            v ^= header[4 * w] | header[4 * w + 1] << 8 | header[4 * w + 2] << 16 | static_cast<u32>(header[4 * w + 3]) << 24;
        std::vector<u8> want = PageOf(image, 1, 0);
        for (u32 g = 0; g < 8; ++g) {
            Put(want, 64 * g + 50, "01 00 00 00 00 00 00 00 00 00 00 00");
            for (int i = 0; i < 4; ++i) want[64 * g + 24 + i] ^= static_cast<u8>(v >> (8 * i));
        }
        EXPECT_EQ(Mismatch(device(1, 0), CodePage(want)), "") << "boot page";

        want = PageOf(image, 5, 0);
        std::memcpy(want.data(), "MTK_FOTA_SUPER_BLOCK_HEADER_V01", 31);
        EXPECT_EQ(Mismatch(device(5, 0), want), "") << "list header page";

        // Space page: count 2 (partitions 3 and 4; the U-Image on its own entry).
        want = SpacePage(PageOf(image, 5, 1), 2, space[s], uimage[s]);
        EXPECT_EQ(Mismatch(device(5, 1), CodePage(want)), "") << "space page";

        // Partition table page: record 0 stays 0 in format 1; count 3.
        want = PageOf(image, 5, 2);
        for (u32 k = 0; k < 10; ++k) Put32(want, 16 * k + 8, k == 1 ? table[s][0] : k == 2 ? table[s][1] : 0);
        Put(want, 32 + 12, "45 4E 46 42");
        Put32(want, 160, 3);
        EXPECT_EQ(Mismatch(device(5, 2), CodePage(want)), "") << "partition table page";

        // Partition 4's list starts at page 1.
        EXPECT_EQ(device(8, 0), PageOf(image, 8, 0));
        want = PageOf(image, 8, 1);
        for (u32 e = 0; e < 3; ++e) Put32(want, 4 * e, lists[s][e]);
        EXPECT_EQ(Mismatch(device(8, 1), CodePage(want)), "") << "block-list page";
        EXPECT_EQ(device(8, 2), PageOf(image, 8, 2));
    }
}

TEST(MtkYblFmd4, NoDataBlocksStillGetTheirPatternBlocks) {
    Job j(12);
    j.Build(Format2Fs(), Format2Image(0, {}));
    j.job.PowerUp(FourSockets());
    EXPECT_TRUE(Lines(j.job).empty());
    ExpectMap(j, {{10, {1024, 1025, 1024, 1024}}, {11, {1280, 1280, 1280, 1280}}, {12, {2047, 2047, 2047, 2047}}});
    ASSERT_EQ(j.job.Program(), 0);
    EXPECT_TRUE(j.job.Verify().empty());
}

// The code area of DUT 2 reaches the file-system area: that socket fails, the others map.
TEST(MtkYblFmd4, CodeAreaReachingTheFileSystemFailsThatSocket) {
    Job j(15);
    Settings s = Format2Fs();
    s.fs_phys = 9;
    j.Build(s, Format2Image());
    j.job.PowerUp(Bad(kDev, {{5, 0x4}}));
    EXPECT_EQ(Lines(j.job), (std::vector<std::string>{"FS Image start after 9, on DUT2, currently 9 \n"}));
    ASSERT_EQ(j.job.host.CallsOf("MisCompare").size(), 1u);
    EXPECT_EQ(j.job.host.CallsOf("MisCompare")[0].b, 0x4u);
    ExpectMap(j, {{9, {8, 8, 9, 8}}, {10, {10, 10, 2047, 10}}, {13, {9, 9, 2047, 9}}});
    // Nothing of the file system goes to the failed socket (the others get the pattern page).
    const std::vector<std::vector<u8>> handed = Handed(j.job, 13, 0);
    EXPECT_TRUE(handed[2].empty());
    EXPECT_EQ(handed[0][64], 12);
    EXPECT_EQ(Handed(j.job, 10, 0)[2], std::vector<u8>());
    EXPECT_EQ(Handed(j.job, 10, 0)[1], PageOf(j.job.Image(), 10, 0));
}

// One region with X = 240 data blocks leaves room for 244 - 240 = 4 bad blocks.
TEST(MtkYblFmd4, TooManyBadBlocksInTheFileSystemArea) {
    Job j(251);
    Settings s = Format2Fs();
    s.fs_blocks = 256;
    std::vector<u32> table(240);
    for (u32 i = 0; i < 240; ++i) table[i] = i;
    j.Build(s, Format2Image(240, table));
    std::vector<u8> bad(kDev, 0);
    skiptest::BadRun(bad, 1024, 5, 0x8);
    skiptest::BadRun(bad, 1100, 4, 0x4);
    bad[1280] = 0x1;  // past the file-system area
    j.job.PowerUp(bad);
    EXPECT_EQ(Lines(j.job), (std::vector<std::string>{"Found too many bad blocks in FS area: 5, on DUT1, max allowed is 4 \n"}));
    ASSERT_EQ(j.job.host.CallsOf("MisCompare").size(), 1u);
    EXPECT_EQ(j.job.host.CallsOf("MisCompare")[0].b, 0x8u);
    EXPECT_EQ(j.T(249)[2], 1268u);  // DUT 2: the 241st good block from 1024, past its four
}

TEST(MtkYblFmd4, Format1WithFileSystemFailsEverySocket) {
    Settings s;
    s.feature = 1;
    s.parts = {{1, 1, 0, 0}, {2, 1, 0, 0}, {3, 1, 0, 0}, {4, 1, 0, 0}, {5, 3, 0x04, 0}};
    s.ex_block = 2 | 2u << 16;
    Job j(8);
    j.Build(s, SchemeJob::PatternImage(Geometry(8), 8));
    j.job.host.AnswerMisCompares({1, 1, 1, 1});
    j.job.PowerUp(std::vector<u8>(kDev, 0));
    EXPECT_EQ(Lines(j.job), std::vector<std::string>(4, "Format 3 does not use FMD4x \n"));
    EXPECT_EQ(j.job.host.CallsOf("MisCompare").size(), 4u);
}

// A pattern table value at or past the last region's count has no region.
TEST(MtkYblFmd4, PatternValueWithoutRegionFailsTheSocket) {
    Job j(15);
    j.Build(Format2Fs(), Format2Image(3, {0, 1, 487}));
    j.job.PowerUp(Bad(kDev, {{1300, 0x4}}));
    // DUT 2's regions hold 244 + 243 = 487 blocks: value 487 is past them.
    EXPECT_EQ(Lines(j.job), (std::vector<std::string>{"Pattern table entry 2 has no region on DUT2 \n"}));
    ASSERT_EQ(j.job.host.CallsOf("MisCompare").size(), 1u);
    EXPECT_EQ(j.job.host.CallsOf("MisCompare")[0].b, 0x4u);
}

}  // namespace
}  // namespace ybltest
