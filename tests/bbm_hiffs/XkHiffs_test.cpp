// "MTK_MTD_MP" (0xd6): the one-sector HiFFS map in two map blocks, replacements from the
// top, the reserved area's logical blocks left out, and what it refuses.
#include <gtest/gtest.h>

#include "HiffsTest.h"

using namespace hiffstest;
using parttest::SelectionCalls;
using testsupport::ExpectHostError;

namespace {

const u32 kXk = 0xd6;

// DUT 0 no bad blocks; DUT 1 2006; DUT 2 100 and 200; DUT 3 100 and 2047.
TEST(XkHiffs, FourSocketsMapBlocksReplacementsAndBothCopies) {
    SchemeJob job;
    job.Build(kXk);
    job.PowerUp(BadArray(2048, {{}, {2006}, {100, 200}, {100, 2047}}));
    EXPECT_EQ(job.Scheme().NumBlocksProgGet(), 2048u);
    EXPECT_EQ(job.Translate(2007), (std::vector<u32>{2007, 2008, 2007, 2007}));
    EXPECT_EQ(job.Translate(2006), (std::vector<u32>{2006, 2007, 2006, 2006}));
    EXPECT_EQ(job.Translate(100), (std::vector<u32>{100, 100, 2047, 2046}));
    EXPECT_EQ(job.Translate(200), (std::vector<u32>{200, 200, 2046, 200}));
    EXPECT_EQ(job.Translate(2047), (std::vector<u32>{2047, 2047, 2047, 2047}));
    const std::vector<u32> entries[4] = {Entries({}), Entries({{0, 0x00FFFFF9u}, {2, 0x00FFFFFCu}}),
                                         Entries({{41, 100}, {40, 200}}), Entries({{40, 100}, {41, 0x00FFFFF9u}})};
    const HandedPage seq1 = PageOf(job, 2006, 0), seq0 = PageOf(job, 2007, 0);
    EXPECT_EQ(seq1.mode, BadBlockMgr::DATA_MODE_SET);
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(Bytes(seq1.socket[s], 0, 12), (std::vector<u8>{0x0E, 0xC7, 0xB3, 0x5D, 1, 0, 0, 0, 0, 0, 0, 0}));
        EXPECT_EQ(Bytes(seq0.socket[s], 0, 12), (std::vector<u8>{0x0E, 0xC7, 0xB3, 0x5D, 0, 0, 0, 0, 0, 0, 0, 0}));
        EXPECT_EQ(SectorEntries(seq1.socket[s]), entries[s]);
        EXPECT_EQ(SectorEntries(seq0.socket[s]), entries[s]);
        EXPECT_EQ(Word(seq1.socket[s], 508), Word(seq0.socket[s], 508) + 1);
        EXPECT_EQ(Word(seq1.socket[s], 508), hiffs::MapSectorSum(seq1.socket[s].data()));
        EXPECT_EQ(Word(seq0.socket[s], 508), hiffs::MapSectorSum(seq0.socket[s].data()));
        // No spare code: FFh from byte 512 on.
        EXPECT_EQ(Bytes(seq1.socket[s], 512, 2272 - 512), std::vector<u8>(2272 - 512, 0xFF));
    }
    EXPECT_EQ(PageOf(job, 2006, 1).mode, BadBlockMgr::DATA_MODE_GANG);
}

// Bad 100 goes to 2047: logical 2047 must not be programmed there too.
TEST(XkHiffs, TheReservedAreasLogicalBlocksAreLeftOut) {
    SchemeJob job;
    job.host.ClearCalls();
    job.Build(kXk);
    std::vector<std::string> want;
    for (u32 b = 2008; b < 2048; ++b) want.push_back("-" + std::to_string(b));
    for (const char* c : {"+2007", "+2006", "A"}) want.push_back(c);
    EXPECT_EQ(SelectionCalls(job.host), want);
    EXPECT_EQ(Lines(job, "The two sectors"),
              std::vector<std::string>{"The two sectors(#2007, #2006) of sector table are reserved as 'BBM map blocks' "
                                       "and there should be empty in your data file\n"});
}

// 64 blocks, at most 8 bad: reserved area 54..63.
TEST(XkHiffs, AJobProgramsAndVerifiesFourSockets) {
    const SchemeGeometry g = Small(64);
    SchemeJob job(g);
    job.Build(kXk);
    job.PowerUp(BadArray(64, {{}, {20}, {54}, {5, 63}}));
    EXPECT_EQ(job.Program(), 0);
    EXPECT_TRUE(job.Verify().empty());
    EXPECT_EQ(job.Device(1).Page(63, 2), job.ImagePage(20, 2));
    EXPECT_EQ(job.Device(3).Page(62, 0), job.ImagePage(5, 0));
    EXPECT_EQ(job.Device(0).WrittenBlocks().back(), 55u);
    const u32 map2[4] = {54, 54, 55, 54};
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(Bytes(job.Device(s).Page(map2[s], 0), 4, 1), std::vector<u8>{1}) << s;
        EXPECT_EQ(job.Device(s).Page(map2[s], 1), job.ImagePage(54, 1)) << s;
    }
    EXPECT_EQ(SectorEntries(job.Device(1).Page(54, 0))[9], 20u);
}

TEST(XkHiffs, RefusesMoreBadBlocksThanTheSectorDescribes) {
    struct Case {
        u32 max;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {119, {}},
        {120, {}},
        {121, {"ERROR: ONLY 120 bad blocks at maximum supported!, but currently m_blk_bad_max = #121\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.max);
        SchemeGeometry g;
        g.blk_bad_max = c.max;
        SchemeJob job(g);
        auto e = ExpectHostError([&] { job.Build(kXk); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.text, "Too many bad block allowed");
        EXPECT_EQ(e.file, "..\\BBMgr_XK_HIFFS");
        EXPECT_EQ(Lines(job, "ERROR"), c.lines);
    }
    SchemeGeometry g;
    g.blk_bad_max = 118;
    SchemeJob job(g);
    job.Build(kXk);
    job.PowerUp(BadArray(2048, {}));
    const std::vector<u32> e = SectorEntries(PageOf(job, 1928, 0).socket[0]);
    EXPECT_EQ(e[119], 0x00FFFFFFu);
    EXPECT_EQ(e[1], 0x00FFFFFCu);
}

}  // namespace
