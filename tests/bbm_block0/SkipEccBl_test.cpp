// "Skip ECC BL" (0x105): block 0 page 0 carries each socket's table of the device blocks of
// logical blocks 1 to 32, and the SmartMedia code of the page's eight 256-byte chunks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Block0Test.h"
#include "bbm/codes/SmartMediaEcc.h"
#include "bbm/partition/BBMgr_Skip_ECC_BL.h"
#include "sim/os/DebugConsole.h"

using bbmtest::SchemeGeometry;
using bbmtest::SchemeJob;
using block0test::Differences;
using block0test::HexAt;
using parttest::BadArray;
using parttest::Part;

namespace {

const u32 kEccBl = 0x105;
const u32 kMain = 2048;

BBMgr_Skip_ECC_BL& EccBl(BadBlockMgr& s) { return static_cast<BBMgr_Skip_ECC_BL&>(s); }

// 01 02 .. counting up from first, n bytes.
std::string Counting(u32 first, u32 n) {
    std::vector<u8> v;
    for (u32 i = 0; i < n; ++i) v.push_back(static_cast<u8>(first + i));
    return codetest::Hex(v);
}

std::string Repeat(const char* byte, u32 n) {
    std::string s;
    for (u32 i = 0; i < n; ++i) s += (i ? " " : "") + std::string(byte);
    return s;
}

TEST(SkipEccBl, TablesHoldTheDeviceBlocksOfLogicalBlocksOneToThirtyTwo) {
    struct Case {
        const char* what;
        u32 bad_max;
        std::vector<Part> parts;
        std::vector<std::vector<u32>> bad;
        std::vector<std::string> tables;  // bytes 0-33 per DUT
    };
    const std::string plain = Counting(1, 33) + " FF";
    std::vector<u32> many;
    for (u32 b = 10; b <= 234; ++b) many.push_back(b);
    const Case cases[] = {
        {"no bad block", 40, {{0, 99, 90}, {100, 2047, 1900}}, {}, {plain, plain, plain, plain}},
        {"block 3 bad on DUT 2", 40, {{0, 99, 90}, {100, 2047, 1900}}, {{}, {}, {3}},
         {plain, plain, Counting(1, 2) + " " + Counting(4, 31) + " FF", plain}},
        {"logical blocks past the partitions", 40, {{0, 19, 16}}, {},
         std::vector<std::string>(4, Counting(1, 19) + " " + Repeat("FF", 15))},
        {"device blocks above 255", 300, {{0, 499, 40}}, {{}, many},
         {plain, Counting(1, 9) + " " + Counting(235, 21) + " 00 01 02 FF", plain, plain}},
    };
    for (const Case& c : cases) {
        SchemeGeometry g;
        g.blk_bad_max = c.bad_max;
        SchemeJob job(g);
        parttest::SetPartitions(job.host, c.parts, 16);
        BadBlockMgr& s = job.Build(kEccBl);
        job.PowerUp(BadArray(2048, c.bad));
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(codetest::Hex(EccBl(s).m_bl_table[k], 34), c.tables[static_cast<size_t>(k)])
                << c.what << ", DUT " << k;
    }
}

// The image's page 0 with chunk 6 = 01 00 .. 00 and chunk 7 erased, for recorded codes.
std::vector<u8> Image(const SchemeGeometry& g) {
    std::vector<u8> img = SchemeJob::PatternImage(g, g.img_blocks);
    for (u32 i = 1536; i < 2048; ++i) img[i] = i < 1792 ? 0x00 : 0xFF;
    img[1536] = 0x01;
    return img;
}

TEST(SkipEccBl, RewritesBlockZeroPageZeroPerSocketWithItsCode) {
    SchemeGeometry g;
    g.img_blocks = 4;
    SchemeJob job(g);
    job.host.SetValue("Check BB Marker In DataFile", 0);  // the code sits where the mark is read
    parttest::SetPartitions(job.host, {{0, 99, 90}, {100, 2047, 10}}, 16);
    job.SetImage(Image(g));
    BadBlockMgr& s = job.Build(kEccBl);
    job.PowerUp(BadArray(2048, {{}, {3}}));
    EXPECT_EQ(job.Program(), 0);
    for (int k = 0; k < 4; ++k) {
        const std::vector<u8> got = job.Device(k).Page(0, 0);
        std::vector<u8> want = job.ImagePage(0, 0);
        for (u32 i = 0; i < 32; ++i) want[8 + i] = EccBl(s).m_bl_table[k][i];
        for (u32 i = kMain; i < want.size(); ++i) want[i] = 0xFF;  // the image's spare is not written
        for (u32 j = 0; j < 8; ++j) SmartMediaEcc21(&want[256 * j], &want[kMain + 4 * j + 1], &want[kMain + 4 * j], &want[kMain + 4 * j + 2]);
        EXPECT_EQ(Differences(got, want), std::vector<u32>{}) << k;
        EXPECT_EQ(HexAt(got, 8, 4), k == 1 ? "01 02 04 05" : "01 02 03 04");
        EXPECT_EQ(HexAt(got, kMain + 24, 8), "AA AA AB FF FF FF FF FF") << k;  // ecc2, ecc1, ecc3 of chunks 6 and 7
        EXPECT_EQ(job.Device(k).Page(0, 1), job.ImagePage(0, 1)) << k;      // spare included
    }
    EXPECT_EQ(job.Device(1).Page(4, 0), job.ImagePage(3, 0));
    EXPECT_TRUE(job.Verify().empty());
}

TEST(SkipEccBl, OffersNoSpecialMarksAndFailsShortSocketsOnItsSktLine) {
    SchemeGeometry g;
    g.img_blocks = 4;
    SchemeJob job(g);
    parttest::SetPartitions(job.host, {{0, 5, 4}}, 16);
    BadBlockMgr& s = job.Build(kEccBl);
    EXPECT_EQ(s.HasSpecialBBmark(), 0);
    EXPECT_EQ(s.GetSpecialBBmark(), nullptr);
    job.PowerUp(BadArray(2048, {{}, {}, {}, {1, 2, 3}}));
    EXPECT_EQ(parttest::SchemeLogLines(job.host), std::vector<std::string>{"Not enough blocks in partition 0 on SKT 1 \n"});
    job.Destroy();
    EXPECT_NE(sim::DebugConsole::Get().Text().find("BBMgr_Skip_ECC_BL: dtor\nBBMgr_Qualcomm: dtor\n"), std::string::npos);
    EXPECT_EQ(job.host.LiveAllocations(), 0u);
}

}  // namespace
