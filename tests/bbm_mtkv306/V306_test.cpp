// "MTK YBL/RV4/DN7 Style V306": the B-Image with a U-Image before it, ex-headers patched in
// each block's own page, rotated partitions under FMD 0x500, no trace lines.
#include "tests/bbm_mtkybl/Fmd5Image.h"

namespace ybltest {
namespace {

const u32 kV306 = 0xb9;

BadBlockMgr& BuildV306(Job& j, const Settings& s, std::vector<u8> image) {
    s.Apply(j.job.host);
    j.job.SetImage(std::move(image));
    return j.job.Build(kV306);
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
        std::vector<u8> ex(image.begin() + PageAt(2, 0) + 1920, image.begin() + PageAt(2, 0) + 2048);
        Put32(ex, 32, 1);
        Put32(ex, 108, 1);
        u32 v = 0;
        for (u32 w = 0; w < 32; ++w) v ^= ex[4 * w] | ex[4 * w + 1] << 8 | ex[4 * w + 2] << 16 | static_cast<u32>(ex[4 * w + 3]) << 24;
        want = PageOf(image, 1, 0);
        for (u32 g = 0; g < 8; ++g) {
            Put(want, 64 * g + 50, "00 00 00 00 00 00 00 00 00 00 00 00");
            for (int i = 0; i < 4; ++i) want[64 * g + 24 + i] ^= static_cast<u8>(v >> (8 * i));
        }
        EXPECT_EQ(Mismatch(device(1, 0), CodePage(want)), "") << "boot page";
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
