// "Skip VKT": BCH-12 spare codes over the pages of setting-defined areas.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bbm/codes/Bch12Gf14.h"
#include "bbm/skip/BBMgr_Skip_VKT.h"
#include "support/SimEnv.h"
#include "support/bbm/SchemeJob.h"

using bbmtest::SchemeGeometry;
using bbmtest::SchemeJob;
using testsupport::ExpectHostError;

namespace {

// The scheme number passed to SchemeJob::Build in every test of this file.
const u32 kId = 0x10d;
// Area settings count words of the main area only. A block is therefore 0x20000 words here,
// although with its spare bytes it takes 64 * 2112 = 135168 bytes in the image.
const u32 kBlockWords = 2048 * 64;  // 0x20000
// Has two uses: as a start setting it switches an area off, and it fills all four fields of the
// SnArea of an area that is not used.
const u32 kUnused = 0xFFFFFFFF;

// 2048 + 64-byte pages, 64 pages a block.
SchemeGeometry Part2k() {
    SchemeGeometry g;
    g.dev_blocks = 16;
    g.img_blocks = 4;
    g.blk_bad_max = 2;
    g.main_words = 2048;
    g.spare_words = 64;
    return g;
}

// One area as the settings give it, start and size both in main-area words.
struct Area {
    u32 start, size;
};

// Every area unused except those given (area p + 1 = areas[p]); the setting named left out.
void SetAreas(SchemeJob& job, const std::vector<Area>& areas, const std::string& leaveOut = "") {
    // All sixteen settings are written even for unused areas, because Build refuses to go on when
    // one is missing. The setting names count from 1, the vector from 0.
    for (int p = 0; p < 8; ++p) {
        const Area a = p < static_cast<int>(areas.size()) ? areas[static_cast<size_t>(p)] : Area{kUnused, 0};
        const std::string start = "VKT Partition " + std::to_string(p + 1) + " Start";
        const std::string size = "VKT Partition " + std::to_string(p + 1) + " Size";
        if (start != leaveOut) job.host.SetValue(start, a.start);
        if (size != leaveOut) job.host.SetValue(size, a.size);
    }
}

// The image page with its two chunks coded.
std::vector<u8> Coded(std::vector<u8> page) {
    // A chunk is 1024 data bytes and 32 spare bytes, so two of them fill a 2112-byte page. The
    // spare bytes are erased first, since the first nine are input to the code, and the parity
    // follows from byte 1033 on. The page is passed by value, so the caller's copy stays as it is.
    for (u32 c = 0; c < 2; ++c) {
        u8* chunk = page.data() + c * 1056;
        std::fill(chunk + 1024, chunk + 1056, 0xFF);
        CalBch12Gf14Ecc(chunk, chunk + 1024, chunk + 1033);
    }
    return page;
}

using PageSet = std::set<std::pair<u32, u32>>;

// Logical pages whose programmed content differs from the image.
PageSet ChangedPages(SchemeJob& job, int dut) {
    PageSet out;
    const SchemeGeometry& g = job.Geometry();
    for (u32 b = 0; b < g.img_blocks; ++b) {
        // Looks up where the DUT keeps this logical block, so blocks moved by skipping are still
        // compared with the right image page.
        const u32 phys = job.Translate(b)[static_cast<size_t>(dut)];
        for (u32 p = 0; p < g.pages_per_blk; ++p)
            if (job.Device(dut).Page(phys, p) != job.ImagePage(b, p)) out.insert({b, p});
    }
    return out;
}

TEST(SkipVKT, AreasRunFromTheFirstWordsPageToThePageAfterTheLastWord) {
    struct Case {
        const char* name;
        Area area;
        BBMgr_Skip_VKT::SnArea want;
        PageSet pages;
    };
    // The last page is the one that holds word start + size. Starting at word 2047 of block 1,
    // size 1 ends at word 2048 and so takes in page 1, while size 0 stays on page 0. A size above
    // one page, 2049 words, makes the whole area unused.
    const Case cases[] = {
        {"one page and the next", {kBlockWords, 0x800}, {1, 1, 0, 1}, {{1, 0}, {1, 1}}},
        {"size 0", {kBlockWords + 5, 0}, {1, 1, 0, 0}, {{1, 0}}},
        {"start late in its page", {kBlockWords + 2047, 1}, {1, 1, 0, 1}, {{1, 0}, {1, 1}}},
        {"across a block end", {2 * kBlockWords - 2048, 2048}, {1, 2, 63, 0}, {{1, 63}, {2, 0}}},
        {"larger than a page", {kBlockWords, 2049}, {kUnused, kUnused, kUnused, kUnused}, {}},
        {"unused start", {kUnused, 16}, {kUnused, kUnused, kUnused, kUnused}, {}},
    };
    for (const Case& c : cases) {
        SchemeJob job(Part2k());
        // The area goes into the second slot, with the first one unused, and is read back as
        // Area(1).
        SetAreas(job, {{kUnused, 0}, c.area});  // area 2
        auto& s = static_cast<BBMgr_Skip_VKT&>(job.Build(kId));
        const BBMgr_Skip_VKT::SnArea a = s.Area(1);
        EXPECT_EQ((std::vector<u32>{a.StartBlock, a.EndBlock, a.StartPage, a.EndPage}),
                  (std::vector<u32>{c.want.StartBlock, c.want.EndBlock, c.want.StartPage, c.want.EndPage}))
            << c.name;
        job.PowerUp({});
        job.Program();
        for (int k = 0; k < 4; ++k) EXPECT_EQ(ChangedPages(job, k), c.pages) << c.name << " DUT " << k;
        // Verify has to expect the coded pages too, otherwise every page in the area would be
        // reported as different.
        EXPECT_TRUE(job.Verify().empty()) << c.name;
    }
}

TEST(SkipVKT, CodedPagesFollowTheSkipPlacementAndLeaveTheHostImageAlone) {
    const SchemeGeometry g = Part2k();
    SchemeJob job(g);
    SetAreas(job, {{kBlockWords, 0x800}});
    job.Build(kId);
    std::vector<u8> image = SchemeJob::PatternImage(g, g.img_blocks);
    const size_t page0 = static_cast<size_t>(g.BlockBytes());  // logical block 1, page 0
    // Clears the first chunk's data, so that its parity can be compared with fixed bytes and not
    // only with what Coded calculates.
    std::fill(image.begin() + static_cast<long>(page0), image.begin() + static_cast<long>(page0 + 1024), 0);
    job.SetImage(image);
    std::vector<u8> bad(g.dev_blocks, 0);
    // Block 1 is bad on DUT 0, so logical block 1 sits in block 2 there and in block 1 on DUT 1.
    // Both must hold the same coded page.
    bad[1] = 0x1;
    job.PowerUp(bad);
    job.Program();
    EXPECT_EQ(job.Image(), image);

    const std::vector<u8> got = job.Device(0).Page(2, 0);
    EXPECT_EQ(got, Coded(job.ImagePage(1, 0)));
    EXPECT_EQ(job.Device(0).Page(2, 1), Coded(job.ImagePage(1, 1)));
    EXPECT_EQ(job.Device(1).Page(1, 0), got);
    // Zero data with erased spare bytes 0..8: the code's recorded parity.
    const std::vector<u8> parity = {0x14, 0x9E, 0x3E, 0x5C, 0x77, 0x4E, 0x20, 0x95, 0x0B, 0xFC, 0xD4,
                                    0x21, 0x62, 0xD5, 0xC6, 0x31, 0xA2, 0x22, 0xD1, 0xF4, 0x58};
    EXPECT_EQ(std::vector<u8>(got.begin() + 1024, got.begin() + 1033), std::vector<u8>(9, 0xFF));
    // The parity takes 21 bytes, 1033..1053. The two bytes left in the chunk, 1054 and 1055, stay
    // erased.
    EXPECT_EQ(std::vector<u8>(got.begin() + 1033, got.begin() + 1054), parity);
    EXPECT_EQ(got[1054], 0xFF);
    EXPECT_EQ(got[1055], 0xFF);
    EXPECT_TRUE(job.Verify().empty());
}

TEST(SkipVKT, BlankPageInAnAreaIsProgrammedAsTheImageGivesIt) {
    const SchemeGeometry g = Part2k();
    SchemeJob job(g);
    SetAreas(job, {{kBlockWords, 0x800}});
    job.Build(kId);
    std::vector<u8> image = SchemeJob::PatternImage(g, g.img_blocks);
    const size_t page1 = static_cast<size_t>(g.BlockBytes() + g.PageBytes());
    // The area covers pages 0 and 1 of block 1, and page 1 is now all 0xFF. It must stay so:
    // adding a code would turn an erased page into a written one.
    std::fill(image.begin() + static_cast<long>(page1), image.begin() + static_cast<long>(page1 + g.PageBytes()), 0xFF);
    job.SetImage(image);
    job.PowerUp({});
    job.Program();
    // Page 0 is still coded, so a blank page leaves out only itself and not the rest of its area.
    EXPECT_EQ(ChangedPages(job, 3), (PageSet{{1, 0}}));
}

TEST(SkipVKT, TwoAreasOnOnePageCodeItAsOneDoes) {
    std::vector<u8> once, twice;
    // The first round uses one area, the second adds another that starts 100 words later on the
    // same page. Both rounds must end with the same bytes.
    for (auto* out : {&once, &twice}) {
        SchemeJob job(Part2k());
        if (out == &once)
            SetAreas(job, {{kBlockWords, 0}});
        else
            SetAreas(job, {{kBlockWords, 0}, {kUnused, 0}, {kBlockWords + 100, 0}});
        job.Build(kId);
        job.PowerUp({});
        job.Program();
        *out = job.Device(0).Page(1, 0);
        EXPECT_EQ(ChangedPages(job, 0), (PageSet{{1, 0}}));
    }
    EXPECT_EQ(once, twice);
}

TEST(SkipVKT, EachOfTheEightAreasIsCoded) {
    SchemeJob job(Part2k());
    std::vector<Area> areas;
    PageSet want;
    for (u32 p = 0; p < 8; ++p) {
        // Spreads the areas over blocks 0..3 and pages 10..17, so no two share a page. Area 6 (p =
        // 5), for example, is block 1, page 15. Size 0 keeps each to a single page.
        areas.push_back({(p % 4) * kBlockWords + 2048 * (10 + p), 0});
        want.insert({p % 4, 10 + p});
    }
    SetAreas(job, areas);
    job.Build(kId);
    job.PowerUp({});
    job.Program();
    EXPECT_EQ(ChangedPages(job, 1), want);
    // The last area, p = 7, lands on block 3, page 17. Comparing its bytes shows that it is coded
    // correctly and not merely changed.
    EXPECT_EQ(job.Device(1).Page(3, 17), Coded(job.ImagePage(3, 17)));
}

TEST(SkipVKT, EverySettingIsRequired) {
    // Covers start and size and the first and last area. The areas are all unused here, so a
    // setting is required even when its area is switched off.
    for (const std::string name : {"VKT Partition 1 Start", "VKT Partition 8 Size", "VKT Partition 3 Size"}) {
        SchemeJob job(Part2k());
        SetAreas(job, {}, name);
        auto e = ExpectHostError([&] { job.Build(kId); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.text, "Missing parameter: " + name);
    }
}

TEST(SkipVKT, PageBufferTheHostCannotGiveRaises553) {
    SchemeJob job(Part2k());
    SetAreas(job, {});
    // The page buffer is requested even though SetAreas left every area unused, so the failure
    // appears without any area.
    job.host.FailAllocationsFrom(1);
    auto e = ExpectHostError([&] { job.Build(kId); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, "Not Enough Available Memory.");
}

TEST(SkipVKT, ChunksThatDoNotFitThePageAreRefusedWhenAnAreaIsUsed) {
    SchemeGeometry g = Part2k();
    // A page of 512 + 16 bytes cannot hold even one 1056-byte chunk.
    g.main_words = 512;
    g.spare_words = 16;
    for (bool used : {false, true}) {
        SchemeJob job(g);
        // An area at word 0 with size 0 still counts as used, because only the start value
        // switches an area off.
        SetAreas(job, used ? std::vector<Area>{{0, 0}} : std::vector<Area>{});
        // With no area in use nothing is ever coded, so the small page is accepted and Build must
        // not raise.
        if (!used) {
            job.Build(kId);
            continue;
        }
        auto e = ExpectHostError([&] { job.Build(kId); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.text, "Page too small for 1056-byte ECC chunks");
    }
}

}  // namespace
