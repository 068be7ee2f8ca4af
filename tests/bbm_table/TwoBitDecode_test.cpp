// Reading two-bit tables back at power-up ("Generic MPF NFC BBT ECC", 0xdc): page 0 of the
// four last blocks of each socket, the main signature only, accumulating per socket.
#include <gtest/gtest.h>

#include "TableTest.h"

using namespace tbt;

namespace {

// A table page in the 0xdc layout: bitmap byte i at i + 16 x (i / 512), signature at 512.
struct TablePage {
    int dut;
    u32 blk;
    bool main;
    std::map<u32, std::vector<u8>> bitmap;  // page offset -> bytes
};

struct DecodeCase {
    const char* name;
    std::vector<TablePage> pages;
    std::vector<std::pair<u32, u8>> marks;  // the marks the fallback scan finds
    std::vector<std::pair<u32, u8>> want;   // nonzero entries of the array
    std::vector<std::string> failures;
};

std::vector<TablePage> OnAll(u32 blk, std::map<u32, std::vector<u8>> bitmap) {
    std::vector<TablePage> v;
    for (int d = 0; d < 4; ++d) v.push_back({d, blk, true, bitmap});
    return v;
}

std::vector<TablePage> Plus(std::vector<TablePage> a, const std::vector<TablePage>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Decode, TheTablesIntoTheArray) {
    const DecodeCase& c = GetParam();
    SchemeJob job;
    Configure(job, DefaultParts());
    job.Build(kImx);
    for (const TablePage& t : c.pages) {
        auto at = t.bitmap;
        if (at.count(512) == 0) at[512] = t.main ? kMainSig : kMirrorSig;
        const std::vector<u8> page = PageWith(2272, at);
        job.Device(t.dut).Program(t.blk, 0, page.data(), 2272);
    }
    std::vector<u8> marks(2048, 0);
    for (auto [b, m] : c.marks) marks[b] = m;
    job.host.ClearCalls();
    job.PowerUp(marks);
    std::vector<std::pair<u32, u8>> got;
    for (u32 b = 0; b < 2048; ++b)
        if (job.BadBlockArray()[b] != 0) got.emplace_back(b, job.BadBlockArray()[b]);
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(Failures(job), c.failures);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, Decode,
    ::testing::Values(
        DecodeCase{
            "Blocks5And2046", OnAll(2047, {{1, {0xF3}}, {511, {0xCF}}}), {{9, 0xF}}, {{5, 0xF}, {2046, 0xF}}, {}},
        DecodeCase{
            "PairsOneZeroAndZeroOneAreGood", OnAll(2047, {{0, {0x27}}, {1, {0x9C}}}), {}, {{3, 0xF}, {4, 0xF}}, {}},
        DecodeCase{"TheLastSignatureByteIsNotLookedAt",
                   OnAll(2047, {{1, {0xF3}}, {512, {0x42, 0x62, 0x74, 0x30, 0x01, 0xFF, 0x00}}}),
                   {{9, 0xF}},
                   {{5, 0xF}},
                   {}},
        DecodeCase{"AnotherVersionIsNoTable",
                   OnAll(2047, {{1, {0xF3}}, {512, {0x42, 0x62, 0x74, 0x30, 0x02, 0xFF, 0xFF}}}),
                   {{9, 0xF}},
                   {{9, 0xF}},
                   {}},
        DecodeCase{"AMirrorAloneIsNoTable",
                   {{0, 2046, false, {{1, {0xF3}}}}, {1, 2047, false, {{1, {0xF3}}}}},
                   {{7, 0x2}},
                   {{7, 0x2}},
                   {}},
        DecodeCase{"TwoPagesOfOneSocketGiveTheUnion",
                   Plus(OnAll(2044, {{1, {0xF3}}}), OnAll(2047, {{2, {0xFC}}})),
                   {},
                   {{5, 0xF}, {8, 0xF}},
                   {}},
        DecodeCase{"FreshDevicesBesideProgrammedOnesFail",
                   {{0, 2047, true, {{1, {0xF3}}}}, {2, 2045, true, {{25, {0x3F}}}}, {1, 2046, false, {{1, {0x00}}}}},
                   {{9, 0xF}},
                   {{5, 0x1}, {103, 0x4}},
                   {"6 2 16962 value 1", "6 8 16962 value 1"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TwoBitDecode, TheLineOfAFreshDeviceNamesTheLastIndexFound) {
    SchemeJob job;
    Configure(job, DefaultParts());
    job.Build(kImx);
    const std::vector<u8> page = PageWith(2272, {{512, kMainSig}});
    job.Device(0).Program(2045, 0, page.data(), 2272);
    job.Device(1).Program(2045, 0, page.data(), 2272);
    job.Device(2).Program(2045, 0, page.data(), 2272);
    job.PowerUp(std::vector<u8>(2048, 0));
    EXPECT_EQ(LogWith(job, "Fresh and Reprogram"), std::vector<std::string>{"Fresh and Reprogram devices are mixed 1"});
    EXPECT_EQ(Failures(job), std::vector<std::string>{"6 8 16962 value 1"});
}

TEST(TwoBitDecode, NoTableAnswersFalseAndLeavesTheArray) {
    SchemeJob job;
    Configure(job, DefaultParts());
    BadBlockMgr& s = job.Build(kImx);
    EXPECT_EQ(s.BB_InitialHandleBBMark(), 1);
    std::vector<std::vector<u16>> blank(4, std::vector<u16>(2272, 0xFF));
    u16* pages[4] = {blank[0].data(), blank[1].data(), blank[2].data(), blank[3].data()};
    for (int i = 0; i < 4; ++i) {
        int blk = 0, page = -1;
        ASSERT_EQ(s.BB_TableQueryPage(i, blk, page), 1);
        EXPECT_EQ(blk, 2044 + i);
        EXPECT_EQ(page, 0);
        EXPECT_EQ(s.BB_TableAnalyzeResult(i, pages), 1);
    }
    int blk = -7, page = -7;
    EXPECT_EQ(s.BB_TableQueryPage(4, blk, page), 0);
    EXPECT_EQ(blk, -7);
    EXPECT_EQ(s.BB_TableAnalyzeResult(4, pages), 0);
    EXPECT_EQ(s.BB_TableGetNumPages(), 4);
    std::vector<u8> array(2048, 0xAB);
    EXPECT_FALSE(s.BB_GetBadBlockInfo(array.data()));
    EXPECT_EQ(array, std::vector<u8>(2048, 0xAB));
}

// A table that marks the block it was read from leaves it out and changes the selection of
// the device's last block, whichever block was read.
struct SelfCase {
    const char* name;
    u32 level;
    u32 blk;
    std::string line;
    std::vector<std::string> selection;
};

class SelfMark : public ::testing::TestWithParam<SelfCase> {};

TEST_P(SelfMark, ChangesTheLastBlocksSelection) {
    const SelfCase& c = GetParam();
    SchemeJob job;
    Configure(job, DefaultParts());
    job.host.SetValue("Debug Messages in Eventlog", c.level);
    job.Build(kImx);
    // Block 2044 in bitmap byte 511 bits 0-1, block 2047 in bits 6-7.
    const u8 byte = c.blk == 2044 ? 0xFC : 0x3F;
    const std::vector<u8> page = PageWith(2272, {{511, {byte}}, {512, kMainSig}});
    for (int d = 0; d < 4; ++d) job.Device(d).Program(c.blk, 0, page.data(), 2272);
    job.host.ClearCalls();
    job.PowerUp(std::vector<u8>(2048, 0));
    EXPECT_EQ(job.BadBlockArray(), std::vector<u8>(2048, 0));
    EXPECT_EQ(LogWith(job, "BBmark found").size(), 4u);
    EXPECT_EQ(LogWith(job, "BBmark found").at(0), c.line);
    std::vector<std::string> sel;
    for (const auto& call : job.host.Calls()) {
        if (call.op == "SectorSelectSet")
            sel.push_back(std::to_string(call.a) + " " + std::to_string(call.b) + " " + std::to_string(call.c));
        if (call.op == "SectorSelectApply") sel.push_back("A");
    }
    std::vector<std::string> want;
    for (int d = 0; d < 4; ++d) want.insert(want.end(), c.selection.begin(), c.selection.end());
    EXPECT_EQ(sel, want);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, SelfMark,
    ::testing::Values(SelfCase{"LevelOneDisables",
                               1,
                               2047,
                               "BBmark found: s:4 b:2047 i:3 ofst:0, Disabling Erase & Program for BBTABLE block.",
                               {"0 2047 0", "1 2047 0", "A"}},
                      SelfCase{"LevelZeroCountsAsOne",
                               0,
                               2044,
                               "BBmark found: s:4 b:2044 i:0 ofst:0, Disabling Erase & Program for BBTABLE block.",
                               {"0 2047 0", "1 2047 0", "A"}},
                      SelfCase{"LevelTwoEnables",
                               2,
                               2044,
                               "BBmark found: s:4 b:2044 i:0 ofst:0, Enabling Erase & Program for BBTABLE block.",
                               {"0 2047 1", "1 2047 1", "A"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
