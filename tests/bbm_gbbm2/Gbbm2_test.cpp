// "Samsung GBBM2" (0x21): areas and their checks, the two-ended replacement rule, the control
// pages of four sockets on three geometries, the spare bytes and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "bbm/gbbm2/BBMgr_GbbmEngine.h"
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
using gbbmtest::Part;
using gbbmtest::Slice;
using tbt::Failures;
using tbt::LogWith;
using tbt::PageOf;
using testsupport::ExpectHostError;

const u32 kGbbm2 = 0x21;
const char* const kFile = "..\\BBMgr_GBBM2";

struct Areas {
    u32 unlocked = 128, rba_start = 208, rba_blocks = 48, uba = 0;
};


void Configure(SchemeJob& job, const Areas& a = Areas()) {
    job.host.SetValue("Unlocked area: Start block", a.unlocked);
    job.host.SetValue("RBA area: Start block", a.rba_start);
    job.host.SetValue("RBA area: Number of blocks", a.rba_blocks);
    job.host.SetValue("UBA area: Start block", a.uba);
    job.host.SetValue("OS: Start block", 0);
    job.host.SetValue("OS: Number of blocks", 0);
    job.host.SetOptionFlag(8, 1);
}


TEST(Gbbm2Registry, ListsTheScheme) { bbmtest::ExpectRegistryEntries({{0x21, "Samsung GBBM2", "..\\BBMgr_GBBM2"}}); }

TEST(Gbbm2, ReadsItsSettingsInOrderAndSelectsTheControlBlocks) {
    SchemeJob job(Part(512, 16, 8));
    Configure(job);
    job.host.SelectRange(1, 0, 256, false);
    job.host.SelectRange(0, 0, 256, false);
    job.Build(kGbbm2);
    const std::vector<std::string> all = job.host.ValueReads();
    const auto first = std::find(all.begin(), all.end(), "Unlocked area: Start block");
    ASSERT_GE(all.end() - first, 10);
    EXPECT_EQ(std::vector<std::string>(first, first + 10),
              (std::vector<std::string>{"Unlocked area: Start block", "RBA area: Number of blocks",
                                        "Required good block area: Start block", "Required good block area: Number of blocks",
                                        "Spare area", "RBA area: Start block", "RBA area: Number of blocks",
                                        "UBA area: Start block", "OS: Start block", "OS: Number of blocks"}));
    EXPECT_EQ(parttest::SchemeLogLines(job.host),
              (std::vector<std::string>{"m_usRBAStartNo=208, m_usRBABlkAmount=48", "m_usUBAStartNo=0",
                                        "m_UnlockedAreaStartBlk=128"}));
    EXPECT_EQ(parttest::SelectionCalls(job.host), (std::vector<std::string>{"+208", "+208", "+209", "+209", "+210", "+210", "A"}));
    for (u32 b : {208u, 209u, 210u}) {
        EXPECT_TRUE(job.host.Selected(1, b)) << b;
        EXPECT_TRUE(job.host.Selected(0, b)) << b;
    }
    EXPECT_EQ(job.Scheme().NumBlocksProgGet(), 211u);
    EXPECT_EQ(job.Scheme().NumBlocksReadGet(), 208u);
    EXPECT_EQ(job.Scheme().m_blk_bad_max, 45u);
}

struct SocketCase {
    int dut;
    std::vector<u32> bad;
    u32 pcb0, pcb1, pcb2;
    const char* unlocked_header;  // bytes 0-19
    const char* locked_header;
    const char* unlocked_map;     // from byte 0
    const char* locked_map;
    const char* spare[5];         // 512 + 16 bytes: spare of structure types 0-4
};

// RBA 208-255, unlocked from 128: 5 and 100 go to the top, 150 to the bottom.
const SocketCase kSockets[] = {
    {0, {}, 208, 209, 255, "55 4C 4F 43 4B 50 43 48 01 00 D1 00 00 00 00 00 00 00 00 00",
     "4C 4F 43 4B 50 43 48 44 01 00 FF 00 00 00 00 00 00 00 00 00", "FE FC 01 00", "FE FC 01 00",
     {"80 06 00 FE FF FF A9 55 A9 00 00 FF FF FF FF FF", "", "F8 07 00 FE FF FF A9 55 A5 00 00 FF FF FF FF FF",
      "82 06 00 FE FF FF 0C 00 0C 00 00 FF FF FF FF FF", "FE FF FF 0C 00 0C 00 00 FF FF FF FF FF FF FF FF"}},
    {1, {255}, 208, 209, 254, "55 4C 4F 43 4B 50 43 48 01 00 D1 00 00 00 00 00 00 00 00 00",
     "4C 4F 43 4B 50 43 48 44 01 00 FE 00 00 00 00 00 00 00 00 00", "FE FC 01 00", "FE FC 01 00",
     {"80 06 00 FE FF FF A9 55 A9 00 00 FF FF FF FF FF", "", "F8 07 00 FE FF FF 30 00 F0 00 00 FF FF FF FF FF",
      "82 06 00 FE FF FF 0C 00 0C 00 00 FF FF FF FF FF", "FE FF FF 0C 00 0C 00 00 FF FF FF FF FF FF FF FF"}},
    {2, {208}, 209, 210, 255, "55 4C 4F 43 4B 50 43 48 01 00 D2 00 00 00 00 00 00 00 00 00",
     "4C 4F 43 4B 50 43 48 44 01 00 FF 00 00 00 00 00 00 00 00 00", "FE FC 01 00", "FE FC 01 00",
     {"80 06 00 FE FF FF A9 55 A5 00 00 FF FF FF FF FF", "", "F8 07 00 FE FF FF A9 55 A5 00 00 FF FF FF FF FF",
      "82 06 00 FE FF FF 0C 00 0C 00 00 FF FF FF FF FF", "FE FF FF 0C 00 0C 00 00 FF FF FF FF FF FF FF FF"}},
    {3, {5, 100, 150}, 208, 209, 255, "55 4C 4F 43 4B 50 43 48 01 00 D1 00 00 00 00 00 00 00 00 00",
     "4C 4F 43 4B 50 43 48 44 01 00 FF 00 00 00 00 00 00 00 00 00", "FE FC 01 00 96 00 02 00",
     "FE FC 01 00 05 00 2E 00 64 00 2D 00",
     {"80 06 00 FE FF FF A9 55 A9 00 00 FF FF FF FF FF", "", "F8 07 00 FE FF FF A9 55 A5 00 00 FF FF FF FF FF",
      "82 06 00 FE FF FF 65 55 55 00 00 FF FF FF FF FF", "FE FF FF 99 55 69 00 00 FF FF FF FF FF FF FF FF"}},
};

std::vector<u8> BadOfSockets(u32 dev) {
    std::vector<u8> bad(dev, 0);
    for (const SocketCase& c : kSockets)
        for (u32 b : c.bad) bad[b] |= static_cast<u8>(1u << c.dut);
    return bad;
}

// One structure page as the scheme builds it: head bytes, then the spare bytes of the geometry.
std::vector<u8> Structure(const SchemeGeometry& g, const char* head, const std::string& spare8) {
    const u32 main = g.main_words * g.bus_bits / 8;
    std::vector<std::pair<u32, std::string>> at = {{0, head}};
    if (g.bus_bits == 8 && !spare8.empty()) at.push_back({main, spare8});
    if (g.main_words == 1024) at.push_back({main, "FF FF FF FF FF FE FF FF"});
    return Filled(g.PageBytes(), at);
}


// The 1024-word page: sectors 0-1 and chunks 0-1 from the structure, sectors 2-3 and chunks
// 2-3 as given.
std::vector<u8> Assembled(const std::vector<u8>& st, const std::vector<u8>& sector23, const std::vector<u8>& chunk23) {
    std::vector<u8> p(2112, 0xFF);
    for (u32 j = 0; j < 2; ++j) {
        std::copy(st.begin(), st.begin() + 512, p.begin() + 512 * j);
        std::copy(st.begin() + 2048, st.begin() + 2064, p.begin() + 2048 + 16 * j);
    }
    std::copy(sector23.begin(), sector23.end(), p.begin() + 1024);
    std::copy(chunk23.begin(), chunk23.end(), p.begin() + 2080);
    return p;
}

void ExpectControlPages(const SchemeGeometry& g) {
    const u32 P = g.PageBytes();
    SchemeJob job(g);
    Configure(job);
    job.Build(kGbbm2);
    job.PowerUp(BadOfSockets(256));
    EXPECT_EQ(job.Program(), 0);
    EXPECT_TRUE(job.Verify().empty());
    EXPECT_TRUE(Failures(job).empty());
    const std::vector<u8> ff(P, 0xFF);
    for (const SocketCase& c : kSockets) {
        SCOPED_TRACE("DUT " + std::to_string(c.dut));
        const bbmtest::DeviceImage& dev = job.Device(c.dut);
        EXPECT_EQ(job.Translate(208)[c.dut], c.pcb0);
        EXPECT_EQ(job.Translate(209)[c.dut], c.pcb1);
        EXPECT_EQ(job.Translate(210)[c.dut], c.pcb2);
        const std::vector<u8> uh = Structure(g, c.unlocked_header, c.spare[0]);
        const std::vector<u8> lh = Structure(g, c.locked_header, c.spare[2]);
        const std::vector<u8> um = Structure(g, c.unlocked_map, c.spare[3]);
        const std::vector<u8> lm = Structure(g, c.locked_map, c.spare[4]);
        EXPECT_EQ(Hex(dev.Page(c.pcb0, 0).data(), 20), c.unlocked_header);
        for (u32 p = 0; p < 8; ++p) {
            SCOPED_TRACE("page " + std::to_string(p));
            EXPECT_TRUE(dev.Page(c.pcb1, p) == ff);
            if (g.main_words == 512) {
                EXPECT_TRUE(dev.Page(c.pcb0, p) == (p < 2 ? uh : p < 4 ? ff : um));
                EXPECT_TRUE(dev.Page(c.pcb2, p) == (p < 2 ? lh : p < 4 ? job.ImagePage(210, p) : lm));
            } else if (p > 1) {
                EXPECT_TRUE(dev.Page(c.pcb0, p) == ff);
                EXPECT_TRUE(dev.Page(c.pcb2, p) == ff);
            }
        }
        if (g.main_words == 1024) {
            const std::vector<u8> image = job.ImagePage(210, 0);
            const std::vector<u8> mapSectors = Filled(1024, {{0, "FE FC 01 00"}, {512, "FE FC 01 00"}});
            EXPECT_TRUE(dev.Page(c.pcb0, 0) == Assembled(uh, std::vector<u8>(1024, 0xFF), std::vector<u8>(32, 0xFF)));
            EXPECT_TRUE(dev.Page(c.pcb0, 1) == Assembled(um, mapSectors, Filled(32, {{0, "FF FF FF FF FF FE FF FF"}, {16, "FF FF FF FF FF FE FF FF"}})));
            EXPECT_TRUE(dev.Page(c.pcb2, 0) == Assembled(lh, Slice(image, 1024, 1024), Slice(image, 2080, 32)));
            EXPECT_TRUE(dev.Page(c.pcb2, 1) == Assembled(lm, mapSectors, Filled(32, {{0, "FF FF FF FF FF FE FF FF"}, {16, "FF FF FF FF FF FE FF FF"}})));
        }
    }
    // Replacement words: the RBA start's own block on DUT 2, both ends on DUT 3.
    u32* table = nullptr;
    EXPECT_EQ(job.Translate(5), (std::vector<u32>{5, 5, 5, 254}));
    EXPECT_EQ(job.Translate(100), (std::vector<u32>{100, 100, 100, 253}));
    EXPECT_EQ(job.Translate(150), (std::vector<u32>{150, 150, 150, 210}));
    EXPECT_EQ(job.Scheme().GetBadBlockTable(2, &table), 1u);
    EXPECT_EQ(job.Scheme().m_bad_list[2][0].replacement, 208u);
}

TEST(Gbbm2, ControlPagesOfFourSocketsOn512ByteWords8Bit) { ExpectControlPages(Part(512, 16, 8)); }
TEST(Gbbm2, ControlPagesOfFourSocketsOn512Words16Bit) { ExpectControlPages(Part(512, 16, 16)); }
TEST(Gbbm2, ControlPagesOfFourSocketsOn1024Words16Bit) { ExpectControlPages(Part(1024, 32, 16)); }

// The Part's device: RBA 2000-2047, unlocked from 512; 5 goes to 2046, 700 to 2002.
TEST(Gbbm2, BadBlocksOfBothPartsOnA2048BlockDevice) {
    SchemeGeometry g = Part(512, 16, 8, 2048);
    g.pages_per_blk = 32;
    SchemeJob job(g);
    Configure(job, Areas{512, 2000, 48, 0});
    job.Build(kGbbm2);
    job.PowerUp(parttest::BadArray(2048, {{5, 700}}));
    const std::vector<u8> lm = PageOf(job, 2002, 4).socket[0];
    const std::vector<u8> um = PageOf(job, 2000, 4).socket[0];
    const std::vector<u8> uh = PageOf(job, 2000, 0).socket[0];
    const std::vector<u8> lh = PageOf(job, 2002, 0).socket[0];
    EXPECT_EQ(Hex(lm.data(), 12), "FE FC 01 00 05 00 2E 00 FF FF FF FF");
    EXPECT_EQ(Hex(um.data(), 12), "FE FC 01 00 BC 02 02 00 FF FF FF FF");
    EXPECT_EQ(Hex(uh.data() + 512, 4), "00 FA 00 FE");  // 2000 x 32
    EXPECT_EQ(Hex(um.data() + 512, 4), "02 FA 00 FE");
    EXPECT_EQ(Hex(lh.data() + 512, 4), "E0 FF 00 FE");  // 2047 x 32
}

TEST(Gbbm2, SixteenBitPagesAreStoredPairSwappedWhenTheHostAsks) {
    {
        SchemeJob job(Part(512, 16, 16));
        Configure(job);
        job.host.SetOptionFlag(8, 0);
        job.Build(kGbbm2);
        job.PowerUp(std::vector<u8>(256, 0));
        EXPECT_EQ(Hex(PageOf(job, 208, 0).socket[1].data(), 12), "4C 55 43 4F 50 4B 48 43 00 01 00 D1");
        EXPECT_EQ(Hex(PageOf(job, 208, 4).socket[1].data(), 6), "FC FE 00 01 FF FF");
    }
    SchemeJob large(Part(1024, 32, 16));
    Configure(large);
    large.host.SetOptionFlag(8, 0);
    large.Build(kGbbm2);
    large.PowerUp(std::vector<u8>(256, 0));
    EXPECT_EQ(Hex(PageOf(large, 208, 0).socket[0].data() + 2048, 8), "FF FF FF FF FE FF FF FF");
}

// A socket with more listed bad blocks than the maps hold, and the RBA boundary.
TEST(Gbbm2, SocketFailures) {
    struct Case {
        const char* what;
        u32 listed;
        std::vector<std::string> lines;
        std::vector<std::string> failures;
    };
    const Case cases[] = {
        {"127 build the maps", 127, {}, {}},
        {"128 fail DUT 0", 128, {"Map table is too small for 128 blocks on DUT1 \n"}, {"6 1 0 value 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SchemeGeometry g = Part(512, 16, 8, 2048);
        g.pages_per_blk = 2;
        SchemeJob job(g);
        Configure(job, Areas{1000, 1800, 248, 0});
        std::vector<u8> bad(2048, 0);
        for (u32 b = 0; b < c.listed; ++b) bad[1 + b] = 1;
        job.Build(kGbbm2);
        job.host.ClearCalls();
        job.PowerUp(bad);
        EXPECT_EQ(LogWith(job, "Map table is too small"), c.lines);
        EXPECT_EQ(Failures(job), c.failures);
    }
}

TEST(Gbbm2, RbaOfThreeAllowsNoBadBlock) {
    SchemeJob job(Part(512, 16, 8));
    Configure(job, Areas{128, 253, 3, 0});
    job.Build(kGbbm2);
    EXPECT_EQ(job.Scheme().m_blk_bad_max, 0u);
    job.host.ClearCalls();
    job.PowerUp(parttest::BadArray(256, {{7}}));
    EXPECT_EQ(Failures(job), std::vector<std::string>{"6 1 0 value 1"});
    EXPECT_EQ(LogWith(job, "To many bad blocks"), std::vector<std::string>{"To many bad blocks on Skt4, need:2 blocks"});
}

TEST(Gbbm2, UnlockedStartAtTheUbaKeepsOnlyBlocksBelowItLocked) {
    SchemeJob job(Part(512, 16, 8));
    Configure(job, Areas{16, 208, 48, 16});
    job.Build(kGbbm2);
    job.PowerUp(parttest::BadArray(256, {{20}}));
    EXPECT_EQ(Hex(PageOf(job, 194, 4).socket[0].data(), 8), "FE FC 01 00 FF FF FF FF");  // locked map (PCB 2)
    EXPECT_EQ(Hex(PageOf(job, 192, 4).socket[0].data(), 8), "FE FC 01 00 14 00 02 00");  // unlocked map
}

TEST(Gbbm2, RefusesLayoutsItCannotWrite) {
    struct Case {
        const char* what;
        u32 main_words, spare_words;
        u8 bus;
        Areas areas;
        const char* missing;
        u32 img_blocks;
        u32 code;
        const char* text;
    };
    const Case cases[] = {
        {"image past the device", 512, 16, 8, {}, nullptr, 300, 553, "Image blks exceed device blks"},
        {"UBA past the device", 512, 16, 8, {128, 208, 48, 256}, nullptr, 256, 553, "UBA area exceeds device size."},
        {"RBA past the device", 512, 16, 8, {128, 210, 48, 0}, nullptr, 256, 553, "RBA area exceeds device size."},
        {"RBA short of the end", 512, 16, 8, {128, 200, 48, 0}, nullptr, 256, 553, "RBA area is not at the end of the device"},
        {"UBA in the RBA", 512, 16, 8, {220, 208, 48, 210}, nullptr, 256, 553, "UBA start block is in RBA area."},
        {"unlocked below the UBA", 512, 16, 8, {8, 208, 48, 16}, nullptr, 256, 553, "Start of second partition is below UBA start"},
        {"unlocked at the RBA", 512, 16, 8, {208, 208, 48, 0}, nullptr, 256, 553, "Start of second partition overlaps with RBA area"},
        {"image short of UBA and RBA", 512, 16, 8, {}, nullptr, 40, 553, "Image blks do not reach past UBA start and RBA area"},
        {"RBA of two", 512, 16, 8, {128, 254, 2, 0}, nullptr, 256, 553, "RBA area: Number of blocks must be 3 or more."},
        {"no OS: Number of blocks", 512, 16, 8, {}, "OS: Number of blocks", 256, 553, "Missing parameter: OS: Number of blocks"},
        {"1024 words on 8 bits", 1024, 32, 8, {}, nullptr, 256, 552, "Not defined spare area."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SchemeGeometry g = Part(c.main_words, c.spare_words, c.bus);
        g.img_blocks = c.img_blocks;
        SchemeJob job(g);
        Configure(job, c.areas);
        if (c.missing != nullptr) job.host.EraseValue(c.missing);
        const sim::HostError e = ExpectHostError([&] { job.Build(kGbbm2); });
        EXPECT_EQ(e.code, c.code);
        EXPECT_EQ(e.text, c.text);
        EXPECT_EQ(e.file, kFile);
    }
}

// Pages without a control-page layout stop the scan that builds the pages.
TEST(Gbbm2, PageSizesWithoutControlPagesStopTheScan) {
    struct Case {
        u32 main_words, spare_words;
        const char* text;
        const char* console;
    };
    const Case cases[] = {
        {256, 8, "Under development.", nullptr},
        {4096, 128, "Not defined spare area.", "m_page_size = 4096\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.main_words);
        SchemeGeometry g = Part(c.main_words, c.spare_words, 8);
        g.pages_per_blk = 2;
        SchemeJob job(g);
        Configure(job);
        job.Build(kGbbm2);
        const sim::HostError e = ExpectHostError([&] { job.PowerUp(std::vector<u8>(256, 0)); });
        EXPECT_EQ(e.code, 552u);
        EXPECT_EQ(e.text, c.text);
        if (c.console != nullptr) {
            EXPECT_NE(sim::DebugConsole::Get().Text().find(c.console), std::string::npos);
        }
    }
}

// On this part's 2048 words the control pages are not defined: the first one stops the job.
TEST(Gbbm2, LargePagesOf2048WordsStopAtTheFirstControlPage) {
    SchemeGeometry g = Part(2048, 224, 8);
    g.pages_per_blk = 2;
    SchemeJob job(g);
    Configure(job);
    job.Build(kGbbm2);
    job.PowerUp(std::vector<u8>(256, 0));
    const sim::HostError e = ExpectHostError([&] { PageOf(job, 208, 0); });
    EXPECT_EQ(e.code, 552u);
    EXPECT_EQ(e.text, "Under development.");
}

TEST(Gbbm2Spare, SmallAndLargePageMarkers) {
    SchemeJob job(Part(512, 16, 8));
    Configure(job);
    auto& scheme = dynamic_cast<BBMgr_GbbmEngine&>(job.Build(kGbbm2));
    std::vector<u8> page(528, 0xFF);
    scheme.m_usRBAStartNo = 0;
    scheme.SetSpareAreaValues(page.data(), page.data() + 512, 3);
    EXPECT_EQ(Hex(page.data() + 512, 4), "02 00 00 FE");
    std::vector<u8> none(528, 0xFF);
    scheme.SetSpareAreaValues(none.data(), none.data() + 512, 1);
    EXPECT_EQ(none, std::vector<u8>(528, 0xFF));
    std::vector<u8> large(16, 0xFF);
    scheme.SetSpareAreaValuesLargeDW(large.data(), 4);
    EXPECT_EQ(Hex(large.data(), 8), "FF FF FF FF FF FE FF FF");
    const sim::HostError e = ExpectHostError([&] { scheme.SetSpareAreaValuesLargeDW(large.data(), 5); });
    EXPECT_EQ(e.code, 552u);
    EXPECT_EQ(e.text, "Not a special block.");
    EXPECT_NE(sim::DebugConsole::Get().Text().find("special_block = 5\n"), std::string::npos);
    // 4096 blocks of 32 pages: the last block's page 4095 x 32.
    scheme.m_dev_blocks = 4096;
    scheme.m_pages_per_blk = 32;
    std::vector<u8> locked(528, 0xFF);
    scheme.SetSpareAreaValues(locked.data(), locked.data() + 512, 2);
    EXPECT_EQ(Hex(locked.data() + 512, 3), "E0 FF 01");
}

TEST(Gbbm2, BlocksAndPagesOutOfRangeRaise40) {
    SchemeJob job(Part(512, 16, 8));
    Configure(job);
    job.Build(kGbbm2);
    job.PowerUp(std::vector<u8>(256, 0));
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"block past the PCBs", [&] { u32 p[4]; job.Scheme().BlockNumTranslate(211, p); }},
        {"block past the count", [&] { u32 p[4]; job.Scheme().BlockNumTranslate(212, p); }},
        {"page past the block", [&] { PageOf(job, 208, 9); }},
        {"PCB index 3", [&] { PageOf(job, 211, 0); }},
    };
    gbbmtest::ExpectRaise40(cases);
}

}  // namespace
