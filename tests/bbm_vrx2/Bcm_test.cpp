// "BCM Rererved Style" (0xc1): 32 reserved blocks per 1024, the counting walk over the
// entries up to the table block, the table copies' search, whole table pages with the
// GF(2^13) sector code, and the failure of a socket the reserved area cannot serve.
#include <gtest/gtest.h>

#include "tests/bbm_vrx2/Vrx2TestUtil.h"

using namespace vrx2test;

namespace {

// Only blocks 0 .. 15 and the two table blocks stay selected, so a program pass stays short.
SchemeJob& Started(SchemeJob& job) {
    job.Build(kBcm);
    SelectFew(job, 16, 1952);
    SelectFew(job, 1953, 1983);
    return job;
}

struct TableCase {
    const char* what;
    std::vector<u32> bad;  // on DUT 2
    const char* table;     // the page's first bytes
    u32 table_blk, dup_blk;
    std::vector<std::pair<u32, u32>> moved;  // logical -> DUT 2's device block
};

const TableCase kTables[] = {
    {"no bad block", {}, "81 92 A5 A7 00 00 00 00 00 00 07 FF", 1952, 1983, {{5, 5}, {1960, 1960}, {1984, 1984}}},
    {"bad 5 and 9", {5, 9},
     "81 92 A5 A7 00 00 00 02 00 00 07 FD 00 00 00 05 00 00 07 FF 00 00 00 09 00 00 07 FE", 1952, 1983,
     {{5, 2047}, {9, 2046}, {6, 6}}},
    // Replaced and counted, but no pair: pairs come from below the table block.
    {"table block 1952 bad", {1952}, "81 92 A5 A7 00 00 00 01 00 00 07 FE 00 00 00 00 00 00 00 00", 1953, 1983, {}},
    // Between the table blocks: no replacement, no pair, its own number.
    {"block 1960 bad", {1960}, "81 92 A5 A7 00 00 00 00 00 00 07 FF 00 00 00 00 00 00 00 00", 1952, 1983, {{1960, 1960}}},
    {"reserved 2047 bad too", {5, 9, 2047},
     "81 92 A5 A7 00 00 00 03 00 00 07 FC 00 00 00 05 00 00 07 FE 00 00 00 09 00 00 07 FD 00 00 00 00 00 00 00 00",
     1952, 1983, {{5, 2046}, {9, 2045}, {2047, 2047}}},
    {"duplicate block 1983 bad", {1983}, "81 92 A5 A7 00 00 00 00 00 00 07 FF 00 00 00 00 00 00 00 00", 1952, 1982, {}},
    {"block 1951 below the table bad", {1951}, "81 92 A5 A7 00 00 00 01 00 00 07 FE 00 00 07 9F 00 00 07 FF", 1952, 1983,
     {{1951, 2047}}},
};

class BcmTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(BcmTable, PairsMapsAndBothCopies) {
    const TableCase& c = GetParam();
    SchemeJob job(Part(2048, 1986));
    Started(job);
    job.PowerUp(BadOn(2048, 0x4, c.bad));
    EXPECT_TRUE(Failures(job).empty());
    EXPECT_TRUE(LogLines(job, "Not enough").empty());
    EXPECT_TRUE(LogLines(job, "Found too many").empty());
    ASSERT_EQ(job.Program(), 0);
    const std::vector<u8> want = BcmPage(c.table);
    EXPECT_EQ(HexAt(job.Device(2).Page(c.table_blk, 0), 0, 44), HexAt(want, 0, 44));
    EXPECT_EQ(job.Device(2).Page(c.table_blk, 0), want);
    EXPECT_EQ(job.Device(2).Page(c.dup_blk, 0), want);
    EXPECT_EQ(job.Translate(1952)[2], c.table_blk);
    EXPECT_EQ(job.Translate(1983)[2], c.dup_blk);
    // The copies' other pages carry the image data of the table blocks.
    for (u32 p = 1; p < 4; ++p) {
        EXPECT_EQ(job.Device(2).Page(c.table_blk, p), job.ImagePage(1952, p));
        EXPECT_EQ(job.Device(2).Page(c.dup_blk, p), job.ImagePage(1983, p));
    }
    for (auto [logical, phys] : c.moved) EXPECT_EQ(job.Translate(logical), (std::vector<u32>{logical, logical, phys, logical}));
    EXPECT_EQ(job.Device(0).Page(1952, 0), BcmPage("81 92 A5 A7 00 00 00 00 00 00 07 FF"));
    EXPECT_EQ(job.Device(0).Page(1983, 0), BcmPage("81 92 A5 A7 00 00 00 00 00 00 07 FF"));
    EXPECT_TRUE(job.Verify().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, BcmTable, ::testing::ValuesIn(kTables),
                         [](const auto& info) { return Underscored(info.param.what); });

TEST(Bcm, TheTableBlocksListEntryGetsARealReplacement) {
    SchemeJob job(Part(2048, 1986));
    Started(job);
    job.PowerUp(BadOn(2048, 0x4, {1952}));
    const BadBlockMgr::BadBlkTable& e = job.Scheme().m_bad_list[2][0];
    EXPECT_EQ(e.block, 1952u);
    EXPECT_EQ(e.replacement, 2047u);
    // The copy's block takes the table block's place; logical 1953 keeps its own block.
    EXPECT_EQ(job.Translate(1952)[2], 1953u);
    EXPECT_EQ(job.Translate(1953)[2], 1953u);
    EXPECT_EQ(job.Translate(2047)[2], 2047u);
}

// Four sockets with different bad blocks: whole table pages, image pages and replaced data.
TEST(Bcm, FourSocketsWholePages) {
    SchemeJob job(Part(2048, 1986));
    Started(job);
    job.PowerUp(Bad(2048, {{3, 0x1}, {7, 0x1}, {10, 0x2}, {1952, 0x2}, {5, 0x4}, {1960, 0x4}, {2047, 0x4},
                           {11, 0x8}, {12, 0x8}, {1982, 0x8}, {1983, 0x8}, {2046, 0x8}}));
    EXPECT_TRUE(Failures(job).empty());
    ASSERT_EQ(job.Program(), 0);
    const char* tables[4] = {
        "81 92 A5 A7 00 00 00 02 00 00 07 FD 00 00 00 03 00 00 07 FF 00 00 00 07 00 00 07 FE",
        "81 92 A5 A7 00 00 00 02 00 00 07 FD 00 00 00 0A 00 00 07 FF 00 00 00 00 00 00 00 00",
        "81 92 A5 A7 00 00 00 02 00 00 07 FD 00 00 00 05 00 00 07 FE 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
        "81 92 A5 A7 00 00 00 03 00 00 07 FC 00 00 00 0B 00 00 07 FF 00 00 00 0C 00 00 07 FD 00 00 00 00 00 00 00 00 "
        "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
    };
    const u32 place[4][2] = {{1952, 1983}, {1953, 1983}, {1952, 1983}, {1952, 1981}};
    for (int dut = 0; dut < 4; ++dut) {
        SCOPED_TRACE(dut);
        const std::vector<u8> want = BcmPage(tables[dut]);
        EXPECT_EQ(job.Device(dut).Page(place[dut][0], 0), want);
        EXPECT_EQ(job.Device(dut).Page(place[dut][1], 0), want);
        for (u32 p = 1; p < 4; ++p) {
            EXPECT_EQ(job.Device(dut).Page(place[dut][0], p), job.ImagePage(1952, p));
            EXPECT_EQ(job.Device(dut).Page(place[dut][1], p), job.ImagePage(1983, p));
        }
    }
    EXPECT_EQ(job.Device(0).Page(2047, 1), job.ImagePage(3, 1));
    EXPECT_EQ(job.Device(0).Page(2046, 2), job.ImagePage(7, 2));
    EXPECT_EQ(job.Device(1).Page(2047, 0), job.ImagePage(10, 0));
    EXPECT_EQ(job.Device(2).Page(2046, 3), job.ImagePage(5, 3));
    EXPECT_EQ(job.Device(3).Page(2047, 1), job.ImagePage(11, 1));
    EXPECT_EQ(job.Device(3).Page(2045, 1), job.ImagePage(12, 1));
    EXPECT_EQ(job.Translate(12), (std::vector<u32>{12, 12, 12, 2045}));
    EXPECT_TRUE(job.Verify().empty());
}

// The first 160 bytes of each table page go to the debug console.
TEST(Bcm, DumpsEachTablePage) {
    SchemeJob job(Part(2048, 1986));
    Started(job);
    const size_t before = Console().size();
    job.PowerUp(BadOn(2048, 0x1, {5, 9}));
    const std::string console = Console().substr(before);
    EXPECT_NE(console.find("81 92 A5 A7 00 00 00 02 00 00 07 FD 00 00 00 05 \n"
                           "00 00 07 FF 00 00 00 09 00 00 07 FE 00 00 00 00 \n"),
              std::string::npos);
    // Ten lines of 16 bytes per socket: eight all-zero lines on DUT 0, nine on the others.
    EXPECT_EQ(skiptest::Count(console, "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 \n"), 8 + 3 * 9);
}

struct GeometryCase {
    u32 dev, main;
    u32 reserved, table, dup, prog;
};

TEST(Bcm, PositionsFollowTheDevice) {
    const GeometryCase cases[] = {
        {2048, 2048, 64, 1952, 1983, 1986},
        {4096, 4096, 128, 3952, 3967, 3970},
        {4096, 2048, 128, 3936, 3967, 3970},
        {1024, 2048, 32, 960, 991, 994},
        {2048, 512, 64, 1952, 1983, 1986},
        {1000, 2048, 0, 968, 999, 1000},  // the user area is the device
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dev << " blocks of " << c.main);
        SchemeGeometry g = Part(c.dev, 1, 1);
        g.main_words = c.main;
        SchemeJob job(g);
        auto& s = static_cast<BBMgr_VRXTable&>(job.Build(kBcm));
        EXPECT_EQ(LogLines(job, "Device Total"),
                  std::vector<std::string>{"Device Total Blocks=" + std::to_string(c.dev) + ", Reserved Area Blocks"});
        EXPECT_EQ(LogLines(job, "User Block"), std::vector<std::string>{"User Block Start=0"});
        EXPECT_EQ(s.m_usRBAStart, c.dev - c.reserved);
        EXPECT_EQ(s.m_usRBANum, c.reserved);
        EXPECT_EQ(s.m_usBBTBlock, c.table);
        EXPECT_EQ(s.m_usBBTDupBlock, c.dup);
        EXPECT_EQ(s.NumBlocksProgGet(), c.prog);
        EXPECT_EQ(s.NumBlocksReadGet(), c.prog);
        EXPECT_EQ(s.m_blk_bad_max, std::min(40u, c.reserved));
        // Both table blocks first, then the reserved area without data.
        std::vector<std::string> want = {"1 " + std::to_string(c.table) + " 1", "1 " + std::to_string(c.dup) + " 1", "apply"};
        for (u32 b = c.dev - c.reserved; b < c.dev; ++b) want.push_back("1 " + std::to_string(b) + " 0");
        want.push_back("apply");
        EXPECT_EQ(Selection(job), want);
        // The two blocks above the user area are counted but get no data.
        if (c.reserved != 0) {
            EXPECT_FALSE(job.host.Selected(1, c.prog - 2));
            EXPECT_FALSE(job.host.Selected(1, c.prog - 1));
        }
        EXPECT_TRUE(job.host.Selected(1, c.dup));
        EXPECT_TRUE(job.host.CallsOf("MemAlloc").size() == 8);  // maps and table pages, no fill page
        job.Destroy();
        EXPECT_NE(Console().find("BBMgrRBA4BCM: dtor\n"), std::string::npos);
    }
}

TEST(Bcm, FourThousandBlocksOfFourKilobytePages) {
    SchemeGeometry g = Part(4096, 3970, 1);
    g.main_words = 4096;
    SchemeJob job(g);
    job.Build(kBcm);
    SelectFew(job, 8, 3952);
    SelectFew(job, 3953, 3967);
    job.PowerUp(Bad(4096, {{5, 0x1}, {3952, 0x2}, {3967, 0x4}}));
    ASSERT_EQ(job.Program(), 0);
    EXPECT_EQ(job.Device(0).Page(3952, 0), BcmPage("81 92 A5 A7 00 00 00 01 00 00 0F FE 00 00 00 05 00 00 0F FF", 4096));
    EXPECT_EQ(job.Device(0).Page(3967, 0), BcmPage("81 92 A5 A7 00 00 00 01 00 00 0F FE 00 00 00 05 00 00 0F FF", 4096));
    EXPECT_EQ(job.Device(1).Page(3953, 0), BcmPage("81 92 A5 A7 00 00 00 01 00 00 0F FE 00 00 00 00 00 00 00 00", 4096));
    EXPECT_EQ(job.Device(2).Page(3966, 0), BcmPage("81 92 A5 A7 00 00 00 00 00 00 0F FF 00 00 00 00 00 00 00 00", 4096));
    EXPECT_EQ(job.Translate(5), (std::vector<u32>{4095, 5, 5, 5}));
    EXPECT_EQ(job.Translate(3952), (std::vector<u32>{3952, 3953, 3952, 3952}));
    EXPECT_EQ(job.Translate(3967), (std::vector<u32>{3967, 3967, 3966, 3967}));
    EXPECT_EQ(job.Device(0).Page(4095, 0), job.ImagePage(5, 0));
    EXPECT_TRUE(job.Verify().empty());
}

// The duplicate's search steps onto the first copy's block: reported, the answer not used.
TEST(Bcm, DuplicateSearchDownToTheFirstCopyIsReported) {
    for (u8 answer : {1, 0}) {
        SCOPED_TRACE(static_cast<int>(answer));
        SchemeJob job(Part(2048, 1986));
        Started(job);
        std::vector<u8> bad(2048, 0);
        skiptest::BadRun(bad, 1954, 30, 0x1);  // 1954 .. 1983
        bad[1952] = 0x1;
        job.host.AnswerMisCompares({answer});
        job.PowerUp(bad);
        EXPECT_EQ(LogLines(job, "Not enough"), std::vector<std::string>{"Not enough blocks for bad block table area 2 on DUT4 \n"});
        EXPECT_EQ(Failures(job), std::vector<std::string>{"6 1 0 " + std::to_string(answer)});
        EXPECT_EQ(job.Translate(1952)[0], 1953u);
        EXPECT_EQ(job.Translate(1983)[0], 1953u);
    }
    // One good block above the first copy: no report.
    SchemeJob job(Part(2048, 1986));
    Started(job);
    std::vector<u8> bad(2048, 0);
    skiptest::BadRun(bad, 1955, 29, 0x1);  // 1955 .. 1983
    bad[1952] = 0x1;
    job.PowerUp(bad);
    EXPECT_TRUE(LogLines(job, "Not enough").empty());
    EXPECT_TRUE(Failures(job).empty());
    EXPECT_EQ(job.Translate(1983)[0], 1954u);
}

// On 1024 blocks the walk hands out 993 .. 1023 but never 992: a 32nd entry up to the table
// block keeps its bad block, and the socket fails.
TEST(Bcm, ASocketTheReservedAreaCannotServeFails) {
    const std::vector<TooManyCase> cases = {
        {"31 below the table", {{100, 31}}, nullptr, 0, 0},
        {"32 below the table", {{100, 32}}, "Found too many bad blocks: 32, on DUT3, max allowed is 31 \n", 131, 131},
        // The table block counts as an entry to replace; its copy moves up all the same.
        {"the table block last", {{100, 31}, {960, 1}}, "Found too many bad blocks: 32, on DUT3, max allowed is 31 \n", 960,
         961},
        {"30 below, 2 reserved", {{100, 30}, {1000, 2}}, "Found too many bad blocks: 32, on DUT3, max allowed is 29 \n", 129,
         129},
        {"29 below, 2 reserved, 1 above the table", {{100, 29}, {970, 1}, {1000, 2}}, nullptr, 0, 0},
    };
    {
        SchemeJob job(Part(1024, 1, 1));
        job.Build(kBcm);
        EXPECT_EQ(job.Scheme().m_blk_bad_max, 32u);
    }
    ExpectTooMany(kBcm, 1024, 1, 1023, cases);
}

// Below 1024 blocks there is no reserved area: any bad block fails the base check.
TEST(Bcm, NoReservedAreaBelow1024Blocks) {
    SchemeJob job(Part(1000, 1, 1));
    job.Build(kBcm);
    EXPECT_EQ(job.Scheme().m_blk_bad_max, 0u);
    job.host.AnswerMisCompares({1});
    job.PowerUp(Bad(1000, {{5, 0x8}}));
    EXPECT_EQ(LogLines(job, "To many"), std::vector<std::string>{"To many bad blocks on Skt1, need:2 blocks"});
    EXPECT_EQ(Failures(job), std::vector<std::string>{"6 8 0 1"});
}

TEST(Bcm, InitializeRefusesBeforeItAllocates) {
    const std::tuple<u32, u32, const char*> cases[] = {
        {2048, 2049, "Image blks exceed device blks"},
        {31, 1, "RBA area exceeds device size."},  // no room for the table blocks
    };
    for (const auto& [dev, img, text] : cases) {
        SCOPED_TRACE(text);
        SchemeJob job(Part(dev, img, 1));
        auto e = ExpectHostError([&] { job.Build(kBcm); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.text, text);
        EXPECT_EQ(e.file, "..\\BBMgr_RBA4BCM");
        EXPECT_TRUE(job.host.CallsOf("MemAlloc").empty());
    }
}

// The base PageDataGet runs for the table blocks too: the image must reach block 1983.
TEST(Bcm, ImageMustCoverTheDuplicateBlock) {
    SchemeJob job(Part(2048, 1983, 1));
    Started(job);
    job.PowerUp(Bad(2048, {}));
    EXPECT_EQ(job.Program(1952, 1), 0);
    auto e = ExpectHostError([&] { job.Program(1983, 1); });
    EXPECT_EQ(e.code, 40u);
}

}  // namespace
