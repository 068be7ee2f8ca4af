// "BBM JRM" (0x12c): the ID-tagged partitions, the replacement of the SO-to-RO blocks from
// the spare-block area, the "BBM" table page in page 0 of the "MB" blocks, and the refusals
// of partition tables the gap rule cannot serve.
#include <gtest/gtest.h>

#include <cctype>

#include "bbm/codes/EccGen.h"
#include "tests/bbm_jrm/JrmTestUtil.h"

using namespace jrmtest;

namespace {

struct Part {
    u32 start, end, size, id;
};

// "MB" 0-26 (data 0-25), the boot partition 27-40, "SO" 41-100, "RO" 101-200, the spare-block area 201-260.
const std::vector<Part> kFive = {
    {0, 26, 26, 0x4D42}, {27, 40, 10, 0x4950}, {41, 100, 50, 0x534F}, {101, 200, 90, 0x524F}, {201, 260, 0, 0x5342},
};

void SetLayout(SchemeJob& job, std::vector<Part> parts) {
    parts.resize(16, Part{0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0});
    for (int n = 1; n <= 16; ++n) {
        const Part& p = parts[static_cast<size_t>(n - 1)];
        const std::string k = "JRM Partition " + std::to_string(n) + " ";
        job.host.SetValue(k + "Start", p.start);
        job.host.SetValue(k + "End", p.end);
        job.host.SetValue(k + "Size", p.size);
        job.host.SetValue(k + "ID", p.id);
    }
}

// A job on kFive (or parts) with the first 28 image blocks held.
SchemeJob& Started(SchemeJob& job, const std::vector<Part>& parts = kFive) {
    HoldImage(job, 28);
    SetLayout(job, parts);
    job.Build(kJrm);
    return job;
}

// DUT dut's table page as the scheme hands it out for page 0 of logical block 0.
std::vector<u8> TablePage(SchemeJob& job, int dut) { return SchemePage(job, dut, 0, 0); }

u32 At16(const std::vector<u8>& v, size_t at) { return v[at] | static_cast<u32>(v[at + 1]) << 8; }
u32 At32(const std::vector<u8>& v, size_t at) { return At16(v, at) | At16(v, at + 2) << 16; }
u8 Entry(const std::vector<u8>& page, u32 blk) { return page[32 + blk]; }
u32 PartnerOf(const std::vector<u8>& page, u32 blk) { return At16(page, 372 + 2 * blk); }

std::vector<std::string> Lines(const SchemeJob& job, const std::string& prefix) { return LogLines(job, prefix); }

// The event-log lines that contain needle.
std::vector<std::string> Containing(const SchemeJob& job, const std::string& needle) {
    std::vector<std::string> out;
    for (const auto& l : job.host.EventLog())
        if (l.find(needle) != std::string::npos) out.push_back(l);
    return out;
}

TEST(Jrm, RegistersWithMarkOffsetZeroAndDeviceWideBlocks) {
    SchemeJob job(ThisPart());
    BadBlockMgr& s = Started(job).Scheme();
    EXPECT_EQ(s.GetBadBlockMarkOffset(), 0u);
    EXPECT_EQ(s.NumBlocksProgGet(), 2048u);
    EXPECT_EQ(s.NumBlocksReadGet(), 2048u);
    EXPECT_EQ(s.HasSpecialBBmark(), 0);
    EXPECT_TRUE(job.host.EventLog().size() == 1) << job.host.EventLog().size();
}

// The settings are read n = 1 to 16, Start, End, Size and ID each; ID is required.
TEST(Jrm, ReadsSixtyFourRequiredSettings) {
    SchemeJob job(ThisPart());
    HoldImage(job, 28);
    SetLayout(job, kFive);
    job.Build(kJrm);
    std::vector<std::string> names;
    for (const auto& c : job.host.CallsOf("SFValueGet"))
        if (c.text.rfind("JRM Partition ", 0) == 0) names.push_back(c.text);
    ASSERT_EQ(names.size(), 64u);
    EXPECT_EQ(names[0], "JRM Partition 1 Start");
    EXPECT_EQ(names[1], "JRM Partition 1 End");
    EXPECT_EQ(names[2], "JRM Partition 1 Size");
    EXPECT_EQ(names[3], "JRM Partition 1 ID");
    EXPECT_EQ(names[63], "JRM Partition 16 ID");
}

TEST(Jrm, AMissingIDIsRefused) {
    SchemeJob missing(ThisPart());
    HoldImage(missing, 28);
    SetLayout(missing, kFive);
    missing.host.EraseValue("JRM Partition 7 ID");
    ExpectRefused(missing, kJrm, 553, "Missing parameter: JRM Partition 7 ID", "..\\BBMgr_BBM_JRM");
}

// Blocks without data are deselected partition by partition; each partition's data blocks
// are then selected again.
TEST(Jrm, SelectsEachPartitionsDataBlocks) {
    SchemeJob job(ThisPart());
    Started(job);
    for (u32 b : {0u, 25u, 27u, 36u, 41u, 90u, 101u, 190u}) EXPECT_TRUE(job.host.Selected(1, b)) << b;
    for (u32 b : {26u, 37u, 40u, 91u, 100u, 191u, 200u, 201u, 260u, 261u, 2047u}) EXPECT_FALSE(job.host.Selected(1, b)) << b;
    // 16 applies of the deselection, then one per used partition.
    EXPECT_EQ(job.host.CallsOf("SectorSelectApply").size(), 16u + 5u);
}

struct TableCase {
    const char* what;
    std::vector<u32> bad;  // on DUT 1
    std::vector<std::pair<u32, u8>> entries;     // block table entries that are not FF
    std::vector<std::pair<u32, u32>> partners;   // partner entries that are not FFFF
    std::vector<std::pair<u32, u32>> phys;       // DUT 1's device block of logical blocks
    const char* sums;                            // header bytes 20 to 31
};

const TableCase kTables[] = {
    {"no bad block", {}, {}, {}, {{50, 50}, {201, 201}}, "AC 52 01 00 58 A5 02 00 2C 04 00 00"},
    {"50 replaced by 201", {50}, {{50, 0x01}}, {{50, 201}, {201, 50}}, {{50, 201}, {49, 49}, {51, 51}},
     "AE 51 01 00 57 A2 02 00 29 04 00 00"},
    {"230 in the spare area, then 202", {50, 60, 230}, {{50, 0x01}, {60, 0x01}, {230, 0x00}},
     {{50, 201}, {201, 50}, {60, 202}, {202, 60}, {230, 0}}, {{50, 201}, {60, 202}, {230, 231}},
     "B1 4F 01 00 63 9D 02 00 31 04 00 00"},
    {"201 bad, 50 gets 202", {50, 201}, {{50, 0x01}, {201, 0x00}}, {{50, 202}, {202, 50}, {201, 0}},
     {{50, 202}}, "AF 50 01 00 5A A0 02 00 2A 04 00 00"},
    {"a first entry of 400", {400}, {}, {}, {{50, 50}, {260, 260}}, "AC 52 01 00 58 A5 02 00 2C 04 00 00"},
    {"a skip partition", {30}, {{30, 0x00}}, {}, {{29, 29}, {30, 31}, {36, 37}, {39, 40}, {40, 40}},
     "AD 51 01 00 58 A5 02 00 2C 04 00 00"},
};

class JrmTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(JrmTable, EntriesPartnersAndSums) {
    const TableCase& c = GetParam();
    SchemeJob job(ThisPart());
    Started(job);
    std::vector<u8> bad(2048, 0);
    for (u32 b : c.bad) bad[b] |= 0x2;
    job.PowerUp(bad);
    EXPECT_TRUE(Failures(job).empty());
    const std::vector<u8> page = TablePage(job, 1);
    ASSERT_EQ(page.size(), 2272u);
    EXPECT_EQ(HexAt(page, 0, 20), "42 42 4D 00 20 00 00 00 74 01 00 00 54 01 32 00 04 01 3C 00");
    EXPECT_EQ(HexAt(page, 20, 12), c.sums);
    for (u32 b = 0; b < 340; ++b) {
        u8 want = 0xFF;
        for (auto [blk, v] : c.entries)
            if (blk == b) want = v;
        EXPECT_EQ(Entry(page, b), want) << b;
        u32 partner = 0xFFFF;
        for (auto [blk, v] : c.partners)
            if (blk == b) partner = v;
        EXPECT_EQ(PartnerOf(page, b), partner) << b;
    }
    EXPECT_TRUE(AllFF(page, 1052, 2048));
    for (auto [logical, dev] : c.phys) {
        const std::vector<u32> p = Phys(job, logical);
        EXPECT_EQ(p[1], dev) << logical;
        EXPECT_EQ(p[0], logical) << logical;
    }
    // The other sockets keep an empty table.
    EXPECT_EQ(HexAt(TablePage(job, 0), 20, 12), "AC 52 01 00 58 A5 02 00 2C 04 00 00");
}

INSTANTIATE_TEST_SUITE_P(Cases, JrmTable, ::testing::ValuesIn(kTables), [](const auto& i) { return CaseName(i.param.what); });

// The spare area: the four chunk codes at 2 + 56c, "BM", 0, 1052, and the sum of bytes 0 to 221.
TEST(Jrm, SpareAreaFieldsAndSum) {
    SchemeJob job(ThisPart());
    Started(job);
    job.PowerUp(Bad(2048, {{50, 0x1}}));
    const std::vector<u8> page = TablePage(job, 0);
    const std::vector<u8> spare = Slice(page, 2048, 224);
    for (u32 c = 0; c < 4; ++c) {
        u8 code[3];
        EccGen_S(page.data() + 512 * c, code);
        EXPECT_EQ(HexAt(spare, 2 + 56 * c, 3), Hex(code, 3)) << c;
    }
    // The last chunk is erased bytes.
    EXPECT_EQ(HexAt(spare, 170, 3), "FF FF FF");
    EXPECT_EQ(HexAt(spare, 5, 11), "FF 42 4D 00 00 FF FF 1C 04 00 00");
    u32 sum = 0;
    for (u32 i = 0; i < 222; ++i) sum += spare[i];
    EXPECT_EQ(At16(spare, 222), sum & 0xFFFF);
    for (u32 i = 0; i < 222; ++i) {
        const bool field = (i >= 2 && i < 5) || (i >= 58 && i < 61) || (i >= 114 && i < 117) || (i >= 170 && i < 173) ||
                           (i >= 6 && i < 10) || (i >= 12 && i < 16);
        if (!field) {
            EXPECT_EQ(spare[i], 0xFF) << i;
        }
    }
    EXPECT_EQ(At32(spare, 12), 1052u);
}

// Four sockets with different bad blocks: each gets its own table page, whole and byte for
// byte, into page 0 of every MB block; the other pages of MB blocks are not programmed.
TEST(Jrm, FourSocketsGetTheirOwnWholeTablePagesInTheMBBlocks) {
    SchemeJob job(ThisPart());
    Started(job);
    job.PowerUp(Bad(2048, {{30, 0x1}, {50, 0x2}, {230, 0x2}, {45, 0x4}, {60, 0x4}, {201, 0x4}, {400, 0x4}, {5, 0x8}}));
    ASSERT_TRUE(Failures(job).empty());
    struct Want {
        std::vector<std::pair<u32, u8>> entries;
        std::vector<std::pair<u32, u32>> partners;
        const char* sums;
    };
    const Want want[4] = {
        {{{30, 0x00}}, {}, "AD 51 01 00 58 A5 02 00 2C 04 00 00"},
        {{{50, 0x01}, {230, 0x00}}, {{50, 201}, {201, 50}, {230, 0}}, "AF 50 01 00 59 A0 02 00 29 04 00 00"},
        {{{45, 0x01}, {60, 0x01}, {201, 0x00}}, {{45, 202}, {202, 45}, {60, 203}, {203, 60}, {201, 0}},
         "B1 4F 01 00 60 9D 02 00 2E 04 00 00"},
        {{{5, 0x00}}, {}, "AD 51 01 00 58 A5 02 00 2C 04 00 00"},
    };
    ASSERT_EQ(job.Program(0, 26), 0);
    for (int dut = 0; dut < 4; ++dut) {
        SCOPED_TRACE(dut);
        std::vector<u8> page(2272, 0xFF);
        const std::vector<u8> head = Bytes("42 42 4D 00 20 00 00 00 74 01 00 00 54 01 32 00 04 01 3C 00");
        std::copy(head.begin(), head.end(), page.begin());
        const std::vector<u8> sums = Bytes(want[dut].sums);
        std::copy(sums.begin(), sums.end(), page.begin() + 20);
        for (auto [b, v] : want[dut].entries) page[32 + b] = v;
        for (auto [b, v] : want[dut].partners) {
            page[372 + 2 * b] = static_cast<u8>(v);
            page[373 + 2 * b] = static_cast<u8>(v >> 8);
        }
        u8* spare = page.data() + 2048;
        spare[6] = 0x42, spare[7] = 0x4D, spare[8] = 0, spare[9] = 0;
        spare[12] = 0x1C, spare[13] = 0x04, spare[14] = 0, spare[15] = 0;
        for (u32 c = 0; c < 4; ++c) EccGen_S(page.data() + 512 * c, spare + 2 + 56 * c);
        u32 sum = 0;
        for (u32 i = 0; i < 222; ++i) sum += spare[i];
        spare[222] = static_cast<u8>(sum), spare[223] = static_cast<u8>(sum >> 8);
        // Every MB block with data gets the page; DUT 3 steps over its bad block 5.
        for (u32 b = 0; b < 26; ++b) {
            const u32 dev = dut == 3 && b >= 5 ? b + 1 : b;
            EXPECT_EQ(job.Device(dut).Page(dev, 0), page) << b;
            for (u32 p : {1u, 2u, 63u}) EXPECT_FALSE(job.Device(dut).Written(dev, p)) << b << " page " << p;
        }
        EXPECT_FALSE(job.Device(dut).Written(dut == 3 ? 5 : 26, 0));
    }
    EXPECT_EQ(Phys(job, 5), (std::vector<u32>{5, 5, 5, 6}));
    EXPECT_EQ(Phys(job, 25), (std::vector<u32>{25, 25, 25, 26}));
    EXPECT_EQ(Phys(job, 26), (std::vector<u32>{26, 26, 26, 26}));
    EXPECT_TRUE(SchemePage(job, 0, 26, 1).empty());
    EXPECT_EQ(SchemePage(job, 0, 27, 1), job.ImagePage(27, 1));
}

// The first two blocks behind "MB" must be good: one line per socket naming 27 and 28
// whatever the partition, one MisCompare for all marked DUTs, whose answer is not used.
TEST(Jrm, BadBootBlocksPostOneLinePerSocketAndOneFailure) {
    struct Case {
        std::vector<Part> parts;
        std::vector<std::pair<u32, u8>> bad;
        std::vector<std::string> lines;
        std::vector<Failure> failures;
    };
    std::vector<Part> moved = kFive;
    moved[0].end = moved[0].size = 9;  // MB 0-9, the next partition 10-40
    moved[1] = {10, 40, 10, 0x4950};
    const Case cases[] = {
        {kFive, {{27, 0x1}}, {"4 socket at least one of blk 27 or 28 is bad!!!\n"}, {{0x1, 0, "value 1"}}},
        {kFive, {{28, 0x4}, {27, 0x1}, {29, 0x8}},
         {"4 socket at least one of blk 27 or 28 is bad!!!\n", "2 socket at least one of blk 27 or 28 is bad!!!\n"},
         {{0x5, 0, "value 1"}}},
        {kFive, {{29, 0xF}}, {}, {}},
        {moved, {{11, 0x2}}, {"3 socket at least one of blk 27 or 28 is bad!!!\n"}, {{0x2, 0, "value 1"}}},
        {moved, {{27, 0x2}}, {}, {}},
    };
    for (const Case& c : cases) {
        SchemeJob job(ThisPart());
        Started(job, c.parts);
        job.host.AnswerMisCompares({0});
        job.PowerUp(Bad(2048, c.bad));
        EXPECT_EQ(Containing(job, "at least one of blk"), c.lines);
        EXPECT_EQ(Failures(job), c.failures);
    }
}

// A partition with more bad blocks than spare blocks fails the socket with its 0-based index;
// the blocks the walk cannot place inside the partition keep their own numbers.
TEST(Jrm, AShortPartitionFailsTheSocketAndItsTailKeepsItsNumbers) {
    SchemeJob job(ThisPart());
    Started(job);
    std::vector<u8> bad(2048, 0);
    for (u32 b = 30; b < 35; ++b) bad[b] = 0x4;  // partition 2 (index 1): 5 bad, 4 spare
    job.PowerUp(bad);
    EXPECT_EQ(Lines(job, "Not enough"), std::vector<std::string>{"Not enough blocks in partition 1 on SKT 2 \n"});
    EXPECT_EQ(Failures(job), (std::vector<Failure>{{0x4, 0, "value 1"}}));
    EXPECT_EQ(Phys(job, 29)[2], 29u);
    EXPECT_EQ(Phys(job, 30)[2], 35u);
    EXPECT_EQ(Phys(job, 35)[2], 40u);
    for (u32 b = 36; b <= 40; ++b) EXPECT_EQ(Phys(job, b)[2], b) << b;
    EXPECT_EQ(Phys(job, 41)[2], 41u);
}

// Without enough good blocks in the spare-block area a block of the SO-to-RO range is marked
// replaced with no partner and keeps its own number; the socket is reported.
TEST(Jrm, ABlockWithoutReplacementKeepsItsNumber) {
    std::vector<Part> parts = kFive;
    parts[4] = {201, 203, 0, 0x5342};  // spare-block area 201-202
    SchemeJob job(ThisPart());
    Started(job, parts);
    job.host.AnswerMisCompares({0});
    job.PowerUp(Bad(2048, {{50, 0x2}, {60, 0x2}, {70, 0x2}}));
    EXPECT_EQ(Lines(job, "Fetal"),
              std::vector<std::string>{"Fetal error, unable find replacment for block: Dut 1 blk 70 => \n"});
    EXPECT_EQ(Failures(job), (std::vector<Failure>{{0x2, 0xDEAD, "value 17"}}));
    const std::vector<u8> page = TablePage(job, 1);
    EXPECT_EQ(Entry(page, 70), 0x01);
    EXPECT_EQ(PartnerOf(page, 70), 0xFFFFu);
    EXPECT_EQ(PartnerOf(page, 60), 202u);
    EXPECT_EQ(PartnerOf(page, 203), 0xFFFFu);
    EXPECT_EQ(Phys(job, 70)[1], 70u);
    EXPECT_EQ(Phys(job, 60)[1], 202u);
}

// A layout without "MB", "SO" or "RO" (or with "MB" or "RO" last) goes on with that rule empty.
TEST(Jrm, AMissingPartitionLeavesItsRuleEmpty) {
    struct Case {
        const char* what;
        std::vector<Part> parts;
        std::vector<std::string> lines;
        bool block0_table;  // page 0 of block 0 is a table page
        u32 logical50;     // DUT 1's device block of logical block 50
        u8 entry50;
    };
    std::vector<Part> noMB = kFive, noSO = kFive, noRO = kFive, lastMB = kFive, lastRO = kFive;
    noMB[0].id = 0x4141;
    noSO[2].id = 0x4141;
    noRO[3].id = 0x4141;
    lastMB[0].id = 0x4141;
    lastRO[3].id = 0x4141;
    for (int i = 5; i < 15; ++i) {
        lastMB.push_back({261u + 10 * (i - 5), 270u + 10 * (i - 5), 10, 0x4141});
        lastRO.push_back({261u + 10 * (i - 5), 270u + 10 * (i - 5), 10, 0x4141});
    }
    lastMB.push_back({400, 410, 11, 0x4D42});
    lastRO.push_back({400, 410, 11, 0x524F});
    const char* err = "Error : at least One of partition is incorrect\n";
    const Case cases[] = {
        {"no MB", noMB, {err}, false, 201, 0x01},
        {"no SO", noSO, {err}, true, 51, 0x00},
        {"no RO", noRO, {err}, true, 51, 0x00},
        {"MB last", lastMB, {}, false, 201, 0x01},
        {"RO last", lastRO, {"Please Add SBT area\n"}, true, 51, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SchemeJob job(ThisPart());
        HoldImage(job, 28);
        SetLayout(job, c.parts);
        job.Build(kJrm);
        std::vector<std::string> lines = job.host.EventLog();
        lines.erase(lines.begin());  // the scheme's name
        EXPECT_EQ(lines, c.lines);
        job.PowerUp(Bad(2048, {{1, 0x2}, {50, 0x2}, {401, 0x2}}));
        EXPECT_TRUE(Containing(job, "at least one of blk").empty());
        EXPECT_EQ(Phys(job, 50)[1], c.logical50);
        const std::vector<u8> p0 = SchemePage(job, 1, 0, 0);
        EXPECT_EQ(p0 != job.ImagePage(0, 0), c.block0_table);
        if (c.block0_table) {
            EXPECT_EQ(Entry(p0, 50), c.entry50);
        }
    }
}

// After a stop from the base checks the table pages are still built, the maps are not.
TEST(Jrm, AStopFromTheBaseChecksStillBuildsTheTablePages) {
    SchemeJob job(ThisPart());
    Started(job);
    job.PowerUp(Bad(2048, {{30, 0x1}}));
    EXPECT_EQ(Phys(job, 30)[0], 31u);
    job.host.AnswerMisCompares({0});
    ExpectStopped(job, Bad(2048, {{0, 0x1}, {35, 0x1}, {50, 0x1}}));
    EXPECT_EQ(Lines(job, "Block 0"), std::vector<std::string>{"Block 0 is bad on Skt4"});
    const std::vector<u8> page = TablePage(job, 0);
    EXPECT_EQ(Entry(page, 0), 0x00);
    EXPECT_EQ(Entry(page, 30), 0xFF);
    EXPECT_EQ(Entry(page, 35), 0x00);
    EXPECT_EQ(Entry(page, 50), 0x01);
    EXPECT_EQ(Phys(job, 30)[0], 31u);  // the earlier walk
    EXPECT_EQ(Phys(job, 50)[0], 201u);
}

// Tables the gap rule cannot serve are refused before any deselection.
struct Refusal {
    const char* what;
    int index;  // partition index changed
    Part part;
    const char* text;
};

const Part kUnused{0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0};

const Refusal kRefusals[] = {
    {"partition 1 unused", 0, kUnused, "Partition 1 must be used."},
    {"used behind unused", 3, kUnused, "Partition 5 follows an unused partition."},
    {"overlapping", 2, {40, 100, 50, 0x534F}, "Partition 3 overlaps partition 2."},
    {"descending", 2, {10, 20, 5, 0x534F}, "Partition 3 overlaps partition 2."},
    {"size above the partition", 1, {27, 40, 15, 0x4950}, "Partition 2 Length exceeds partition size."},
    {"data past the device", 4, {201, 2048, 1848, 0x5342}, "Partition 5 data exceed device size."},
    {"end above the device", 4, {201, 2049, 0, 0x5342}, "Partition End Address exceeds device ID."},
};

class JrmRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(JrmRefusal, RaisesFiveFiftyThreeBeforeAnyDeselection) {
    const Refusal& c = GetParam();
    std::vector<Part> parts = kFive;
    parts[static_cast<size_t>(c.index)] = c.part;
    SchemeJob job(ThisPart());
    HoldImage(job, 28);
    SetLayout(job, parts);
    ExpectRefused(job, kJrm, 553, c.text, "..\\BBMgr_BBM_JRM");
    EXPECT_TRUE(job.host.CallsOf("SectorSelectSet").empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, JrmRefusal, ::testing::ValuesIn(kRefusals), [](const auto& i) { return CaseName(i.param.what); });

// An end equal to the device size passes Initialize; the scan then asserts.
TEST(Jrm, AnEndAtTheDeviceSizeAssertsInTheScan) {
    std::vector<Part> parts = kFive;
    parts[4] = {201, 2048, 0, 0x5342};
    SchemeJob job(ThisPart());
    Started(job, parts);
    auto e = ExpectHostError([&] { job.PowerUp(Bad(2048, {})); });
    EXPECT_EQ(e.code, 32u);
    EXPECT_EQ(e.text, "assert failed: endPart<m_dev_blocks");
}

TEST(Jrm, APageTooSmallForTheTableIsRefused) {
    SchemeGeometry g = ThisPart();
    g.main_words = 512;
    g.spare_words = 16;
    SchemeJob job(g);
    HoldImage(job, 28);
    SetLayout(job, kFive);
    ExpectRefused(job, kJrm, 553, "Page too small for the BBM table.", "..\\BBMgr_BBM_JRM");
}

TEST(Jrm, DestructorLines) {
    SchemeJob job(ThisPart());
    Started(job);
    EXPECT_EQ(DestructorLines(job), "BBMgr_BBM_JRM: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n");
}

}  // namespace
