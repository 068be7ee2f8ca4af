// "Samsung GBBM2_UPCB" (0x1c): the LPCB location, the control blocks in the selection, large
// control pages carrying the image's page, UPCB#2 naming UPCB#1, and the image pages outside
// the window.
#include <gtest/gtest.h>

#include "sim/os/DebugConsole.h"
#include "support/SimEnv.h"
#include "support/bbm/RegistryEntries.h"
#include "tests/bbm_codes/CodeTestUtil.h"
#include "tests/bbm_gbbm2/GbbmTest.h"
#include "tests/bbm_table/TableTest.h"

namespace {

using bbmtest::SchemeGeometry;
using bbmtest::SchemeJob;
using codetest::Bytes;
using codetest::Hex;
using gbbmtest::Filled;
using gbbmtest::Le16;
using gbbmtest::Part;
using gbbmtest::Slice;
using gbbmtest::SmallSpare;
using tbt::Failures;
using tbt::LogWith;
using tbt::PageOf;
using testsupport::ExpectHostError;

const u32 kUpcb = 0x1c;

void Configure(SchemeJob& job, u32 location = 0, u32 uba = 0, u32 rbaStart = 208, u32 rbaBlocks = 48, u32 unlocked = 128) {
    job.host.SetValue("Unlocked area: Start block", unlocked);
    job.host.SetValue("RBA area: Start block", rbaStart);
    job.host.SetValue("RBA area: Number of blocks", rbaBlocks);
    job.host.SetValue("UBA area: Start block", uba);
    job.host.SetValue("OS: Start block", 0);
    job.host.SetValue("OS: Number of blocks", 0);
    job.host.SetValue("LPCB location in image file", location);
    job.host.SetOptionFlag(8, 1);
}

TEST(GbbmUpcbRegistry, ListsTheScheme) {
    bbmtest::ExpectRegistryEntries({{0x1c, "Samsung GBBM2_UPCB", "..\\BBMgr_GBBM2_UPCB"}});
}

// Locations 2 and 7 log and then take the logical block after UPCB#2, as 0 does.
TEST(GbbmUpcb, LpcbLocations) {
    struct Case {
        u32 location;
        const char* line;
        bool last_block;
    };
    const Case cases[] = {
        {0, "m_LPCB_Location=0, Next block after UPCB#2", false},
        {1, "m_LPCB_Location=1, Last block of device image", true},
        {2, "m_LPCB_Location=2, Last block of device image (DLL handle)", false},
        {7, "Error: m_LPCB_Location = 7 is larger than 2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        const SchemeGeometry g = Part(2048, 64, 8, 256, 2);
        SchemeJob job(g);
        Configure(job, c.location);
        job.SetImage(SchemeJob::PatternImage(g, 256));
        job.Build(kUpcb);
        EXPECT_EQ(parttest::SchemeLogLines(job.host),
                  (std::vector<std::string>{"m_usRBAStartNo=208, m_usRBABlkAmount=48", "m_usUBAStartNo=0",
                                            "m_UnlockedAreaStartBlk=128", c.line}));
        const std::vector<std::string> all = job.host.ValueReads();
        const auto os = std::find(all.begin(), all.end(), "OS: Number of blocks");
        ASSERT_NE(os, all.end());
        EXPECT_EQ(*(os + 1), "LPCB location in image file");
        job.PowerUp(std::vector<u8>(256, 0));
        const tbt::HandedPage h = PageOf(job, 210, 0);  // a window of this page only, 5Ah
        const std::vector<u8>& p = h.socket[0];
        const std::vector<u8> image = c.last_block ? job.ImagePage(255, 0) : h.image;
        EXPECT_EQ(Slice(p, 1024, 1024), Slice(image, 1024, 1024));
        EXPECT_EQ(Slice(p, 2080, 32), Slice(image, 2080, 32));
    }
}

TEST(GbbmUpcb, SelectsTheControlBlocksForProgramAndErase) {
    SchemeJob job(Part(512, 16, 8));
    Configure(job, 0, 4);
    job.host.SelectRange(1, 0, 256, false);
    job.host.SelectRange(0, 0, 256, false);
    job.Build(kUpcb);
    EXPECT_EQ(parttest::SelectionCalls(job.host), (std::vector<std::string>{"+204", "+208", "+205", "+209", "+206", "+210", "A"}));
    EXPECT_EQ(job.Scheme().NumBlocksProgGet(), 207u);
    EXPECT_EQ(job.Scheme().NumBlocksReadGet(), 207u);
}


void ExpectControlPages(const SchemeGeometry& g) {
    const u32 P = g.PageBytes();
    SchemeJob job(g);
    Configure(job);
    job.Build(kUpcb);
    job.PowerUp(gbbmtest::BadOfSockets(gbbmtest::kThreePcbSockets, 256));
    EXPECT_EQ(job.Program(), 0);
    EXPECT_TRUE(job.Verify().empty());
    EXPECT_TRUE(Failures(job).empty());
    const std::vector<u8> ff(P, 0xFF);
    const std::string marker = "FF FF FF FF FF FE FF FF";
    for (const gbbmtest::ThreePcbSocket& c : gbbmtest::kThreePcbSockets) {
        SCOPED_TRACE("DUT " + std::to_string(c.dut));
        const std::string unlocked_map = std::string("FE FC 01 00") + c.unlocked_entries;
        const std::string locked_map = std::string("FE FC 01 00") + c.locked_entries;
        const bbmtest::DeviceImage& dev = job.Device(c.dut);
        for (u32 i = 0; i < 3; ++i) EXPECT_EQ(job.Translate(208 + i)[c.dut], c.pcb[i]);
        const std::string uh = "55 4C 4F 43 4B 50 43 48 01 00 " + Le16(c.pcb[1]) + " 00 00 00 00 00 00 00 00";
        const std::string uh2 = "55 4C 4F 43 4B 50 43 48 01 00 " + Le16(c.pcb[0]) + " 00 00 00 00 00 00 00 00";
        const std::string lh = "4C 4F 43 4B 50 43 48 44 01 00 " + Le16(c.pcb[2]) + " 00 00 00 00 00 00 00 00";
        if (g.main_words == 512) {
            auto small = [&](const std::string& head, u32 type) {
                std::vector<u8> p = Filled(P, {{0, head}});
                const std::vector<u8> spare = SmallSpare(Slice(p, 0, 512), type);
                std::copy(spare.begin(), spare.end(), p.begin() + 512);
                return p;
            };
            for (u32 p = 0; p < 8; ++p) {
                SCOPED_TRACE(p);
                EXPECT_TRUE(dev.Page(c.pcb[0], p) == (p < 2 ? small(uh, 0) : p < 4 ? ff : small(unlocked_map, 3)));
                EXPECT_TRUE(dev.Page(c.pcb[1], p) == ff);
                EXPECT_TRUE(dev.Page(c.pcb[2], p) == (p < 2 ? small(lh, 2) : p < 4 ? job.ImagePage(210, p) : small(locked_map, 4)));
            }
            continue;
        }
        // Page 0: the image's page under the structure's two sectors and chunks.
        auto withImage = [&](u32 blk, const std::string& head) {
            std::vector<u8> p = job.ImagePage(blk, 0);
            const std::vector<u8> s = Filled(512, {{0, head}}), m = Bytes(marker);
            for (u32 j = 0; j < 2; ++j) {
                std::copy(s.begin(), s.end(), p.begin() + 512 * j);
                std::fill(p.begin() + 2048 + 16 * j, p.begin() + 2064 + 16 * j, 0xFF);
                std::copy(m.begin(), m.end(), p.begin() + 2048 + 16 * j);
            }
            return p;
        };
        // Page 1: the map twice, its first four bytes in sectors 2-3, its chunk four times; FFh beyond.
        auto map = [&](const std::string& head) {
            std::vector<u8> p = Filled(P, {{0, head}, {512, head}, {1024, "FE FC 01 00"}, {1536, "FE FC 01 00"}});
            for (u32 j = 0; j < 4; ++j) {
                const std::vector<u8> m = Bytes(marker);
                std::copy(m.begin(), m.end(), p.begin() + 2048 + 16 * j);
            }
            return p;
        };
        EXPECT_TRUE(dev.Page(c.pcb[0], 0) == withImage(208, uh));
        EXPECT_TRUE(dev.Page(c.pcb[1], 0) == withImage(209, uh2));
        EXPECT_TRUE(dev.Page(c.pcb[2], 0) == withImage(210, lh));
        EXPECT_TRUE(dev.Page(c.pcb[0], 1) == map(unlocked_map));
        EXPECT_TRUE(dev.Page(c.pcb[1], 1) == map(unlocked_map));
        EXPECT_TRUE(dev.Page(c.pcb[2], 1) == map(locked_map));
        for (u32 p = 2; p < 8; ++p)
            for (u32 i = 0; i < 3; ++i) EXPECT_TRUE(dev.Page(c.pcb[i], p) == ff) << i << " " << p;
    }
}

TEST(GbbmUpcb, ControlPagesOfFourSocketsOn512Words8Bit) { ExpectControlPages(Part(512, 16, 8)); }
TEST(GbbmUpcb, ControlPagesOfFourSocketsOn2048Words) { ExpectControlPages(Part(2048, 64, 8)); }
TEST(GbbmUpcb, ControlPagesOfFourSocketsOnThisPart) { ExpectControlPages(Part(2048, 224, 8)); }

TEST(GbbmUpcb, SixteenBitSmallPagesCarryTheSmallPageSpare) {
    SchemeJob job(Part(512, 16, 16));
    Configure(job);
    job.Build(kUpcb);
    job.PowerUp(std::vector<u8>(256, 0));
    const std::vector<u8> p = PageOf(job, 208, 0).socket[0];
    EXPECT_EQ(Hex(p.data(), 12), "55 4C 4F 43 4B 50 43 48 01 00 D1 00");
    EXPECT_EQ(Slice(p, 1024, 16), SmallSpare(Slice(p, 0, 512), 0));
    EXPECT_EQ(Hex(p.data() + 1024, 4), "80 06 00 FE");
    EXPECT_EQ(Slice(p, 1040, 16), std::vector<u8>(16, 0xFF));
}

// Pair-swapped pages: UPCB#2's patched field is swapped like the rest of the page.
TEST(GbbmUpcb, SwappedPagesSwapUpcb2sField) {
    const SchemeGeometry g = Part(1024, 32, 16, 256, 2);
    SchemeJob job(g);
    Configure(job);
    job.host.SetOptionFlag(8, 0);
    job.SetImage(SchemeJob::PatternImage(g, 256));
    job.Build(kUpcb);
    job.PowerUp(std::vector<u8>(256, 0));
    const std::vector<u8> u1 = PageOf(job, 208, 0).socket[0];
    const std::vector<u8> u2 = PageOf(job, 209, 0).socket[0];
    EXPECT_EQ(Hex(u1.data(), 12), "4C 55 43 4F 50 4B 48 43 00 01 00 D1");
    EXPECT_EQ(Hex(u2.data(), 12), "4C 55 43 4F 50 4B 48 43 00 01 00 D0");
    EXPECT_EQ(Hex(u2.data() + 512, 12), "4C 55 43 4F 50 4B 48 43 00 01 00 D0");
}

// Location 1 on 2048 blocks: the LPCB's image page is block 2047's, and so is a read-back's place.
TEST(GbbmUpcb, LastBlockOfADeviceImage) {
    const SchemeGeometry g = Part(2048, 64, 8, 2048, 2);
    SchemeJob job(g);
    Configure(job, 1, 0, 1948, 100, 512);
    job.SetImage(SchemeJob::PatternImage(g, 2048));
    job.Build(kUpcb);
    job.PowerUp(std::vector<u8>(2048, 0));
    const std::vector<u8> p = PageOf(job, 1950, 0).socket[1];
    EXPECT_EQ(Hex(p.data(), 8), "4C 4F 43 4B 50 43 48 44");
    EXPECT_EQ(Slice(p, 1024, 1024), Slice(job.ImagePage(2047, 0), 1024, 1024));
    EXPECT_EQ(Slice(p, 2080, 32), Slice(job.ImagePage(2047, 0), 2080, 32));

    std::vector<u8> image = job.Image();
    ImagePageInfo whole{};
    whole.beg_data_p = image.data();
    whole.end_data_p = image.data() + image.size() - 1;
    for (u32 page : {0u, 1u}) {
        u8* dst = nullptr;
        job.Scheme().PageDataGetRead(1950, page, dst, whole);
        EXPECT_EQ(dst, image.data() + (2047u * 2 + page) * 2112) << page;
        job.Scheme().PageDataGetRead(1949, page, dst, whole);
        EXPECT_EQ(dst, image.data() + (1949u * 2 + page) * 2112) << page;
    }
    // A window of blocks 0-3 does not hold block 2047: that page is not read.
    ImagePageInfo low = whole;
    low.end_data_p = image.data() + 4 * 2 * 2112 - 1;
    u8* dst = image.data();
    job.Scheme().PageDataGetRead(1950, 0, dst, low);
    EXPECT_EQ(dst, nullptr);
}

// Pages outside the window come from the host into the scheme's own page; past the image, or
// when the host delivers nothing, they raise 40.
TEST(GbbmUpcb, ImagePagesOutsideTheWindow) {
    {
        const SchemeGeometry g = Part(2048, 64, 8, 256, 2);
        SchemeJob job(g);
        Configure(job, 1);
        job.SetImage(SchemeJob::PatternImage(g, 256));
        job.Build(kUpcb);
        job.PowerUp(std::vector<u8>(256, 0));
        job.host.ClearCalls();
        const tbt::HandedPage h = PageOf(job, 210, 0);  // a window of block 210's page only
        EXPECT_EQ(Slice(h.socket[0], 1024, 1024), Slice(job.ImagePage(255, 0), 1024, 1024));
        EXPECT_EQ(h.image, std::vector<u8>(2112, 0x5A));  // nothing written next to the window
        const std::vector<bbmtest::HostCall> reads = job.host.CallsOf("ImageBufGet");
        ASSERT_EQ(reads.size(), 1u);
        EXPECT_EQ(reads[0].a, 255u * 2 * 2112);
    }
    struct Case {
        const char* what;
        u32 img_blocks;
        bool short_image;
    };
    for (const Case& c : {Case{"block 255 past a 255-block image", 255, false}, Case{"the host has no such page", 256, true}}) {
        SCOPED_TRACE(c.what);
        SchemeGeometry g = Part(2048, 64, 8, 256, 2);
        g.img_blocks = c.img_blocks;
        SchemeJob job(g);
        Configure(job, 1);
        job.SetImage(c.short_image ? std::vector<u8>(2112, 0x11) : SchemeJob::PatternImage(g, c.img_blocks));
        job.Build(kUpcb);
        job.PowerUp(std::vector<u8>(256, 0));
        const u32 lpcb = c.img_blocks - 48 + 2;
        const sim::HostError e = ExpectHostError([&] { PageOf(job, lpcb, 0); });
        EXPECT_EQ(e.code, 40u);
    }
}

}  // namespace
