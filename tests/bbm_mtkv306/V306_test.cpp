// "MTK YBL/RV4/DN7 Style V306": the B-Image with a U-Image before it, ex-headers patched in
// each block's own page, rotated partitions under FMD 0x500, no trace lines.
#include <algorithm>
#include <map>

#include "tests/bbm_mtkybl/Fmd5Image.h"

namespace ybltest {
namespace {

const u32 kV306 = 0xb9;

BadBlockMgr& BuildV306(Job& j, const Settings& s, std::vector<u8> image) {
    s.Apply(j.job.host);
    j.job.SetImage(std::move(image));
    return j.job.Build(kV306);
}

// The boot page of logical 1: in each of its eight records the 12 bytes at 50 and the LE32 at
// 24 XORed with the ex-header at exAddr of block exBlock, its LE32 at 32 and 108 = rec.
std::vector<u8> BootPage(const std::vector<u8>& image, u32 exBlock, u32 exAddr, u32 rec, const std::string& blocks) {
    std::vector<u8> ex(image.begin() + PageAt(exBlock, 0) + exAddr, image.begin() + PageAt(exBlock, 0) + exAddr + 128);
    Put32(ex, 32, rec);
    Put32(ex, 108, rec);
    u32 v = 0;
    for (u32 w = 0; w < 32; ++w) v ^= ex[4 * w] | ex[4 * w + 1] << 8 | ex[4 * w + 2] << 16 | static_cast<u32>(ex[4 * w + 3]) << 24;
    std::vector<u8> want = PageOf(image, 1, 0);
    for (u32 g = 0; g < 8; ++g) {
        Put(want, 64 * g + 50, blocks);
        for (int i = 0; i < 4; ++i) want[64 * g + 24 + i] ^= static_cast<u8>(v >> (8 * i));
    }
    return CodePage(want);
}

// Format 1, K = 8: partition 6 the U-Image, 7 the B-Image; the ex-header at 1920 of blocks 2
// and 5 (it ends at the page end).
Settings UAndB() {
    Settings s;
    s.feature = 1;
    s.parts = {{1, 1, 0, 0}, {2, 1, 0, 0}, {3, 1, 0, 0}, {4, 1, 0, 0},
               {5, 1, 0, 0}, {6, 1, 0, 0}, {7, 1, 0x10, 0}, {8, 1, 0x80, 0}};
    s.ex_block = 2 | 5u << 16;
    s.ex_addr = 1920;
    return s;
}

TEST(MtkYblV306, UImageBeforeTheBImagePagesOfFourSockets) {
    Job j(9);
    sim::DebugConsole::Get().Clear();
    BuildV306(j, UAndB(), SchemeJob::PatternImage(Geometry(9), 9));
    j.job.PowerUp(Bad(kDev, {{9, 0x2}}));
    EXPECT_TRUE(Lines(j.job).empty());
    ASSERT_EQ(j.job.Program(), 0);
    EXPECT_TRUE(j.job.Verify().empty());
    const std::vector<u8>& image = j.job.Image();
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        const bool d1 = s == 1;  // DUT 1: bad block 9 moves partitions 4 to 7 up one
        auto device = [&](u32 logical, u32 page) { return j.job.Device(s).Page(j.T(logical)[static_cast<size_t>(s)], page); };
        // Space page: count 3, partition 6's entry zero, partitions 6 and 7 in the 16 bytes.
        const std::vector<u8> space = SpacePage(
            PageOf(image, 3, 1), 3,
            d1 ? "08 00 00 00 08 00 00 00 08 00 00 00 0A 00 00 00 0A 00 00 00 0A 00 00 00 0B 00 00 00 0B 00 00 00 0B 00 00 00"
               : "08 00 00 00 08 00 00 00 08 00 00 00 09 00 00 00 09 00 00 00 09 00 00 00 0A 00 00 00 0A 00 00 00 0A 00 00 00",
            d1 ? "0C 00 00 00 0C 00 00 00 0D 00 00 00 0D 00 00 00" : "0B 00 00 00 0B 00 00 00 0C 00 00 00 0C 00 00 00");
        EXPECT_EQ(Mismatch(device(3, 1), CodePage(space)), "") << "space page";
        // Partition table page: count 4, partition 6's record (k = 4) the image's.
        std::vector<u8> want = PageOf(image, 3, 2);
        const u32 recs[10] = {0, 8, d1 ? 10u : 9u, d1 ? 11u : 10u, 0, 0, 0, 0, 0, 0};
        for (u32 k = 0; k < 10; ++k)
            if (k != 4) Put32(want, 16 * k + 8, recs[k]);
        Put32(want, 160, 4);
        EXPECT_EQ(Mismatch(device(3, 2), CodePage(want)), "") << "partition table page";
        // Ex-header blocks 2 and 5: each its own bytes at 1920 with rec(2) = 1 at +32 and +108;
        // page 1 (no ex-header byte) is the image's.
        for (u32 blk : {2u, 5u}) {
            want = PageOf(image, blk, 0);
            Put32(want, 1920 + 32, 1);
            Put32(want, 1920 + 108, 1);
            EXPECT_EQ(Mismatch(device(blk, 0), CodePage(want)), "") << "ex-header page of " << blk;
            EXPECT_EQ(device(blk, 1), PageOf(image, blk, 1)) << blk;
        }
        // Boot page: the XOR of block 2's patched ex-header.
        EXPECT_EQ(Mismatch(device(1, 0), BootPage(image, 2, 1920, 1, "00 00 00 00 00 00 00 00 00 00 00 00")), "") << "boot page";
    }
    // No trace line (the registry's listing names the file "..\\BBMgr_MTK_YBL").
    for (const char* line : {"BBMgr_MTK_YBL: ", "m_Feature", "unused "})
        EXPECT_EQ(skiptest::Console().find(line), std::string::npos) << line;
}

struct ImageCheck {
    const char* name;
    std::vector<Part> parts;
    const char* error;  // null: accepted
};

TEST(MtkYblV306, UImageAndBImageChecks) {
    const std::vector<ImageCheck> cases = {
        {"U-Image last, no B-Image", {{1, 1, 0, 0}, {2, 1, 0, 0}, {3, 1, 0, 0}, {4, 1, 0x10, 0}}, nullptr},
        {"U-Image before the last, no B-Image", {{1, 1, 0, 0}, {2, 1, 0, 0}, {3, 1, 0x10, 0}, {4, 1, 0, 0}},
         "U-Image is not the last code image"},
        {"B-Image before the last", {{1, 1, 0, 0}, {2, 1, 0x80, 0}, {3, 1, 0, 0}, {4, 1, 0x80, 0}},
         "B-Image is not the last code image"},
        // Partitions 0 to 2 are not listed: the counts would go below zero or drop one.
        {"U-Image on 2 before a B-Image", {{1, 1, 0, 0}, {2, 1, 0, 0}, {3, 1, 0x10, 0}, {4, 1, 0x80, 0}},
         "Image Error: a U-Image must stand on partition 3 or above."},
        {"U-Image on 1 before a B-Image",
         {{1, 1, 0, 0}, {2, 1, 0x10, 0}, {3, 1, 0, 0}, {4, 1, 0, 0}, {5, 1, 0, 0}, {6, 1, 0x80, 0}},
         "Image Error: a U-Image must stand on partition 3 or above."},
    };
    for (const ImageCheck& c : cases) {
        SCOPED_TRACE(c.name);
        Job j(9);
        Settings s = UAndB();
        s.parts = c.parts;
        if (c.error == nullptr) {
            BuildV306(j, s, SchemeJob::PatternImage(Geometry(9), 9));
            j.job.PowerUp(std::vector<u8>(kDev, 0));
            // No U-Image index: the 16 bytes stay FF.
            EXPECT_EQ(Hex(Handed(j.job, 3, 1)[0].data() + 128, 16), "FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF");
            continue;
        }
        const sim::HostError e = ExpectHostError([&] { BuildV306(j, s, SchemeJob::PatternImage(Geometry(9), 9)); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.text, c.error);
        EXPECT_EQ(e.file, "BBMgr_MTK_YBL_V306");
    }
}

// The lowest U-Image place: on 3 before a B-Image on 4, the space page counts 4 - 3 - 1 = 0
// and the partition table page 4 - 2 - 1 = 1.
TEST(MtkYblV306, UImageOnPartition3BeforeABImage) {
    Settings s = UAndB();
    s.parts = {{1, 1, 0, 0}, {2, 1, 0, 0}, {3, 1, 0, 0}, {4, 1, 0x10, 0}, {5, 1, 0x80, 0}};
    Job j(9);
    BuildV306(j, s, SchemeJob::PatternImage(Geometry(9), 9));
    j.job.PowerUp(std::vector<u8>(kDev, 0));
    EXPECT_EQ(Hex(Handed(j.job, 3, 1)[0].data() + 4, 4), "00 00 00 00");
    EXPECT_EQ(Hex(Handed(j.job, 3, 2)[0].data() + 160, 4), "01 00 00 00");
}

// FMD 0x500, format 2: partition 1's "Max Blks" 9 starts partition 2 (rotated, Size 3) at
// table index 10; partition 3 right after it leaves five entries out. Entry t = block 100 + t.
TEST(MtkYblV306, RotatedPartitionUnderFmd5) {
    Settings s;
    s.fmd = 0x500;
    s.feature = 2;
    s.map_offset = 2048;
    s.parts = {{1, 1, 0, 0}, {2, 1, 0, 9}, {3, 3, 0x40, 0}, {6, 1, 0, 0}};
    std::vector<u8> image = SchemeJob::PatternImage(Geometry(7), 7);
    for (u32 t = 0; t < 40; ++t) Put32(image, kPage + 4 + 4 * t, t == 0 ? 0 : 100 + t);
    Job j(7);
    BuildV306(j, s, image);
    j.job.PowerUp(Bad(kDev, {{111, 0x4}}));
    const std::vector<std::pair<u32, std::vector<u32>>> rows = {
        {2, {101, 101, 101, 101}}, {3, {111, 111, 112, 111}}, {4, {112, 112, 113, 112}},
        {5, {110, 110, 110, 110}}, {6, {118, 118, 119, 118}}};
    for (const auto& [logical, phys] : rows) EXPECT_EQ(j.T(logical), phys) << logical;
    // The space page records the rotated table indices: partition 2 from 11 (12) to 10.
    EXPECT_EQ(Hex(Handed(j.job, 2, 1)[0].data() + 4, 28),
              "02 00 00 00 0B 00 00 00 0A 00 00 00 0A 00 00 00 12 00 00 00 12 00 00 00 12 00 00 00");
    EXPECT_EQ(Hex(Handed(j.job, 2, 1)[2].data() + 4, 28),
              "02 00 00 00 0C 00 00 00 0A 00 00 00 0A 00 00 00 13 00 00 00 13 00 00 00 13 00 00 00");
}

// Format 1: a rotated partition from 4 on gets block-list pages.
TEST(MtkYblV306, RotatedPartitionIsListedInFormat1) {
    Settings s = UAndB();
    s.parts = {{1, 1, 0, 0}, {2, 1, 0, 0}, {3, 1, 0, 0}, {4, 1, 0, 0}, {5, 2, 0x40, 0}};
    s.ex_block = 2 | 2u << 16;
    Job j(9);
    BuildV306(j, s, SchemeJob::PatternImage(Geometry(9), 9));
    j.job.PowerUp(std::vector<u8>(kDev, 0));
    // Logical 6 and 7 on physical 10 and 11.
    EXPECT_EQ(Hex(Handed(j.job, 5, 0)[0].data(), 8), "0A 00 00 00 0B 00 00 00");
}

// An ex-header across the end of page 0: each block's own bytes, page 1 patched through
// the shared buffer (rec(2) = 1 at header offset 32, in page 0, and 108, in page 1).
TEST(MtkYblV306, ExHeaderAcrossThePageEnd) {
    Settings s = UAndB();
    s.ex_addr = 1984;
    Job j(9);
    BuildV306(j, s, SchemeJob::PatternImage(Geometry(9), 9));
    j.job.PowerUp(Bad(kDev, {{9, 0x2}}));
    for (u32 blk : {2u, 5u}) {
        std::vector<u8> want = PageOf(j.job.Image(), blk, 0);
        Put32(want, 1984 + 32, 1);
        const std::vector<std::vector<u8>> page0 = Handed(j.job, blk, 0), page1 = Handed(j.job, blk, 1);
        std::vector<u8> want1 = PageOf(j.job.Image(), blk, 1);
        Put32(want1, 108 - 64, 1);
        for (int d = 0; d < 4; ++d) {
            EXPECT_EQ(Mismatch(page0[static_cast<size_t>(d)], CodePage(want)), "") << blk << " DUT " << d;
            EXPECT_EQ(Mismatch(page1[static_cast<size_t>(d)], CodePage(want1)), "") << blk << " DUT " << d;
        }
    }
}

// The replacement records start empty at every scan: a second scan without bad blocks
// leaves region 0's mapping table the image's.
TEST(MtkYblV306, RecordsStartEmptyAtEveryScan) {
    Job j(14);
    BuildV306(j, Format1(), Format1Image());
    j.job.PowerUp(Bad(kDev, {{100, 0x2}}));
    std::vector<u8> want = PageOf(j.job.Image(), 8, 0);
    Put(want, 0, "01 00");
    Put(want, 496, "02 00");
    EXPECT_EQ(Mismatch(Handed(j.job, 8, 0)[1], FsPage(want, 0, 0x500)), "");
    j.job.PowerUp(std::vector<u8>(kDev, 0));
    EXPECT_EQ(Mismatch(Handed(j.job, 8, 0)[1], FsPage(PageOf(j.job.Image(), 8, 0), 0, 0x500)), "");
}

// FMD 0x500, format 1 with the file system of two regions; partition 3 (blocks 5, 6) rotated,
// and in the second job also the B-Image.
// DUT 1: 2 (a table entry), 101 (a group-1 data block); DUT 2: 20, 27 (table entries), 200 (data),
// 205 (map candidate); DUT 3: 1 (boot), 28 (table entry), 100 and its replacement 102, 107.
TEST(MtkYblV306, Fmd5FileSystemPagesOfFourSockets) {
    for (const bool bimage : {false, true}) {
        SCOPED_TRACE(bimage ? "B-Image" : "rotated");
        Settings settings = Format1();
        settings.parts[3].attribute = bimage ? 0xC0 : 0x40;
        Job j(14);
        sim::DebugConsole::Get().Clear();
        BuildV306(j, settings, Format1Image());
        j.job.PowerUp(Bad(kDev, {{2, 0x2}, {101, 0x2}, {20, 0x4}, {27, 0x4}, {200, 0x4}, {205, 0x4},
                                 {1, 0x8}, {28, 0x8}, {100, 0x8}, {102, 0x8}, {107, 0x8}}));
        EXPECT_TRUE(Lines(j.job).empty());
        const std::vector<std::pair<u32, std::vector<u32>>> rows = {
            {0, {2047, 2047, 2047, 2047}},
            {1, {0, 0, 0, 0}},
            {2, {1, 1, 1, 2}},
            {3, {2, 20, 2, 20}},
            {4, {20, 21, 21, 21}},
            {5, {27, 28, 29, 29}},  // rotated: table entries 10, 11, 12, 12
            {6, {26, 27, 28, 27}},  // and 9, 10, 11, 10
            {7, {2047, 2047, 2047, 2047}},
            {8, {107, 107, 107, 106}},
            {9, {100, 100, 100, 104}},
            {10, {101, 103, 101, 101}},
            {11, {2047, 2047, 2047, 2047}},
            {12, {205, 205, 204, 205}},
            {13, {200, 200, 201, 200}},
        };
        for (const auto& [logical, phys] : rows) EXPECT_EQ(j.T(logical), phys) << "logical " << logical;
        const std::vector<u32> programmed = {1, 2, 3, 4, 5, 6, 8, 9, 10, 12, 13};
        for (u32 b = 0; b < 14; ++b)
            EXPECT_EQ(j.job.host.Selected(1, b), std::find(programmed.begin(), programmed.end(), b) != programmed.end()) << b;
        ASSERT_EQ(j.job.Program(), 0);
        EXPECT_TRUE(j.job.Verify().empty());

        struct Socket {
            u32 ex_index;            // table index of logical 3
            const char* boot;        // the 12 bytes at 50 of each boot record: logical 2's physical block
            const char* space;       // partition 3's entry: indices of logical 5, 6, 6
            u32 table_index;         // index of logical 5
            std::vector<std::pair<u32, const char*>> region0, region1;  // mapping table bytes
        };
        const Socket sockets[4] = {
            {2, "01 00 00 00 00 00 00 00 00 00 00 00", "0A 00 00 00 09 00 00 00 09 00 00 00", 10, {}, {}},
            {3, "01 00 00 00 00 00 00 00 00 00 00 00", "0B 00 00 00 0A 00 00 00 0A 00 00 00", 11, {{2, "01 00"}, {498, "02 00"}}, {}},
            {2, "01 00 00 00 00 00 00 00 00 00 00 00", "0C 00 00 00 0B 00 00 00 0B 00 00 00", 12, {}, {{0, "01 00"}, {48, "02 00"}}},
            {3, "02 00 00 00 00 00 00 00 00 00 00 00", "0C 00 00 00 0A 00 00 00 0A 00 00 00", 12, {{0, "02 00"}, {496, "03 00"}}, {}},
        };
        const std::vector<u8>& image = j.job.Image();
        for (int s = 0; s < 4; ++s) {
            SCOPED_TRACE(s);
            const Socket& k = sockets[s];
            std::map<std::pair<u32, u32>, std::vector<u8>> want;
            // Ex-header block 3: page 0 patched at 1024 + 32 and 1024 + 108, page 1 the image's.
            std::vector<u8> page = PageOf(image, 3, 0);
            Put32(page, 1024 + 32, k.ex_index);
            Put32(page, 1024 + 108, k.ex_index);
            want[{3, 0}] = CodePage(page);
            // Boot page: logical 2's physical block, the XOR of the patched ex-header.
            want[{1, 0}] = BootPage(image, 3, 1024, k.ex_index, k.boot);
            page = PageOf(image, 4, 0);
            std::memcpy(page.data(), "MTK_FOTA_SUPER_BLOCK_HEADER_V01", 31);
            want[{4, 0}] = page;
            // The B-Image leaves partition 3's entry and record: its indices go to bytes 8 to 15
            // of the 16-byte entry, and both counts drop by one.
            const std::string bEntry = bimage ? std::string(k.space, 23) : "FF FF FF FF FF FF FF FF";
            want[{4, 1}] = CodePage(SpacePage(PageOf(image, 4, 1), bimage ? 0 : 1,
                                              bimage ? "00 00 00 00 00 00 00 00 00 00 00 00" : k.space,
                                              "FF FF FF FF FF FF FF FF " + bEntry));
            page = PageOf(image, 4, 2);
            for (u32 r = 0; r < 10; ++r) Put32(page, 16 * r + 8, r == 1 && !bimage ? k.table_index : 0);
            Put32(page, 160, bimage ? 1 : 2);
            want[{4, 2}] = CodePage(page);
            // Map blocks: page 0 holds the 512- and 64-byte tables.
            for (const auto& [blk, patches] : {std::pair{8u, k.region0}, std::pair{12u, k.region1}}) {
                page = PageOf(image, blk, 0);
                for (const auto& [at, bytes] : patches) Put(page, at, bytes);
                want[{blk, 0}] = FsPage(page, 0, 0x500);
            }
            std::vector<u32> written;
            for (u32 blk : programmed) {
                const u32 phys = j.T(blk)[static_cast<size_t>(s)];
                written.push_back(phys);
                for (u32 p = 0; p < kPages; ++p) {
                    const auto w = want.find({blk, p});
                    EXPECT_EQ(Mismatch(j.job.Device(s).Page(phys, p), w == want.end() ? PageOf(image, blk, p) : w->second), "")
                        << "logical " << blk << " page " << p;
                }
            }
            std::sort(written.begin(), written.end());
            EXPECT_EQ(j.job.Device(s).WrittenBlocks(), written);
        }
        for (const char* line : {"BBMgr_MTK_YBL: ", "skt = ", "remap_idx", "m_dwBlockMap", "region_num"})
            EXPECT_EQ(skiptest::Console().find(line), std::string::npos) << line;
    }
}

// Format 2 with a B-Image last: its 8 bytes follow the (absent) U-Image's in the 16-byte entry,
// and it keeps its own partition entry.
TEST(MtkYblV306, BImageInFormat2) {
    Settings s;
    s.feature = 2;
    s.parts = {{1, 1, 0, 0}, {2, 1, 0, 0}, {3, 1, 0, 0}, {4, 2, 0x80, 0}};
    Job j(6);
    BuildV306(j, s, SchemeJob::PatternImage(Geometry(6), 6));
    j.job.PowerUp(std::vector<u8>(kDev, 0));
    const std::vector<u8> space = Handed(j.job, 2, 1)[0];
    EXPECT_EQ(Hex(space.data() + 4, 28),
              "02 00 00 00 02 00 00 00 02 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00 04 00 00 00");
    EXPECT_EQ(Hex(space.data() + 128, 16), "FF FF FF FF FF FF FF FF 03 00 00 00 04 00 00 00");
}

}  // namespace
}  // namespace ybltest
