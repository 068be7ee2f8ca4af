// "ADI With HiFFS System" (0xa3): the boot area, replacements from the reserved area's top,
// the map sectors in the map blocks with their spare code, and what it refuses.
#include <gtest/gtest.h>

#include "HiffsTest.h"

using namespace hiffstest;
using parttest::SelectionCalls;
using testsupport::ExpectHostError;

namespace {

const u32 kAdi = 0xa3;

void Settings(SchemeJob& job, u32 version, u32 boot) {
    job.host.SetValue("HiFFS Version", version);
    job.host.SetValue("BootCode SizeBlock", boot);
}

// The spare of a map page: FFh but the code at 8..10 and 00 at 14.
void ExpectMapSpare(const std::vector<u8>& page, u32 mainBytes, bool wordBus = false) {
    u8 code[3];
    codes::MakeECC(page.data(), code, wordBus);
    std::vector<u8> want(page.size() - mainBytes, 0xFF);
    for (u32 k = 0; k < 3; ++k) want.at(8 + k) = code[k];
    want.at(14) = 0x00;
    EXPECT_EQ(std::vector<u8>(page.begin() + mainBytes, page.end()), want);
    EXPECT_EQ(std::vector<u8>(page.begin() + 512, page.begin() + mainBytes), std::vector<u8>(mainBytes - 512, 0xFF));
}

// K 2, R 42, reserved area 2006..2047. DUT 0 no bad blocks; DUT 1 100; DUT 2 2006;
// DUT 3 100 and 2047.
TEST(AdiHiffs, FourSocketsMapBlocksReplacementsAndSectors) {
    SchemeJob job;
    Settings(job, 0, 8);
    job.Build(kAdi);
    job.PowerUp(BadArray(2048, {{}, {100}, {2006}, {100, 2047}}));
    EXPECT_EQ(job.Scheme().NumBlocksProgGet(), 2008u);
    EXPECT_EQ(job.Scheme().NumBlocksReadGet(), 2008u);
    EXPECT_EQ(job.Translate(2006), (std::vector<u32>{2006, 2006, 2007, 2006}));
    EXPECT_EQ(job.Translate(2007), (std::vector<u32>{2007, 2007, 2008, 2007}));
    EXPECT_EQ(job.Translate(100), (std::vector<u32>{100, 2047, 100, 2046}));
    EXPECT_EQ(job.Translate(5), (std::vector<u32>{5, 5, 5, 5}));
    const std::vector<u32> entries[4] = {Entries({}), Entries({{41, 100}}),
                                         Entries({{0, 0x00FFFFF9u}, {2, 0x00FFFFFCu}, {41, 2006}}),
                                         Entries({{41, 0x00FFFFF9u}, {40, 100}})};
    for (u32 m = 0; m < 2; ++m) {
        const HandedPage p = PageOf(job, 2006 + m, 0);
        EXPECT_EQ(p.mode, BadBlockMgr::DATA_MODE_SET);
        for (int s = 0; s < 4; ++s) {
            SCOPED_TRACE(std::to_string(m) + " " + std::to_string(s));
            EXPECT_EQ(Bytes(p.socket[s], 0, 12), (std::vector<u8>{0x0E, 0xC7, 0xB3, 0x5D, static_cast<u8>(m), 0, 0, 0, 0,
                                                                  0, 0, 0}));
            EXPECT_EQ(SectorEntries(p.socket[s]), entries[s]);
            EXPECT_EQ(Bytes(p.socket[s], 492, 16), std::vector<u8>(16, 0));
            EXPECT_EQ(Word(p.socket[s], 508), hiffs::MapSectorSum(p.socket[s].data()));
            ExpectMapSpare(p.socket[s], 2048);
        }
    }
    const HandedPage blank = PageOf(job, 2007, 1);
    EXPECT_EQ(blank.mode, BadBlockMgr::DATA_MODE_GANG);
    EXPECT_EQ(blank.socket[0], std::vector<u8>(job.Geometry().PageBytes(), 0xFF));
}

TEST(AdiHiffs, SelectsTheMapBlocksForProgramAndErase) {
    SchemeJob job;
    Settings(job, 3, 8);
    job.host.ClearCalls();
    job.Build(kAdi);
    EXPECT_EQ(SelectionCalls(job.host),
              (std::vector<std::string>{"A", "+2005", "+2005", "+2006", "+2006", "+2007", "+2007", "A"}));
    std::vector<u32> kinds;
    for (const auto& c : job.host.CallsOf("SectorSelectSet")) kinds.push_back(c.a);
    EXPECT_EQ(kinds, (std::vector<u32>{1, 0, 1, 0, 1, 0}));
    EXPECT_EQ(job.Scheme().NumBlocksProgGet(), 2008u);
}

// B 4: blocks 4..7 carry no boot code. DUT 0: 2 and 5 bad; DUT 1: five of 1..7 bad.
TEST(AdiHiffs, BootAreaSkipsItsBadBlocksAndFailsASocketWithoutPadding) {
    ExpectFailedSockets(
        SchemeGeometry(),
        [](SchemeJob& job) {
            Settings(job, 0, 4);
            job.Build(kAdi);
        },
        BadArray(2048, {{2, 5}, {1, 2, 3, 5, 6}}), "boot partition",
        {"There are too many bad blocks in boot partition on the device need:4 blocks of padding on DUT3 \n"},
        {"6 2 0 value 1"}, [](SchemeJob& job) {
            const u32 want[8] = {0, 1, 3, 4, 6, 7, 8, 9};
            for (u32 i = 0; i < 8; ++i) EXPECT_EQ(job.Translate(i)[0], want[i]) << i;
        });
    SchemeJob job;
    Settings(job, 0, 4);
    job.host.ClearCalls();
    job.Build(kAdi);
    const std::vector<std::string> calls = SelectionCalls(job.host);
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 5),
              (std::vector<std::string>{"-4", "-5", "-6", "-7", "A"}));
}

// 39 user blocks and 2006 bad: 2006's candidate is map block 2008.
TEST(AdiHiffs, ACandidateReachingAMapBlockFailsTheSocket) {
    std::vector<u32> bad;
    for (u32 b = 100; b < 139; ++b) bad.push_back(b);
    bad.push_back(2006);
    ExpectFailedSockets(
        SchemeGeometry(),
        [](SchemeJob& job) {
            Settings(job, 0, 8);
            job.Build(kAdi);
        },
        BadArray(2048, {{}, {}, bad}), "reserved area",
        {"There are too many bad blocks in reserved area on DUT2 \n"}, {"6 4 0 value 1"}, [](SchemeJob& job) {
            EXPECT_EQ(job.Translate(2007)[2], 2008u);
            const std::vector<u32> e = SectorEntries(PageOf(job, 2006, 0).socket[2]);
            EXPECT_EQ(e[2], 0x00FFFFFCu);
            EXPECT_EQ(e[3], 138u);  // the last user block's replacement, 2009
        });
}

TEST(AdiHiffs, AReservedBadBlockNoWalkMeetsIsMarkedBad) {
    SchemeJob job;
    Settings(job, 0, 8);
    job.Build(kAdi);
    job.PowerUp(BadArray(2048, {{2030}}));
    EXPECT_EQ(SectorEntries(PageOf(job, 2006, 0).socket[0]), Entries({{24, 0x00FFFFF9u}}));
}

// A bad block at D - M (2008) takes a replacement word but no entry.
TEST(AdiHiffs, ABadBlockAtTheReplacementLimitGetsAWordButNoEntry) {
    SchemeJob job;
    Settings(job, 0, 8);
    job.Build(kAdi);
    job.PowerUp(BadArray(2048, {{2008}, {2009}}));
    // Past the programmed blocks: asked of the scheme directly.
    u32 phys[4] = {0, 0, 0, 0};
    job.Scheme().BlockNumTranslate(2008, phys);
    EXPECT_EQ(std::vector<u32>(phys, phys + 4), (std::vector<u32>{2047, 2008, 2008, 2008}));
    job.Scheme().BlockNumTranslate(2009, phys);
    EXPECT_EQ(std::vector<u32>(phys, phys + 4), (std::vector<u32>{2009, 2009, 2009, 2009}));
    EXPECT_EQ(SectorEntries(PageOf(job, 2006, 0).socket[0]), Entries({{2, 0x00FFFFF9u}}));
    EXPECT_EQ(SectorEntries(PageOf(job, 2006, 0).socket[1]), Entries({{3, 0x00FFFFF9u}}));
}

// Three sectors per map (R 300); map block 1's pages carry sequences 3, 4, 5.
TEST(AdiHiffs, LargeReservedAreasTakeSeveralSectorsPerMapBlock) {
    SchemeGeometry g;
    g.blk_bad_max = 298;
    SchemeJob job(g);
    Settings(job, 2, 8);
    job.Build(kAdi);
    job.PowerUp(BadArray(2048, {}));
    for (u32 p = 0; p < 3; ++p) {
        const std::vector<u8> page = PageOf(job, 1749, p).socket[0];
        EXPECT_EQ(Bytes(page, 4, 8), (std::vector<u8>{static_cast<u8>(3 + p), 0, 0, 0, static_cast<u8>(p), 0, 0, 0}));
        const std::vector<u32> e = SectorEntries(page);
        EXPECT_EQ(e[0], p == 0 ? 0x00FFFFFCu : 0x00FFFFFFu);
        EXPECT_EQ(e[59], 0x00FFFFFFu);
        EXPECT_EQ(e[60], p == 2 ? 0xFFFFFFFFu : 0x00FFFFFFu);
    }
    EXPECT_EQ(PageOf(job, 1749, 3).mode, BadBlockMgr::DATA_MODE_GANG);
}

// With fewer image blocks the map blocks follow the user blocks logically and stay at the
// reserved area's bottom on the device.
TEST(AdiHiffs, ASmallerImagePutsTheMapBlocksBehindItsUserBlocks) {
    SchemeGeometry g;
    g.img_blocks = 1000;
    SchemeJob job(g);
    Settings(job, 0, 8);
    job.host.ClearCalls();
    job.Build(kAdi);
    EXPECT_EQ(SelectionCalls(job.host), (std::vector<std::string>{"A", "+958", "+958", "+959", "+959", "A"}));
    job.PowerUp(BadArray(2048, {{100}}));
    EXPECT_EQ(job.Scheme().NumBlocksProgGet(), 960u);
    EXPECT_EQ(job.Translate(958), (std::vector<u32>{2006, 2006, 2006, 2006}));
    EXPECT_EQ(job.Translate(959), (std::vector<u32>{2007, 2007, 2007, 2007}));
    EXPECT_EQ(job.Translate(100)[0], 2047u);
    EXPECT_EQ(SectorEntries(PageOf(job, 959, 0).socket[0])[41], 100u);
}

TEST(AdiHiffs, AMapPageBeyondTheMapBlocksIsAnAssertion) {
    SchemeJob job;
    Settings(job, 0, 8);
    job.Build(kAdi);
    job.PowerUp(BadArray(2048, {}));
    auto e = ExpectHostError([&] { PageOf(job, 2008, 0); });
    EXPECT_EQ(e.code, 32u);
    EXPECT_EQ(e.text, "assert failed: bmp_copy < MAP_TABLE_NUM_BLOCKS && bmp_copy >= 0");
}

// 16-bit bus: the code of 256 words; byte pairs swapped when host option 8 reads 0.
TEST(AdiHiffs, SixteenBitPagesAreSwappedByTheHostsOption) {
    for (u8 option : {u8{0}, u8{1}}) {
        SCOPED_TRACE(option);
        SchemeGeometry g;
        g.main_words = 1024;
        g.spare_words = 32;
        g.bus_bits = 16;
        SchemeJob job(g);
        Settings(job, 0, 8);
        job.host.SetOptionFlag(8, option);
        job.Build(kAdi);
        job.PowerUp(BadArray(2048, {}));
        std::vector<u8> page = PageOf(job, 2006, 0).socket[0];
        EXPECT_EQ(Bytes(page, 0, 4), option == 0 ? (std::vector<u8>{0xC7, 0x0E, 0x5D, 0xB3})
                                                 : (std::vector<u8>{0x0E, 0xC7, 0xB3, 0x5D}));
        if (option == 0)
            for (size_t k = 0; k + 1 < page.size(); k += 2) std::swap(page[k], page[k + 1]);
        EXPECT_EQ(SectorEntries(page), Entries({}));
        ExpectMapSpare(page, 2048, true);
    }
}

TEST(AdiHiffs, Refusals) {
    struct Case {
        std::string name;
        std::function<void(SchemeGeometry&)> geometry;
        std::function<void(SchemeJob&)> settings;
        const char* text;
    };
    const Case cases[] = {
        {"BootCodeOver8", nullptr, [](SchemeJob& j) { Settings(j, 0, 9); }, "BootCode SizeBlock exceeds 8."},
        {"NoVersion", nullptr, [](SchemeJob& j) { j.host.SetValue("BootCode SizeBlock", 4); },
         "Missing parameter: HiFFS Version"},
        {"NoBootCodeSize", nullptr, [](SchemeJob& j) { j.host.SetValue("HiFFS Version", 0); },
         "Missing parameter: BootCode SizeBlock"},
        {"ImageOverDevice", [](SchemeGeometry& g) { g.img_blocks = 2049; }, [](SchemeJob& j) { Settings(j, 0, 8); },
         "Image blks exceed device blks"},
        {"RefusedMemory", nullptr,
         [](SchemeJob& j) {
             Settings(j, 0, 8);
             j.host.FailAllocationsFrom(1);
         },
         "Malloc is not successful."},
        {"RefusedBlankPage", nullptr,
         [](SchemeJob& j) {
             Settings(j, 0, 8);
             j.host.FailAllocationsFrom(17);
         },
         "Malloc is not successful."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SchemeGeometry g;
        if (c.geometry) c.geometry(g);
        SchemeJob job(g);
        c.settings(job);
        auto e = ExpectHostError([&] { job.Build(kAdi); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.text, c.text);
        EXPECT_EQ(e.file, "..\\BBMgr_HiFFS_ADI");
    }
}

}  // namespace

namespace {

// 64 blocks, at most 8 bad: reserved area 54..63, map blocks logical 54 and 55. DUT 1: 20;
// DUT 2: 54 (map blocks 55, 56); DUT 3: 2 and 63 with boot code in blocks 0..3.
TEST(AdiHiffs, AJobProgramsAndVerifiesFourSockets) {
    const SchemeGeometry g = Small(64);
    SchemeJob job(g);
    Settings(job, 0, 4);
    job.Build(kAdi);
    job.PowerUp(BadArray(64, {{}, {20}, {54}, {2, 63}}));
    EXPECT_EQ(job.Program(), 0);
    EXPECT_TRUE(job.Verify().empty());
    EXPECT_TRUE(Failures(job).empty());
    EXPECT_EQ(job.Device(1).Page(63, 1), job.ImagePage(20, 1));
    EXPECT_EQ(job.Device(3).Page(3, 0), job.ImagePage(2, 0));
    EXPECT_EQ(job.Device(3).Page(8, 0), job.ImagePage(8, 0));
    EXPECT_FALSE(job.Device(0).Written(4, 0));
    const u32 map0[4] = {54, 54, 55, 54};
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        const std::vector<u8> page = job.Device(s).Page(map0[s], 0);
        EXPECT_EQ(Bytes(page, 0, 8), (std::vector<u8>{0x0E, 0xC7, 0xB3, 0x5D, 0, 0, 0, 0}));
        EXPECT_EQ(job.Device(s).Page(map0[s], 1), std::vector<u8>(g.PageBytes(), 0xFF));
    }
    EXPECT_EQ(SectorEntries(job.Device(1).Page(54, 0))[9], 20u);
    EXPECT_EQ(SectorEntries(job.Device(2).Page(55, 0))[0], 0x00FFFFF9u);
}

}  // namespace
