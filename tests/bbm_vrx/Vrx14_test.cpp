// "RBAVRX14" (0x115): the table on block 0 in 528-byte sectors, little-endian, with the
// Reed-Solomon parity; its own base checks without the block-0 check.
#include <gtest/gtest.h>

#include "bbm/codes/RsSector528.h"
#include "tests/bbm_vrx/VrxTestUtil.h"

using namespace vrxtest;

namespace {

// Parity of a sector with zero data and six FFh spare bytes, the same value as the first case of
// RsSector528's KnownSectors.
const char* const kZeroSector = "83 5D 1B FB F9 E3 C5 0A D1 CA";

// Build comes first, so host values that Build should see, such as the required good area, must be
// set before this call. It returns the job it was given and creates nothing the caller must free.
SchemeJob& Started(SchemeJob& job) {
    job.Build(kVrx14);
    SelectFew(job, 12, 960);
    return job;
}

// A page of four 528-byte sectors holding `content` in their data bytes, FFh at sector
// bytes 512 .. 517, the sector's parity at 518 .. 527, zeros in the last 160 bytes.
std::vector<u8> SectorPage(const std::vector<u8>& content) {
    // Four sectors take 4 x 528 = 2112 bytes, which leaves 160 of the 2272 bytes at zero.
    std::vector<u8> page(2048 + 224, 0);
    for (u32 i = 0; i < 4; ++i) {
        u8* sector = page.data() + 528 * i;
        // Content byte 512 goes to page byte 528, as the 16 spare bytes of sector 0 lie between.
        // Content that ends early leaves zeros, so empty content gives a fill page.
        for (u32 c = 0; c < 512 && 512 * i + c < content.size(); ++c) sector[c] = content[512 * i + c];
        std::fill(sector + 512, sector + 518, 0xFF);
        // Must follow the FFh fill, because the parity covers those six bytes as well.
        RsSector528Ecc(sector, sector + 512);
    }
    return page;
}

// Page 0 of block 0 is the table; pages 1 to 3 hold sectors with zero data that still carry valid
// parity, so a reader checking the sectors finds no error in them.
TEST(Vrx14, FillPageSectors) {
    SchemeJob job(Part(2048, 960));
    Started(job);
    job.PowerUp(Bad(2048, {}));
    ASSERT_EQ(job.Program(), 0);
    for (u32 p = 1; p < 4; ++p) {
        const std::vector<u8> page = job.Device(1).Page(0, p);
        for (u32 i = 0; i < 4; ++i) {
            EXPECT_EQ(std::vector<u8>(page.begin() + 528 * i, page.begin() + 528 * i + 512), std::vector<u8>(512, 0));
            EXPECT_EQ(HexAt(page, 528 * i + 512, 6), "FF FF FF FF FF FF");
            EXPECT_EQ(HexAt(page, 528 * i + 518, 10), kZeroSector);
        }
        EXPECT_EQ(std::vector<u8>(page.begin() + 2112, page.end()), std::vector<u8>(160, 0));
    }
}

// One set of bad blocks on socket 2 and the start of the table it gives. After four fixed bytes
// come little-endian words: the pair count, the next reserved block to hand out, then pairs of bad
// block and replacement. Each entry in moved is a logical block and its device block on socket 2.
struct TableCase {
    const char* what;
    std::vector<u32> bad;  // on DUT 2
    const char* content;
    std::vector<std::pair<u32, u32>> moved;
};

// Replacements are handed out downwards from the last block. For bad 5 the pair is 5 and 2047, and
// the next free block is 7FEh = 2046. A bad reserved block met on the way is skipped and still
// counts as a pair, written as zeros after the real ones. Block 960 is reserved too, but the walk
// never gets down to it, so it adds no pair.
const TableCase kTables[] = {
    {"no bad block", {}, "A6 A5 92 81 00 00 00 00 FF 07 00 00", {{1, 1}, {5, 5}, {959, 959}}},
    {"bad 5", {5}, "A6 A5 92 81 01 00 00 00 FE 07 00 00 05 00 00 00 FF 07 00 00", {{5, 2047}, {0, 0}}},
    {"reserved 2047 bad too", {5, 2047},
     "A6 A5 92 81 02 00 00 00 FD 07 00 00 05 00 00 00 FE 07 00 00 00 00 00 00 00 00 00 00", {{5, 2046}}},
    {"bad 959 and 960", {959, 960}, "A6 A5 92 81 01 00 00 00 FE 07 00 00 BF 03 00 00 FF 07 00 00", {{959, 2047}}},
};

class Vrx14Table : public ::testing::TestWithParam<TableCase> {};

// The mask 4h puts the bad blocks on socket 2 alone; socket 0 must still get the table without
// pairs, which shows that the tables are kept apart.
TEST_P(Vrx14Table, TableOnBlock0) {
    const TableCase& c = GetParam();
    SchemeJob job(Part(2048, 960));
    Started(job);
    job.PowerUp(BadOn(2048, 0x4, c.bad));
    EXPECT_TRUE(Failures(job).empty());
    ASSERT_EQ(job.Program(), 0);
    EXPECT_EQ(job.Device(2).Page(0, 0), SectorPage(Bytes(c.content)));
    EXPECT_EQ(job.Device(0).Page(0, 0), SectorPage(Bytes("A6 A5 92 81 00 00 00 00 FF 07 00 00")));
    // Only the third value may differ from the logical block.
    for (auto [logical, phys] : c.moved) EXPECT_EQ(job.Translate(logical), (std::vector<u32>{logical, logical, phys, logical}));
    EXPECT_TRUE(job.Verify().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, Vrx14Table, ::testing::ValuesIn(kTables), [](const auto& info) {
    // Test names may not contain spaces, so they become underscores.
    std::string n = info.param.what;
    for (char& ch : n)
        if (ch == ' ') ch = '_';
    return n;
});

// 63 pairs: 516 content bytes, the last 4 in sector 1's data.
TEST(Vrx14, SixtyThreePairsSpillIntoSector1) {
    SchemeGeometry g = Part(2048, 960);
    // Room for the 63 bad blocks, so the socket does not fail for having too many.
    g.blk_bad_max = 64;
    SchemeJob job(g);
    Started(job);
    std::vector<u8> bad(2048, 0);
    for (u32 b = 10; b < 73; ++b) bad[b] = 0x1;
    job.PowerUp(bad);
    const std::vector<u8> page = SchemePage(job, 0, 0, 0);
    EXPECT_EQ(HexAt(page, 0, 20), "A6 A5 92 81 3F 00 00 00 C0 07 00 00 0A 00 00 00 FF 07 00 00");
    // Page byte 500 starts pair 61: block 71 with 2047 - 61 = 1986 = 7C2h. Pair 62 has its bad
    // block 72 in the last four data bytes of sector 0, and its replacement 1985 = 7C1h in the
    // first four of sector 1.
    EXPECT_EQ(HexAt(page, 500, 12), "47 00 00 00 C2 07 00 00 48 00 00 00");
    EXPECT_EQ(HexAt(page, 512, 6), "FF FF FF FF FF FF");
    EXPECT_EQ(HexAt(page, 528, 8), "C1 07 00 00 00 00 00 00");
    // Joins the data bytes of both sectors without the spare bytes between them, so SectorPage can
    // rebuild the whole page, parity included.
    std::vector<u8> content(page.begin(), page.begin() + 512);
    content.insert(content.end(), page.begin() + 528, page.begin() + 532);
    EXPECT_EQ(page, SectorPage(content));
    EXPECT_EQ(job.Translate(72), (std::vector<u32>{1985, 72, 72, 72}));
}

TEST(Vrx14, FourSocketsWholePages) {
    SchemeJob job(Part(2048, 960));
    Started(job);
    // Each mask has one bit for each socket, so block 3 with 3h is bad on sockets 0 and 1. Socket
    // 0 has used 2047 for block 1 and gives 2046 to block 3, while on socket 1 block 3 gets 2047.
    job.PowerUp(Bad(2048, {{1, 0x1}, {3, 0x3}, {2047, 0x4}, {11, 0x4}, {959, 0x8}}));
    ASSERT_EQ(job.Program(), 0);
    const char* tables[4] = {
        "A6 A5 92 81 02 00 00 00 FD 07 00 00 01 00 00 00 FF 07 00 00 03 00 00 00 FE 07 00 00",
        "A6 A5 92 81 01 00 00 00 FE 07 00 00 03 00 00 00 FF 07 00 00",
        "A6 A5 92 81 02 00 00 00 FD 07 00 00 0B 00 00 00 FE 07 00 00 00 00 00 00 00 00 00 00",
        "A6 A5 92 81 01 00 00 00 FE 07 00 00 BF 03 00 00 FF 07 00 00",
    };
    const std::vector<u8> fill = SectorPage({});
    for (int dut = 0; dut < 4; ++dut) {
        SCOPED_TRACE(dut);
        EXPECT_EQ(job.Device(dut).Page(0, 0), SectorPage(Bytes(tables[dut])));
        for (u32 p = 1; p < 4; ++p) EXPECT_EQ(job.Device(dut).Page(0, p), fill);
    }
    EXPECT_EQ(job.Device(0).Page(2046, 2), job.ImagePage(3, 2));
    EXPECT_EQ(job.Device(1).Page(2047, 2), job.ImagePage(3, 2));
    EXPECT_EQ(job.Device(2).Page(2046, 1), job.ImagePage(11, 1));
    EXPECT_EQ(job.Translate(0), (std::vector<u32>{0, 0, 0, 0}));
    EXPECT_EQ(job.Translate(1), (std::vector<u32>{2047, 1, 1, 1}));
    EXPECT_TRUE(job.Verify().empty());
}

// Block 0 bad: only MapBlocks' line; the table still goes to block 0.
TEST(Vrx14, BadBlock0IsReportedOnceAndKeepsTheTable) {
    SchemeJob job(Part(2048, 960));
    Started(job);
    job.PowerUp(Bad(2048, {{0, 0x2}}));
    EXPECT_TRUE(LogLines(job, "Block 0").empty());
    EXPECT_EQ(LogLines(job, "0 block"), std::vector<std::string>{"0 block is bad block on DUT3 \n"});
    EXPECT_EQ(Failures(job), std::vector<std::string>{"6 2 0 1"});
    EXPECT_EQ(HexAt(SchemePage(job, 1, 0, 0), 0, 20), "A6 A5 92 81 01 00 00 00 FE 07 00 00 00 00 00 00 FF 07 00 00");
}

// The required good area covers blocks 0 to 7. Block 7 on socket 1 gives the area line; the bad
// block 0 on socket 0 does not, and is reported by the mapping instead. Socket 2 has 41 bad
// blocks, and the message names one more than that. The failures come in the order of the checks,
// with the mapping last.
TEST(Vrx14, RequiredGoodAreaAndTooManyFailTheSocket) {
    SchemeJob job(Part(2048, 960));
    job.host.SetValue("Required good block area: Start block", 0);
    job.host.SetValue("Required good block area: Number of blocks", 8);
    Started(job);
    std::vector<u8> bad = Bad(2048, {{0, 0x1}, {7, 0x2}});
    for (u32 b = 100; b < 141; ++b) bad[b] |= 0x4;
    // An answer of 1 lets the run go on after a reported failure; 0 stops it, as the next test
    // shows.
    job.host.AnswerMisCompares({1, 1});
    job.PowerUp(bad);
    EXPECT_EQ(LogLines(job, "Bad block in"), std::vector<std::string>{"Bad block in Required good block area on Skt3"});
    EXPECT_EQ(LogLines(job, "To many"), std::vector<std::string>{"To many bad blocks on Skt2, need:42 blocks"});
    EXPECT_EQ(Failures(job), (std::vector<std::string>{"6 2 0 1", "6 4 0 1", "6 1 0 1"}));
}

TEST(Vrx14, AStopAnswerBuildsNothing) {
    SchemeJob job(Part(2048, 960));
    Started(job);
    std::vector<u8> bad(2048, 0);
    for (u32 b = 100; b < 141; ++b) bad[b] = 0x4;
    job.host.AnswerMisCompares({0});
    auto e = ExpectHostError([&] { job.PowerUp(bad); });
    EXPECT_EQ(e.text, "unexpected number or position of bad blocks see eventlog");
    // Even the four fixed bytes are missing, so the run stopped before the table was written.
    EXPECT_EQ(HexAt(SchemePage(job, 2, 0, 0), 0, 4), "00 00 00 00");
}

TEST(Vrx14, AnnouncesSelectsAndCaps) {
    SchemeGeometry g = Part(2048, 960, 1);
    // More than the page can hold, so Initialize has to lower it. One pair above 254 would need 12
    // + 8 x 255 = 2052 bytes.
    g.blk_bad_max = 300;
    SchemeJob job(g);
    job.Build(kVrx14);
    EXPECT_EQ(LogLines(job, "Device Total"), std::vector<std::string>{"Device Total Blocks=2048, Reserved Area Blocks = 1088"});
    EXPECT_EQ(LogLines(job, "User Block"), std::vector<std::string>{"User Block Start=1"});
    // 12 + 8 x 254 bytes fill the four sectors' 2048 data bytes.
    EXPECT_EQ(job.Scheme().m_blk_bad_max, 254u);
    EXPECT_EQ(job.Scheme().NumBlocksProgGet(), 960u);
    EXPECT_EQ(job.Scheme().NumBlocksReadGet(), 960u);
    // Block 0 is added for the table and applied first; then everything from 960 up, the reserved
    // area, is taken out in a second step.
    std::vector<std::string> want = {"1 0 1", "apply"};
    for (u32 b = 960; b < 2048; ++b) want.push_back("1 " + std::to_string(b) + " 0");
    want.push_back("apply");
    EXPECT_EQ(Selection(job), want);
    std::vector<u8> bad(2048, 0);
    // 255 bad blocks against the cap of 254. The socket is failed but its table is still built,
    // cut to FEh = 254 pairs; the next free block is then 2047 - 254 = 1793 = 701h, and block 255
    // has no pair.
    for (u32 b = 1; b < 256; ++b) bad[b] = 0x8;
    job.host.AnswerMisCompares({1});
    job.PowerUp(bad);
    EXPECT_EQ(LogLines(job, "To many"), std::vector<std::string>{"To many bad blocks on Skt1, need:256 blocks"});
    const std::vector<u8> page = SchemePage(job, 3, 0, 0);
    EXPECT_EQ(HexAt(page, 0, 12), "A6 A5 92 81 FE 00 00 00 01 07 00 00");
    // 12 + 8 x 254 bytes: the last pair ends 4 bytes before sector 3's spare bytes.
    EXPECT_EQ(HexAt(page, 3 * 528 + 500, 18), "FE 00 00 00 02 07 00 00 00 00 00 00 FF FF FF FF FF FF");
    job.Destroy();
    EXPECT_NE(Console().find("BBMgrRBAVRX14: dtor\n"), std::string::npos);
}

TEST(Vrx14, InitializeChecksAndBuffers) {
    {
        // Image and device are the same size, so the image fits and the refusal comes from the
        // area check.
        SchemeJob job(Part(959, 959, 1));
        auto e = ExpectHostError([&] { job.Build(kVrx14); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.text, "RBA area exceeds device size.");
        EXPECT_EQ(e.file, "..\\BBMgr_RBA_VRX14");
    }
    // Each pair is the number of the allocation that fails and the message expected for it.
    ExpectAllocationChecks(Part(2048, 960, 1), kVrx14,
                           {{1, "No enough space for malloc dwBlockMap."},
                            {2, "No enough space for malloc m_pBBTPage."},
                            {9, "No enough space for malloc m_PBankpage."}});
}

}  // namespace
