// "ROSTANE" (0xda): 20 reserved blocks per 1024 below the last two, the walk from N - 3, the
// 16-bit table page with its Hamming code in page 0 of the last two blocks, and the failure
// of a socket the reserved area cannot serve.
#include <gtest/gtest.h>

#include "tests/bbm_vrx2/Vrx2TestUtil.h"

using namespace vrx2test;

namespace {

// Only blocks 0 .. 15 and the two table blocks stay selected, so a program pass stays short.
SchemeJob& Started(SchemeJob& job) {
    job.Build(kRostane);
    SelectFew(job, 16, 2046);
    return job;
}

struct TableCase {
    const char* what;
    std::vector<u32> bad;  // on DUT 2
    const char* table;     // the page's first bytes; FFh follow
    std::vector<std::string> lines;            // the table-area lines
    std::vector<std::pair<u32, u32>> moved;    // logical -> DUT 2's device block
};

const TableCase kTables[] = {
    {"no bad block", {}, "81 7E 00 00", {}, {{5, 5}, {2006, 2006}, {2046, 2046}, {2047, 2047}}},
    {"bad 5 and 9", {5, 9}, "81 7E 02 00 05 00 FD 07 09 00 FC 07", {}, {{5, 2045}, {9, 2044}, {6, 6}}},
    // 9's walk skips the listed 2044; 2044 itself is passed over with replacement 0.
    {"bad 5, 9 and reserved 2044", {5, 9, 2044}, "81 7E 03 00 05 00 FD 07 09 00 FB 07 FC 07 00 00", {},
     {{5, 2045}, {9, 2043}, {2044, 2044}}},
    {"reserved start 2006", {2006}, "81 7E 01 00 D6 07 FD 07", {}, {{2006, 2045}}},
    {"reserved 2007", {5, 2007}, "81 7E 01 00 05 00 FD 07 D7 07 00 00", {}, {{5, 2045}, {2007, 2007}}},
    {"reserved top 2045", {2045}, "81 7E 00 00 FD 07 00 00", {}, {{2045, 2045}}},
    // A bad table block keeps the table; its list entry leaves a slot of FFh.
    {"table block 2046", {5, 2046}, "81 7E 01 00 05 00 FD 07 FF FF FF FF",
     {"Not enough blocks for bad block table area 1 on DUT2 \n"}, {{5, 2045}, {2046, 2046}}},
    {"table blocks 2046 and 2047", {2046, 2047}, "81 7E 00 00 FF FF FF FF FF FF FF FF",
     {"Not enough blocks for bad block table area 1 on DUT2 \n", "Not enough blocks for bad block table area 2 on DUT2 \n"},
     {{2047, 2047}}},
};

class RostaneTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(RostaneTable, PairsMapsAndBothCopies) {
    const TableCase& c = GetParam();
    SchemeJob job(Part(2048, 2048));
    Started(job);
    // The table-area reports' answers are not used; the host keeps a reported socket in the
    // job, so its pages show.
    job.host.AnswerMisCompares({0, 0});
    job.host.SetTakeFailedSocketsOut(false);
    job.PowerUp(BadOn(2048, 0x4, c.bad));
    EXPECT_EQ(LogLines(job, "Not enough"), c.lines);
    EXPECT_EQ(Failures(job), std::vector<std::string>(c.lines.size(), "6 4 0 0"));
    EXPECT_TRUE(LogLines(job, "Found too many").empty());
    ASSERT_EQ(job.Program(), 0);
    const std::vector<u8> want = RostanePage(c.table);
    EXPECT_EQ(HexAt(job.Device(2).Page(2046, 0), 0, 24), HexAt(want, 0, 24));
    EXPECT_EQ(HexAt(job.Device(2).Page(2046, 0), 2048, 12), HexAt(want, 2048, 12));
    EXPECT_EQ(job.Device(2).Page(2046, 0), want);
    EXPECT_EQ(job.Device(2).Page(2047, 0), want);
    // The table blocks' other pages carry their image data.
    for (u32 p = 1; p < 4; ++p) {
        EXPECT_EQ(job.Device(2).Page(2046, p), job.ImagePage(2046, p));
        EXPECT_EQ(job.Device(2).Page(2047, p), job.ImagePage(2047, p));
    }
    for (auto [logical, phys] : c.moved) EXPECT_EQ(job.Translate(logical), (std::vector<u32>{logical, logical, phys, logical}));
    EXPECT_EQ(job.Device(0).Page(2046, 0), RostanePage("81 7E 00 00"));
    EXPECT_TRUE(job.Verify().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, RostaneTable, ::testing::ValuesIn(kTables),
                         [](const auto& info) { return Underscored(info.param.what); });

// The page without bad blocks, byte for byte: 81 7E 00 00, FFh, and the code of those 512
// bytes in spare bytes 6 to 8.
TEST(Rostane, EmptyTablePage) {
    SchemeJob job(Part(2048, 2048, 1));
    job.Build(kRostane);
    job.PowerUp(Bad(2048, {}));
    const std::vector<u8> page = SchemePage(job, 1, 2047, 0);
    ASSERT_EQ(page.size(), 2048u + 224u);
    EXPECT_EQ(HexAt(page, 0, 4), "81 7E 00 00");
    for (u32 i = 4; i < 2048 + 6; ++i) ASSERT_EQ(page[i], 0xFF) << i;
    // 81 7E 00 00 keeps the line parities of FFh bytes, and its XOR FFh has even columns.
    EXPECT_EQ(HexAt(page, 2048 + 6, 3), "FF FF FF");
    EXPECT_EQ(HexAt(page, 2048 + 6, 3), Hex(HammingReference(page.data())));
    for (u32 i = 2048 + 9; i < page.size(); ++i) ASSERT_EQ(page[i], 0xFF) << i;
}

// Four sockets with different bad blocks: whole table pages, image pages and replaced data.
TEST(Rostane, FourSocketsWholePages) {
    SchemeJob job(Part(2048, 2048));
    Started(job);
    // The sockets with a bad table block are reported; the host keeps them in the job.
    job.host.SetTakeFailedSocketsOut(false);
    job.PowerUp(Bad(2048, {{3, 0x1}, {7, 0x1}, {2006, 0x2}, {2046, 0x2}, {5, 0x4}, {10, 0x4}, {2044, 0x4}, {2045, 0x4},
                           {11, 0x8}, {2030, 0x8}, {2047, 0x8}}));
    EXPECT_EQ(LogLines(job, "Not enough"), (std::vector<std::string>{"Not enough blocks for bad block table area 1 on DUT3 \n",
                                                                     "Not enough blocks for bad block table area 2 on DUT1 \n"}));
    EXPECT_EQ(Failures(job), (std::vector<std::string>{"6 2 0 1", "6 8 0 1"}));
    ASSERT_EQ(job.Program(), 0);
    const char* tables[4] = {
        "81 7E 02 00 03 00 FD 07 07 00 FC 07",
        "81 7E 01 00 D6 07 FD 07 FF FF FF FF",
        "81 7E 04 00 05 00 FB 07 0A 00 FA 07 FC 07 00 00 FD 07 00 00",
        "81 7E 01 00 0B 00 FD 07 EE 07 00 00 FF FF FF FF",
    };
    for (int dut = 0; dut < 4; ++dut) {
        SCOPED_TRACE(dut);
        const std::vector<u8> want = RostanePage(tables[dut]);
        EXPECT_EQ(job.Device(dut).Page(2046, 0), want);
        EXPECT_EQ(job.Device(dut).Page(2047, 0), want);
        for (u32 p = 1; p < 4; ++p) {
            EXPECT_EQ(job.Device(dut).Page(2046, p), job.ImagePage(2046, p));
            EXPECT_EQ(job.Device(dut).Page(2047, p), job.ImagePage(2047, p));
        }
    }
    EXPECT_EQ(job.Device(0).Page(2045, 1), job.ImagePage(3, 1));
    EXPECT_EQ(job.Device(0).Page(2044, 2), job.ImagePage(7, 2));
    EXPECT_EQ(job.Device(2).Page(2043, 0), job.ImagePage(5, 0));
    EXPECT_EQ(job.Device(2).Page(2042, 3), job.ImagePage(10, 3));
    EXPECT_EQ(job.Device(3).Page(2045, 1), job.ImagePage(11, 1));
    EXPECT_EQ(job.Translate(2006), (std::vector<u32>{2006, 2045, 2006, 2006}));
    EXPECT_EQ(job.Translate(10), (std::vector<u32>{10, 10, 2042, 10}));
    EXPECT_TRUE(job.Verify().empty());
}

// The first 160 main bytes and the first 64 spare bytes of each table page on the console.
TEST(Rostane, DumpsEachTablePage) {
    SchemeJob job(Part(2048, 2048, 1));
    job.Build(kRostane);
    const size_t before = Console().size();
    job.PowerUp(BadOn(2048, 0x1, {5, 9}));
    const std::string console = Console().substr(before);
    EXPECT_NE(console.find("81 7E 02 00 05 00 FD 07 09 00 FC 07 FF FF FF FF \n"), std::string::npos);
    const std::string ff = "FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF \n";
    // Main: nine all-FFh lines per socket; spare: three per socket after the code's line, and
    // that one too on the three empty tables (their code is FF FF FF).
    EXPECT_EQ(skiptest::Count(console, ff), 4 * (9 + 3) + 3);
    const std::vector<u8> spare = Bytes(HexAt(SchemePage(job, 0, 2046, 0), 2048, 16));
    EXPECT_NE(console.find(Hex(spare) + " \n"), std::string::npos);
}

// 40 listed blocks below the reserved start need 40 replacements; the walk hands out 2007 to
// 2045 only. The last entry would keep its bad block with image data: the socket fails.
TEST(Rostane, ASocketTheReservedAreaCannotServeFails) {
    const std::vector<TooManyCase> cases = {
        {"39 below the reserved area", {{100, 39}}, nullptr, 0, 0},
        {"40 below the reserved area", {{100, 40}}, "Found too many bad blocks: 40, on DUT4, max allowed is 39 \n", 139, 139},
        {"39 below and the reserved start", {{100, 39}, {2006, 1}}, "Found too many bad blocks: 40, on DUT4, max allowed is 39 \n",
         2006, 2006},
        {"30 below, 10 reserved", {{100, 30}, {2010, 10}}, "Found too many bad blocks: 40, on DUT4, max allowed is 29 \n", 129, 129},
        {"29 below, 10 reserved", {{100, 29}, {2010, 10}}, nullptr, 0, 0},
    };
    ExpectTooMany(kRostane, 2048, 0, 2045, cases);
}

TEST(Rostane, AnnouncesCapsAndSelects) {
    SchemeJob job(Part(2048, 2048, 1));
    const size_t before = Console().size();
    job.Build(kRostane);
    EXPECT_NE(Console().find("2046 , 2047 \n", before), std::string::npos);
    EXPECT_EQ(LogLines(job, "Device Total"), std::vector<std::string>{"Device Total Blocks=2048, Reserved Area Blocks = 40"});
    EXPECT_EQ(LogLines(job, "User Block"), std::vector<std::string>{"User Block Start=0"});
    EXPECT_EQ(job.Scheme().m_blk_bad_max, 40u);
    EXPECT_EQ(job.Scheme().NumBlocksProgGet(), 2048u);
    EXPECT_EQ(job.Scheme().NumBlocksReadGet(), 2048u);
    std::vector<std::string> want = {"1 2046 1", "1 2047 1", "apply"};
    for (u32 b = 2006; b < 2046; ++b) want.push_back("1 " + std::to_string(b) + " 0");
    want.push_back("apply");
    EXPECT_EQ(Selection(job), want);
    EXPECT_TRUE(job.host.Selected(1, 2005));
    EXPECT_EQ(job.host.CallsOf("MemAlloc").size(), 8u);  // maps and table pages, no fill page
    job.Destroy();
    EXPECT_NE(Console().find("BBMgrROSTANE: dtor\n"), std::string::npos);
}

struct GeometryCase {
    u32 dev;
    u32 reserved_start, reserved, table;
};

// The table always lies on the last two blocks, whatever the device size.
TEST(Rostane, PositionsFollowTheDevice) {
    const GeometryCase cases[] = {
        {2048, 2006, 40, 2046}, {1024, 1002, 20, 1022}, {4096, 4014, 80, 4094}, {3072, 3010, 60, 3070}, {1000, 998, 0, 998},
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(c.dev);
        SchemeJob job(Part(c.dev, 1, 1));
        auto& s = static_cast<BBMgr_VRXTable&>(job.Build(kRostane));
        EXPECT_EQ(s.m_usRBAStart, c.reserved_start);
        EXPECT_EQ(s.m_usRBANum, c.reserved);
        EXPECT_EQ(s.m_usBBTBlock, c.table);
        EXPECT_EQ(s.m_usBBTDupBlock, c.table + 1);
        EXPECT_EQ(s.m_blk_bad_max, std::min(40u, c.reserved));
        EXPECT_EQ(s.NumBlocksProgGet(), c.dev);
        std::vector<std::string> want = {"1 " + std::to_string(c.table) + " 1", "1 " + std::to_string(c.table + 1) + " 1", "apply"};
        for (u32 b = c.reserved_start; b < c.reserved_start + c.reserved; ++b) want.push_back("1 " + std::to_string(b) + " 0");
        want.push_back("apply");
        EXPECT_EQ(Selection(job), want);
        job.PowerUp(Bad(c.dev, {}));
        EXPECT_EQ(job.Translate(c.table), (std::vector<u32>(4, c.table)));
        EXPECT_EQ(job.Translate(c.table + 1), (std::vector<u32>(4, c.table + 1)));
    }
}

// Spare areas below 64 bytes get only what they hold of the 64-byte spare image.
TEST(Rostane, SmallSpareAreasTakeWhatFits) {
    for (u32 spare : {8u, 16u, 64u}) {
        SCOPED_TRACE(spare);
        SchemeGeometry g = Part(2048, 2048, 1);
        g.spare_words = spare;
        SchemeJob job(g);
        job.Build(kRostane);
        job.PowerUp(BadOn(2048, 0x2, {5}));
        EXPECT_EQ(SchemePage(job, 1, 2046, 0), RostanePage("81 7E 01 00 05 00 FD 07", 2048, spare));
    }
}

TEST(Rostane, InitializeRefusesBeforeItAllocates) {
    const std::tuple<u32, u32, const char*> cases[] = {
        {2048, 2049, "Image blks exceed device blks"},
        {1, 1, "RBA area exceeds device size."},  // no room for the two table blocks
        {2, 2, "UBA start block is in RBA area."},  // the table blocks alone: no user area
    };
    for (const auto& [dev, img, text] : cases) {
        SCOPED_TRACE(text);
        SchemeJob job(Part(dev, img, 1));
        auto e = ExpectHostError([&] { job.Build(kRostane); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.text, text);
        EXPECT_EQ(e.file, "..\\BBMgr_RostaneTelecom");
        EXPECT_TRUE(job.host.CallsOf("MemAlloc").empty());
    }
}

// The base PageDataGet runs for the table blocks too: the image must cover all 2048 blocks.
TEST(Rostane, ImageMustCoverTheTableBlocks) {
    SchemeJob job(Part(2048, 2047, 1));
    Started(job);
    job.PowerUp(Bad(2048, {}));
    EXPECT_EQ(job.Program(2046, 1), 0);
    auto e = ExpectHostError([&] { job.Program(2047, 1); });
    EXPECT_EQ(e.code, 40u);
}

}  // namespace
