// "MPF MECC" (0xea): the four-byte Hamming code over the first two sub-pages, the gap of
// 16 bytes from bitmap byte 512 on, and a debug level of 0 that stays 0.
#include <gtest/gtest.h>

#include "TableTest.h"

using namespace tbt;
using parttest::BadArray;

namespace {

SchemeGeometry Mecc(u32 blocks = 2048, u8 bus = 8) {
    SchemeGeometry g;
    g.dev_blocks = g.img_blocks = blocks;
    // 2048 + 64 gives 2112 bytes; the 16-bit form below has 1024 + 32 words, which is the same
    // size.
    g.spare_words = 64;
    if (bus == 16) {
        g.main_words = 1024;
        g.spare_words = 32;
        g.bus_bits = 16;
    }
    return g;
}

const std::vector<u8> kFF4 = {0xFF, 0xFF, 0xFF, 0xFF};

struct MeccCase {
    const char* name;
    u32 blocks;
    u8 bus;
    std::vector<u32> bad;                 // on every socket
    std::map<u32, std::vector<u8>> want;  // page bytes other than FFh
};

class MeccPage : public ::testing::TestWithParam<MeccCase> {};

TEST_P(MeccPage, OfTheMainTable) {
    const MeccCase& c = GetParam();
    SchemeJob job(Mecc(c.blocks, c.bus));
    // The table partition ends at blocks - 1, so the main table is on the last block for 2048 and
    // for 4096 blocks alike.
    Configure(job, {{0, 999, 900}, {1000, c.blocks - 1, 2}});
    job.Build(kMecc);
    job.PowerUp(BadArray(c.blocks, {c.bad, c.bad, c.bad, c.bad}));
    const HandedPage p = PageOf(job, c.blocks - 1, 0);
    ASSERT_EQ(p.mode, BadBlockMgr::DATA_MODE_SET);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(p.socket[s], PageWith(2112, c.want)) << s;
}

// Bitmap byte 512 and later move up by 16 to clear the signature and the first code: block 2048 is
// byte 512, found at 528, with its code at 528 + 519 = 1047. AllGood lists no code bytes although
// the signature is there, so the signature does not enter the code. In the 16-bit row bitmap and
// signature are exchanged in pairs while the code at 519 is not, because it is made after the
// swap.
INSTANTIATE_TEST_SUITE_P(
    Pages, MeccPage,
    ::testing::Values(
        MeccCase{"AllGood", 2048, 8, {}, {{512, kMainSig}}},
        MeccCase{"Block5", 2048, 8, {5}, {{1, {0xF3}}, {512, kMainSig}, {519, {0xFF, 0xFE, 0xFF, 0xFE}}}},
        MeccCase{"Block2048OnAPartOf4096Blocks",
                 4096,
                 8,
                 {2048},
                 {{528, {0xFC}}, {512, kMainSig}, {1047, {0xFF, 0xFE, 0xFF, 0xFE}}}},
        MeccCase{"SixteenBitBusSwapsBeforeTheCodes",
                 2048,
                 16,
                 {5},
                 {{0, {0xF3}}, {512, {0x62, 0x42, 0x30, 0x74, 0xFF, 0x01, 0xFF}}, {519, {0xFF, 0xFE, 0xFF, 0xFE}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// On a 16-bit bus the page goes out swapped before its codes, and the decode of a second
// job on the same devices swaps it back: each socket's bad blocks come from its table.
TEST(MeccTable, ASecondJobOnA16BitBusReadsTheTablesBack) {
    SchemeGeometry g = Mecc(64, 16);
    g.pages_per_blk = 2;
    const std::vector<Part> parts = {{0, 49, 40}, {56, 63, 2}};
    // Index 1 has 63 bad, so its main table sits on 62, and index 3 has no bad block. The
    // read-back thus has to cope with a moved table and with an empty bitmap.
    const std::vector<u8> bad = BadArray(64, {{10}, {63}, {5, 62}, {}});
    std::vector<bbmtest::DeviceImage> saved;
    {
        SchemeJob job(g);
        Configure(job, parts);
        job.Build(kMecc);
        job.PowerUp(bad);
        ASSERT_EQ(job.Program(), 0);
        EXPECT_TRUE(job.Verify().empty());
        // DUT 0: block 10 in bitmap byte 2, at byte 3 on the device.
        const std::vector<u8> main = job.Device(0).Page(63, 0);
        // Block 10 is bits 4-5 of its byte, so FF turns into CF.
        EXPECT_EQ(Bytes(main, 2, 2), (std::vector<u8>{0xFF, 0xCF}));
        EXPECT_EQ(Bytes(main, 512, 6), (std::vector<u8>{0x62, 0x42, 0x30, 0x74, 0xFF, 0x01}));
        EXPECT_TRUE(Failures(job).empty());
        for (int d = 0; d < 4; ++d) saved.push_back(job.Device(d));
    }
    SchemeJob job(g);
    Configure(job, parts);
    job.Build(kMecc);
    for (int d = 0; d < 4; ++d) job.Device(d) = saved[static_cast<size_t>(d)];
    // The marks say all good, so a match with the original list can come only from the tables.
    job.PowerUp(std::vector<u8>(64, 0));
    EXPECT_EQ(job.BadBlockArray(), bad);
    // This text is posted when the scheme falls back to the marks; its absence shows that the
    // tables were accepted.
    EXPECT_TRUE(LogWith(job, "As error met").empty());
    EXPECT_TRUE(Failures(job).empty());
}

TEST(MeccTable, PostsItsLinesAndListsEveryMovedBlock) {
    SchemeJob job(Mecc());
    Configure(job, {{0, 999, 900}, {1000, 2047, 2}});
    job.Build(kMecc);
    job.PowerUp(BadArray(2048, {{5, 1500}}));
    // One line per bad block. Block 5 is pushed on to 6; 1500 lies in the table partition but
    // outside the two blocks kept there, 2047 and 2046, and is listed as mapped to itself.
    EXPECT_EQ(LogWith(job, "SKT:4, Blocks"),
              (std::vector<std::string>{"SKT:4, Blocks mapped 5 --> 6", "SKT:4, Blocks mapped 1500 --> 1500"}));
    job.host.ClearEventLog();
    PageOf(job, 2046, 0);
    // Four code lines for the four sockets, where the linear tables post one per chunk and reach
    // sixteen.
    EXPECT_EQ(job.host.EventLog(),
              (std::vector<std::string>{
                  "PageDataGet Blk:2046 P:0 S:2112 BBT-enabled? 0", "ecc-tbl1Check FF FF FF FF FF FF FF FF FF",
                  "ecc-tbl1Check FF FF FF FF FF FF FF FF FF", "ecc-tbl1Check FF FF FF FF FF FF FF FF FF",
                  "ecc-tbl1Check FF FF FF FF FF FF FF FF FF", "Added BB-TABLE in image.bin 2046 0 31 74"}));
    job.host.ClearEventLog();
    u32 phys[4];
    EXPECT_EQ(job.Scheme().GetPreProgBlock(0, phys), 2047);
    // The text starts with "GD" here, unlike the line that the i.MX scheme posts for the same
    // call.
    EXPECT_EQ(job.host.EventLog(), std::vector<std::string>{"GDPreProgram (BB-table) Block # 2047 "});
}

// Level 0: a read-back and a table page post nothing of their own, and a table that marks
// its own block changes no selection; level 1 does both.
struct LevelCase {
    const char* name;
    u32 level;
    // Lines with "Searching" and with "BB-Signature found", counted together.
    size_t lines;
    // The SectorSelectSet calls made during PowerUp, as their three arguments with blanks between.
    std::vector<std::string> selection;
};

class MeccLevel : public ::testing::TestWithParam<LevelCase> {};

TEST_P(MeccLevel, OfTheReadBack) {
    const LevelCase& c = GetParam();
    SchemeJob job(Mecc());
    Configure(job, {{0, 999, 900}, {1000, 2047, 2}});
    job.host.SetValue("Debug Messages in Eventlog", c.level);
    job.Build(kMecc);
    // F3 in byte 1 marks block 5 and 3F in byte 511 marks block 2047, the block that holds this
    // very table. The code bytes stay FFh, and the table is read all the same.
    const std::vector<u8> page = PageWith(2112, {{1, {0xF3}}, {511, {0x3F}}, {512, kMainSig}});
    for (int d = 0; d < 4; ++d) job.Device(d).Program(2047, 0, page.data(), 2112);
    // Clears the selections made by Build, so that only those of the read-back are left to
    // compare.
    job.host.ClearCalls();
    job.PowerUp(std::vector<u8>(2048, 0));
    // Block 2047 is missing from the result at both levels although the table marks it: the block
    // of the table is not reported as bad.
    EXPECT_EQ(job.BadBlockArray(), BadArray(2048, {{5}, {5}, {5}, {5}}));
    EXPECT_EQ(LogWith(job, "Searching").size() + LogWith(job, "BB-Signature found").size(), c.lines);
    std::vector<std::string> sel;
    for (const auto& call : job.host.Calls())
        if (call.op == "SectorSelectSet")
            sel.push_back(std::to_string(call.a) + " " + std::to_string(call.b) + " " + std::to_string(call.c));
    EXPECT_EQ(sel, c.selection);
    // With level 0 there is no such line, and at(0) would throw on the empty list. "s:4" is socket
    // index 0, and b is the table's block.
    if (c.level == 1) {
        EXPECT_EQ(LogWith(job, "BBmark found").at(0),
                  "BBmark found: s:4 b:2047 i:3, Enabling Erase & Program for BBTABLE block.");
    }
    job.host.ClearEventLog();
    PageOf(job, 2047, 0);
    EXPECT_EQ(LogWith(job, "ecc-tbl1Check").size(), c.level == 0 ? 0u : 4u);
    EXPECT_EQ(LogWith(job, "Added BB-TABLE").size(), c.level == 0 ? 0u : 1u);
}

// At level 1 each of the four sockets leads to two calls for block 2047, with a first argument of
// 0 and then 1, so the pair appears four times.
INSTANTIATE_TEST_SUITE_P(Levels, MeccLevel,
                         ::testing::Values(LevelCase{"ZeroIsSilent", 0, 0, {}},
                                           LevelCase{"OneEnables",
                                                     1,
                                                     5,
                                                     {"0 2047 1", "1 2047 1", "0 2047 1", "1 2047 1", "0 2047 1",
                                                      "1 2047 1", "0 2047 1", "1 2047 1"}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
