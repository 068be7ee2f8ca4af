// The YBL scheme under FMD 0x500, format 1: code partitions from the image's block table,
// file-system regions from their records, replacements and mapping table pages per socket.
#include "tests/bbm_mtkybl/Fmd5Image.h"

namespace ybltest {
namespace {

// DUT 1: 1, 100, 102 (a bad data block and a bad replacement); DUT 2: 21, 27 (table entries
// passed over), 107, 205 (map-block candidates); DUT 3: 2 and 200.
std::vector<u8> FourSockets() {
    return Bad(kDev, {{1, 0x2}, {100, 0x2}, {102, 0x2}, {21, 0x4}, {27, 0x4}, {107, 0x4}, {205, 0x4}, {2, 0x8}, {200, 0x8}});
}

TEST(MtkYblFmd5, MapsOfFourSockets) {
    Job j(14);
    j.Build(Format1(), Format1Image());
    // Head blocks are never programmed; map blocks are.
    EXPECT_FALSE(j.job.host.Selected(1, 7));
    EXPECT_FALSE(j.job.host.Selected(1, 11));
    EXPECT_TRUE(j.job.host.Selected(1, 8));
    EXPECT_TRUE(j.job.host.Selected(1, 12));
    j.job.PowerUp(FourSockets());
    EXPECT_TRUE(Lines(j.job).empty());
    const std::vector<std::pair<u32, std::vector<u32>>> rows = {
        {0, {2047, 2047, 2047, 2047}},
        {1, {0, 0, 0, 0}},
        {2, {1, 2, 1, 1}},
        {3, {2, 20, 2, 20}},    // table entry after partition 0's last block (DUT 3: 2 bad)
        {4, {20, 21, 20, 21}},
        {5, {26, 27, 26, 27}},  // five entries left out
        {6, {27, 28, 28, 28}},  // DUT 2: 27 bad
        {7, {2047, 2047, 2047, 2047}},
        {8, {107, 107, 106, 107}},
        {9, {100, 104, 100, 100}},  // DUT 1: 100 and its replacement 102 bad
        {10, {101, 101, 101, 101}},
        {11, {2047, 2047, 2047, 2047}},
        {12, {205, 205, 204, 205}},
        {13, {200, 200, 200, 201}},
    };
    for (const auto& [logical, phys] : rows) EXPECT_EQ(j.T(logical), phys) << "logical " << logical;
}

TEST(MtkYblFmd5, PagesOfFourSocketsAreByteExact) {
    Job j(14);
    j.Build(Format1(), Format1Image());
    j.job.PowerUp(FourSockets());
    ASSERT_EQ(j.job.Program(), 0);
    EXPECT_TRUE(j.job.Verify().empty());
    const std::vector<u8>& image = j.job.Image();
    // Table indices of logical 3, 5 and 6.
    const u32 index[4][3] = {{2, 9, 10}, {3, 10, 11}, {2, 9, 11}, {3, 10, 11}};
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        auto device = [&](u32 logical, u32 page) { return j.job.Device(s).Page(j.T(logical)[static_cast<size_t>(s)], page); };

        // The ex-header at byte 1024 of logical 3: LE32 at 32 and 108 = the index of S_1.
        std::vector<u8> ex = PageOf(image, 3, 0);
        ex.erase(ex.begin(), ex.begin() + 1024);
        ex.resize(128);
        Put32(ex, 32, index[s][0]);
        Put32(ex, 108, index[s][0]);
        std::vector<u8> want = PageOf(image, 3, 0);
        std::memcpy(want.data() + 1024, ex.data(), 128);
        EXPECT_EQ(Mismatch(device(3, 0), CodePage(want)), "") << "ex-header page";
        EXPECT_EQ(device(3, 1), PageOf(image, 3, 1));

        // The space page holds table indices: partition 3's first and last block.
        want = PageOf(image, 4, 1);
        EXPECT_EQ(Hex(device(4, 1).data() + 4, 16),
                  Hex(std::vector<u8>{1, 0, 0, 0, static_cast<u8>(index[s][1]), 0, 0, 0, static_cast<u8>(index[s][2]), 0, 0, 0,
                                      static_cast<u8>(index[s][2]), 0, 0, 0}));

        // The boot page holds physical blocks, and the ex-header's XOR at 64g + 24.
        u32 v = 0;
        for (u32 w = 0; w < 32; ++w) v ^= ex[4 * w] | ex[4 * w + 1] << 8 | ex[4 * w + 2] << 16 | static_cast<u32>(ex[4 * w + 3]) << 24;
        want = PageOf(image, 1, 0);
        for (u32 g = 0; g < 8; ++g) {
            want[64 * g + 50] = static_cast<u8>(j.T(2)[static_cast<size_t>(s)]);
            std::memset(want.data() + 64 * g + 51, 0, 11);
            for (int i = 0; i < 4; ++i) want[64 * g + 24 + i] ^= static_cast<u8>(v >> (8 * i));
        }
        EXPECT_EQ(Mismatch(device(1, 0), CodePage(want)), "") << "boot page";
    }
    // Mapping table pages: DUT 1's two records of region 0 (rows 1 then 2; slot of group 0
    // at 496 = row + 1), DUT 3's one record of region 1 (row 1 at 0, slot 2 at 48).
    std::vector<u8> want = PageOf(image, 8, 0);
    Put(want, 0, "02 00");
    Put(want, 496, "03 00");
    EXPECT_EQ(Mismatch(j.job.Device(1).Page(107, 0), FsPage(want, 0, 0x500)), "");
    want = PageOf(image, 12, 0);
    Put(want, 0, "01 00");
    Put(want, 48, "02 00");
    EXPECT_EQ(Mismatch(j.job.Device(3).Page(205, 0), FsPage(want, 0, 0x500)), "");
    EXPECT_EQ(Mismatch(j.job.Device(0).Page(107, 0), FsPage(PageOf(image, 8, 0), 0, 0x500)), "");
    EXPECT_EQ(j.job.Device(1).Page(107, 1), PageOf(image, 8, 1));  // past the 512-byte table
    const std::string console = skiptest::Console();
    EXPECT_NE(console.find("skt = 1, page_num = 0, remap_data_idx = 0, page_data_p = 0x20\n"), std::string::npos);
    EXPECT_NE(console.find("skt = 1, page_num = 0, remap_data_idx = 496, page_data_p = 0x30\n"), std::string::npos);
}

TEST(MtkYblFmd5, MapBlockSearchMeetingTheReserveFailsTheSocket) {
    Job j(14);
    j.Build(Format1(), Format1Image());
    j.job.PowerUp(Bad(kDev, {{202, 0x1}, {203, 0x1}, {204, 0x1}, {205, 0x1}}));
    EXPECT_EQ(Lines(j.job), (std::vector<std::string>{"Found too many bad blocks on DUT4, Can not allocate FS remap block \n"}));
    ASSERT_EQ(j.job.host.CallsOf("MisCompare").size(), 1u);
    EXPECT_EQ(j.job.host.CallsOf("MisCompare")[0].b, 0x1u);
    EXPECT_EQ(j.T(12), (std::vector<u32>{2047, 205, 205, 205}));
}

TEST(MtkYblFmd5, ReserveSearchReachingTheTableEndFailsTheSocket) {
    Job j(14);
    j.Build(Format1(), Format1Image());
    j.job.PowerUp(Bad(kDev, {{101, 0x4}, {103, 0x4}, {105, 0x4}}));
    EXPECT_EQ(Lines(j.job), (std::vector<std::string>{"Found too many bad blocks on DUT2, Can not allocate FS reserve block \n"}));
    ASSERT_EQ(j.job.host.CallsOf("MisCompare").size(), 1u);
    EXPECT_EQ(j.job.host.CallsOf("MisCompare")[0].b, 0x4u);
}

// With at most one bad block, region 1 listing DUT 0's bad block 100 as well needs a
// second record.
TEST(MtkYblFmd5, MoreRecordsThanBadBlocksFailTheSocket) {
    SchemeGeometry g = Geometry(14);
    g.blk_bad_max = 1;
    SchemeJob job(g);
    job.host.SelectRange(1, 14, kDev - 14, false);
    Format1().Apply(job.host);
    RegionImage r1 = kRegion1;
    r1.entries[0] = 100 << 8;
    job.SetImage(Format1Image(r1));
    job.Build(kYbl);
    job.host.AnswerMisCompares({1, 1, 1, 1});
    job.PowerUp(Bad(kDev, {{100, 0x1}}));
    // The other sockets put both regions' block 100 on one block: the map check fails them.
    EXPECT_EQ(Lines(job), (std::vector<std::string>{"Found too many bad blocks on DUT4, Can not record FS remap block \n",
                                                    "Block map overlap: logical 9 and 13 on DUT3 \n",
                                                    "Block map overlap: logical 9 and 13 on DUT2 \n",
                                                    "Block map overlap: logical 9 and 13 on DUT1 \n"}));
}

TEST(MtkYblFmd5, DataBlockGroupPastTheGroupsIsRefused) {
    Job j(14);
    RegionImage r1 = kRegion1;
    r1.entries[0] = 200 << 8 | 1;  // group 1 of a one-group region
    j.Build(Format1(), Format1Image(r1));
    const sim::HostError e = ExpectHostError([&] { j.job.PowerUp(Bad(kDev, {{200, 0x2}})); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, "Image Error: FS data block group out of range.");
}

// A block table without partition 0's last physical block: the search ends at the image end.
TEST(MtkYblFmd5, BlockTableSearchReachingTheImageEndIsRefused) {
    Job j(14);
    j.Build(Format1(), Format1Image());
    const sim::HostError e = ExpectHostError([&] { j.job.PowerUp(Bad(kDev, {{1, 0x1}, {2, 0x1}, {3, 0x1}})); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, "Image Error: image ends early.");
}

struct RecordCase {
    const char* name;
    u32 field;  // word index of the record
    u32 value;
};

TEST(MtkYblFmd5, RegionRecordsRefusedAtInitialize) {
    const std::vector<RecordCase> cases = {
        {"past its disk", 3, 3},         // d = 3: region 1 would end at block 14
        {"nine groups", 1, 9},
        {"data entries over the slots", 7, 16 + 2 * 1 - 1},
        {"slots straddling a page end", 7, 2048 + 8},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        Job j(14);
        std::vector<u8> image = Format1Image();
        Put32(image, static_cast<u64>(11) * kBlock + 4 * c.field, c.value);
        const sim::HostError e = ExpectHostError([&] { j.Build(Format1(), image); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.text, "Image Error: FS region record out of range.");
    }
    // A table of 2048 bytes: its slots end page 0 (2032 .. 2047).
    Job j(14);
    std::vector<u8> image = Format1Image();
    Put32(image, static_cast<u64>(11) * kBlock + 28, 2048);
    j.Build(Format1(), image);
}

// 256 regions of one map block each (no head, no data): the region index has 8 bits.
TEST(MtkYblFmd5, MoreThan255RegionsAreRefused) {
    for (u32 regions : {255u, 256u}) {
        SCOPED_TRACE(regions);
        Settings s = Format1();
        s.parts[4].size = regions;
        const u32 blocks = 7 + regions;
        Job j(blocks);
        std::vector<u8> image = SchemeJob::PatternImage(Geometry(blocks), blocks);
        for (size_t t = 0; t < kBlockTable.size(); ++t) Put32(image, kPage + 4 + 4 * t, kBlockTable[t]);
        for (u32 b = 7; b < blocks; ++b) PutRegion(image, b, {0, 1, 0, 0, 16, {0}});
        if (regions == 255) {
            j.Build(s, image);
            EXPECT_TRUE(j.job.host.Selected(1, 7 + 254));
        } else {
            const sim::HostError e = ExpectHostError([&] { j.Build(s, image); });
            EXPECT_EQ(e.text, "Image Error: FS region record out of range.");
        }
    }
}

}  // namespace
}  // namespace ybltest
