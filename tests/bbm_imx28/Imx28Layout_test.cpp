// "Generic MPF NFC IMX28 BBT" (0x119): the boot area (FCB copies, DBBT blocks) and the
// partitions above it, placed per socket; which sockets get which blocks.
#include <gtest/gtest.h>

#include "Imx28Test.h"

using bbmtest::SchemeGeometry;
using bbmtest::SchemeJob;
using imxtest::LinesStarting;
using imxtest::Mismatch;
using parttest::BadArray;
using parttest::Part;
using namespace imx28test;

namespace {

SchemeGeometry Geometry(u32 imageBlocks) {
    SchemeGeometry g;
    g.img_blocks = imageBlocks;
    return g;
}

TEST(Imx28Layout, DefaultsPlaceFcbAndDbbtBlocksFromTheImageAndSkipListedBlocks) {
    const SchemeGeometry g = Geometry(12);
    SchemeJob job(g);
    SetParts(job.host, kParts);
    job.SetImage(Image(g, 12));
    BadBlockMgr& s = job.Build(kImx28);
    EXPECT_EQ(s.NumBlocksProgGet(), 2048u);
    // DUT 1: a DBBT block; DUT 2: a block of partition 1 (in place); DUT 3: an FCB block.
    const std::vector<std::vector<u32>> bad = {{}, {5}, {9}, {2}};
    job.PowerUp(BadArray(g.dev_blocks, bad));
    EXPECT_EQ(job.Program(), 0);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        for (u32 b = 0; b < 12; ++b) {
            const bool listed = !bad[k].empty() && bad[k][0] == b;
            EXPECT_EQ(job.Translate(b)[k], b) << b;
            if (listed) {
                EXPECT_FALSE(job.Device(k).Written(b, 0)) << b;
                EXPECT_FALSE(job.Device(k).Written(b, 63)) << b;
                continue;
            }
            // Without DBBT creation the DBBT blocks are the image's too.
            for (u32 p : {0u, 4u, 63u}) EXPECT_EQ(Mismatch(job.Device(k).Page(b, p), job.ImagePage(b, p)), "") << b << " " << p;
        }
    }
    EXPECT_TRUE(job.Verify().empty());
    EXPECT_TRUE(job.host.MisCompares().empty());
    const std::vector<std::string> ignored = LinesStarting(job.host, "PageDataGet-Device bad block");
    ASSERT_FALSE(ignored.empty());
    EXPECT_EQ(ignored[0], "PageDataGet-Device bad block igored DUT 1 block: 2");
    EXPECT_EQ(ignored[1], "PageDataGet-Device bad block igored DUT 3 block: 5");
    const std::vector<std::string> build = LinesStarting(job.host, "BBMgr_IMX28_BBT built on ");
    ASSERT_EQ(build.size(), 1u);
    EXPECT_NE(build[0].find(" - FW Blk:8 FCB:4 DBBT:4 0 0 4096 dbg:1"), std::string::npos) << build[0];
    // Block 0 page 0's FCB checked: its checksum bytes 0x0C..0x0F as read.
    const std::vector<u8> fcb = FcbPage();
    char sum[16];
    std::snprintf(sum, sizeof sum, "%X%X%X%X", fcb[12], fcb[13], fcb[14], fcb[15]);
    EXPECT_EQ(LinesStarting(job.host, "FCB  Blk:0 P:0 S:c ChkSum32: ")[0],
              std::string("FCB  Blk:0 P:0 S:c ChkSum32: ") + sum + " recalculated & matched image.");
    EXPECT_EQ(LinesStarting(job.host, "FCB  Blk:0 P:0 S:c ECC-SED")[0], "FCB  Blk:0 P:0 S:c ECC-SED: recalculated & Verified with image.");
}

// Partitions 1 and 2 of the settings (0 and 1 counted from 0) fail a socket only when every
// block is bad; the others when more are bad than size - length.
TEST(Imx28Layout, PartitionShortageRules) {
    struct Case {
        bool create;
        std::vector<u32> bad;
        std::vector<std::string> lines;
    };
    const std::vector<Part> parts = {{8, 9, 1}, {10, 11, 1}, {12, 15, 2}};
    const Case cases[] = {
        {false, {8}, {}},
        {false, {8, 9}, {"Not enough good blocks in partition 0 on DUT4 \n"}},
        {false, {10}, {}},
        {false, {10, 11}, {"Not enough good blocks in partition 1 on DUT4 \n"}},
        {false, {12, 13}, {}},
        {false, {12, 13, 14}, {"Not enough blocks in partition 2 on DUT4 \n"}},
        {true, {10, 11}, {"Not enough good blocks in partition 1 on DUT4 \n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bad));
        const SchemeGeometry g = Geometry(16);
        SchemeJob job(g);
        SetParts(job.host, parts);
        job.host.SetValue("iMX DBBT Create?", c.create ? 1 : 0);
        job.SetImage(Image(g, 16));
        job.Build(kImx28);
        job.PowerUp(BadArray(g.dev_blocks, {c.bad}));
        EXPECT_EQ(LinesStarting(job.host, "Not enough"), c.lines);
        EXPECT_EQ(imxtest::MisCompares(job.host),
                  c.lines.empty() ? std::vector<std::string>{} : std::vector<std::string>{"6 1 0 1"});
    }
}

// A bad block of a skipping partition moves the following logical blocks up by one on that
// socket only; blocks carried past the partition's end get no data there, so no block is
// written twice and verify passes.
TEST(Imx28Layout, SkipPartitionsShiftAndNeverWritePastTheirEnd) {
    const std::vector<Part> parts = {{8, 9, 1}, {10, 11, 1}, {12, 15, 2}};
    const SchemeGeometry g = Geometry(16);
    SchemeJob job(g);
    SetParts(job.host, parts);
    job.SetImage(Image(g, 16));
    job.Build(kImx28);
    const std::vector<std::vector<u32>> bad = {{}, {12}, {10}, {13}};
    job.PowerUp(BadArray(g.dev_blocks, bad));
    EXPECT_EQ(job.Translate(12), (std::vector<u32>{12, 13, 12, 12}));
    EXPECT_EQ(job.Translate(13), (std::vector<u32>{13, 14, 13, 14}));
    EXPECT_EQ(job.Translate(15), (std::vector<u32>{15, 16, 15, 16}));
    // Partition 2 without DBBT creation skips: logical 11 lands on partition 3's block 12.
    EXPECT_EQ(job.Translate(11), (std::vector<u32>{11, 11, 12, 11}));
    EXPECT_EQ(job.Program(), 0);
    EXPECT_EQ(Mismatch(job.Device(1).Page(13, 2), job.ImagePage(12, 2)), "");
    EXPECT_EQ(Mismatch(job.Device(1).Page(15, 2), job.ImagePage(14, 2)), "");
    EXPECT_FALSE(job.Device(1).Written(16, 0));
    EXPECT_FALSE(job.Device(1).Written(12, 0));
    EXPECT_EQ(Mismatch(job.Device(2).Page(11, 2), job.ImagePage(10, 2)), "");
    EXPECT_EQ(Mismatch(job.Device(2).Page(12, 2), job.ImagePage(12, 2)), "");
    EXPECT_EQ(job.Device(2).ProgramCount(12, 2), 1);
    EXPECT_FALSE(job.Device(2).Written(10, 0));
    EXPECT_FALSE(job.Device(3).Written(13, 0));
    EXPECT_FALSE(job.Device(3).Written(16, 0));
    EXPECT_TRUE(job.Verify().empty());
    EXPECT_TRUE(job.host.MisCompares().empty());
}

// Listed bad blocks kept in place above the boot area, and those outside every partition,
// get no data either: the device's marks stay.
TEST(Imx28Layout, ListedBlocksInPlaceGetNoDataAnywhere) {
    const std::vector<Part> parts = {{8, 9, 1}, {12, 13, 1}};
    const SchemeGeometry g = Geometry(16);
    SchemeJob job(g);
    SetParts(job.host, parts);
    job.host.SetValue("iMX DBBT Create?", 1);
    job.SetImage(Image(g, 16));
    job.Build(kImx28);
    // 9: partition 1; 13: partition 2 (in place with creation); 11 and 15: outside both.
    job.PowerUp(BadArray(g.dev_blocks, {{9, 11, 13, 15}}));
    EXPECT_EQ(job.Program(), 0);
    for (u32 b : {9u, 11u, 13u, 15u}) {
        EXPECT_EQ(job.Translate(b)[0], b);
        EXPECT_FALSE(job.Device(0).Written(b, 0)) << b;
        EXPECT_EQ(Mismatch(job.Device(1).Page(b, 1), job.ImagePage(b, 1)), "") << b;
    }
    for (u32 b : {8u, 10u, 12u, 14u}) EXPECT_EQ(Mismatch(job.Device(0).Page(b, 1), job.ImagePage(b, 1)), "") << b;
    EXPECT_TRUE(job.Verify().empty());
}

// The last skipping partition carries its last logical blocks past the device on a socket
// with bad blocks in it: those get no data there (the device has no block for them).
TEST(Imx28Layout, BlocksCarriedPastTheDeviceGetNoData) {
    SchemeGeometry g;  // the image covers the device: only the pages asked for are read
    SchemeJob job(g);
    SetParts(job.host, kParts);
    job.Build(kImx28);
    job.PowerUp(BadArray(g.dev_blocks, {{}, {2040}, {2046, 2047}}));
    EXPECT_EQ(job.Translate(2047), (std::vector<u32>{2047, 2048, 2049, 2047}));
    EXPECT_EQ(job.Translate(2039), (std::vector<u32>{2039, 2039, 2039, 2039}));
    std::vector<u8> block(g.BlockBytes(), 0x5A);
    ImagePageInfo w{};
    w.beg_data_p = block.data();
    w.end_data_p = block.data() + block.size() - 1;
    w.beg_data_offset = 2047u * g.BlockBytes();
    w.first_blk = 2047;
    w.num_blks = 1;
    w.image_pos = ~0ull;
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
    u8* data[4] = {nullptr, nullptr, nullptr, nullptr};
    job.Scheme().PageDataGet(2047, 3, mode, data, w);
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_SET);
    const u8* page = block.data() + 3 * g.PageBytes();
    EXPECT_EQ(data[0], page);
    EXPECT_EQ(data[1], nullptr);
    EXPECT_EQ(data[2], nullptr);
    // DUT 3's device block 2047 lies in place of its own logical block: it keeps its data.
    EXPECT_EQ(data[3], page);
}

// Above debug level 1: each active socket's partition table, its mapped bad blocks and the
// bad blocks kept in place.
TEST(Imx28Layout, DebugLevelTwoListsPartitionsAndMappedBlocks) {
    const SchemeGeometry g = Geometry(16);
    SchemeJob job(g);
    job.SetActiveDuts(0x3);
    SetParts(job.host, {{8, 9, 1}, {10, 11, 1}, {12, 15, 2}});
    job.host.SetValue("Debug Messages in Eventlog", 2);
    job.SetImage(Image(g, 16));
    job.Build(kImx28);
    job.PowerUp(BadArray(g.dev_blocks, {{9, 12}}));
    std::vector<std::string> lines;
    for (const std::string& l : job.host.EventLog())
        if (l.rfind("Skt P", 0) == 0 || l.rfind("  ", 0) == 0 || l.rfind("SKT:", 0) == 0 || l.rfind("BB found", 0) == 0)
            lines.push_back(l);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "BB found & ignored for Skt: 4 P: 0 i:0 LogB:    9 Map2:    9 EndP:    9",
                         "Skt P StartB EndB Size BB",
                         "  3 0    8    9    1    0",
                         "  3 1   10   11    1    0",
                         "  3 2   12   15    2    0",
                         "Skt P StartB EndB Size BB",
                         "  4 0    8    9    1    1",
                         "  4 1   10   11    1    0",
                         "  4 2   12   15    2    1",
                         "SKT:4, Blocks mapped 9 --> Not used",
                         "SKT:4, Blocks mapped 12 --> 13",
                     }));
}

TEST(Imx28Layout, PartitionTableErrorsComeWithTheirLines) {
    struct Case {
        Part part2;
        const char* line;  // null: none
        const char* text;
    };
    const Case cases[] = {
        {{100, 2049, 10}, "Partition Table Error: Partition End Address exceeds device size 2  2048 2049 ",
         "Partition End Address exceeds device size."},
        {{100, 50, 10}, "Partition Table Error: Partition Start address exceeds end address 2  100 50 10",
         "Partition Start address exceeds end address."},
        {{100, 109, 11}, "Partition Table Error: Partition length exceeds partition size 2  100 109 11",
         "Partition length exceeds partition size."},
        {{9, 109, 10}, nullptr, "Partition overlap."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const SchemeGeometry g = Geometry(12);
        SchemeJob job(g);
        SetParts(job.host, {{8, 9, 1}, c.part2});
        const sim::HostError e = testsupport::ExpectHostError([&] { job.Build(kImx28); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.text, c.text);
        const std::vector<std::string> lines = LinesStarting(job.host, "Partition Table Error");
        EXPECT_EQ(lines, c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{});
    }
}

TEST(Imx28Layout, MissingPartitionSettingStops) {
    SchemeJob job(Geometry(12));
    SetParts(job.host, kParts);
    job.host.EraseValue("QMP Partition 7 Length");
    const sim::HostError e = testsupport::ExpectHostError([&] { job.Build(kImx28); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, "Missing parameter: QMP Partition 7 Length");
}

TEST(Imx28Layout, FcbParityErrorInTheImageStopsTheProgram) {
    const SchemeGeometry g = Geometry(12);
    SchemeJob job(g);
    SetParts(job.host, kParts);
    std::vector<u8> img = Image(g, 12);
    std::vector<u8> fcb = FcbPage();
    const u8 good = fcb[0x20C + 4];
    fcb[0x20C + 4] ^= 0x01;  // the parity of FCB byte 0x10
    PutPage(img, 0, 0, fcb);
    job.SetImage(img);
    job.Build(kImx28);
    job.PowerUp(BadArray(g.dev_blocks, {}));
    const sim::HostError e = testsupport::ExpectHostError([&] { job.Program(); });
    EXPECT_EQ(e.code, 552u);
    EXPECT_EQ(e.text, "FCB ECC error in Image!");
    char line[80];
    std::snprintf(line, sizeof line, "FCB  Blk:0 P:0 S:10 ECC: %X <-> %X does not match image!", good, good ^ 1);
    EXPECT_EQ(LinesStarting(job.host, "FCB  Blk:0 P:0 S:10 ECC"), std::vector<std::string>{line});
}

TEST(Imx28Layout, FcbParityOfABytesBits) {
    // Literal values of the boot ROM's parity, against the helper the images are built with.
    const std::pair<u8, u8> cases[] = {{0x00, 0x00}, {0xFF, 0x06}, {0x01, 0x1C}, {0x80, 0x0E}, {0x40, 0x15}};
    for (auto [d, p] : cases) EXPECT_EQ(FcbParity(d), p) << static_cast<int>(d);
}

TEST(Imx28Layout, ReportsTheSpecialMarksAndTheTableStyle) {
    SchemeGeometry g = Geometry(12);
    SchemeJob job(g);
    SetParts(job.host, kParts);
    BadBlockMgr& s = job.Build(kImx28);
    ASSERT_TRUE(s.HasSpecialBBmark());
    const std::vector<std::pair<u32, u16>> marks = parttest::MarkEntries(s.GetSpecialBBmark(), 64);
    EXPECT_EQ(marks, (std::vector<std::pair<u32, u16>>{{0, 3}, {63, 15}}));
    EXPECT_EQ(s.BB_QueryStyle(), BadBlockMgr::BBMARK_TABLE);
    EXPECT_EQ(s.BB_TableGetNumPages(), 25);
    EXPECT_EQ(s.BBMDisturbBlankCheck(), 1);
    job.Destroy();
    EXPECT_EQ(LinesStarting(job.host, "IMX28 dtor"), std::vector<std::string>{"IMX28 dtor 40"});
    EXPECT_EQ(job.host.LiveAllocations(), 0u);
}

}  // namespace
