// "Skip_WQ_BBT_MPF" (0xf4): sixteen partitions' data ranges with the "Skip_WQ_BBT" table.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/bbm_wqbbt/WqBbtTest.h"

using namespace wqtest;
using parttest::Range;

namespace {

const char* const kFile = "..\\BBMgr_Skip_WQ_BBT_MPF";

// N = 128, at most 16 bad blocks, "Hardware ECC" as given, the partitions and their attributes.
void Configure(SchemeJob& job, const std::vector<Part>& parts, long hardwareEcc = 1) {
    Prepare(job, hardwareEcc);
    SetPartitions(job, parts);
}

SchemeGeometry Mpf() { return Geometry(224, 128, 16); }

std::vector<std::string> Calls(const std::vector<u32>& deselected, const std::vector<u32>& selected) {
    std::vector<std::string> out;
    for (u32 b : deselected) out.push_back("-" + std::to_string(b));
    for (u32 b : selected) out.push_back("+" + std::to_string(b));
    out.push_back("A");
    return out;
}

TEST(WqBbtMpf, AllPartitionsUnusedLeaveOnlyTheTables) {
    SchemeJob job(Mpf());
    Configure(job, {});
    job.Build(kMpf);
    EXPECT_EQ(parttest::SelectionCalls(job.host), Calls(Range(0, 127), {127, 126}));
    job.PowerUp(Bad(128, {{7, 1}}));
    for (u32 b : {0u, 7u, 64u, 125u}) EXPECT_EQ(job.Translate(b), (std::vector<u32>{kNo, kNo, kNo, kNo})) << b;
    EXPECT_EQ(job.Translate(127), (std::vector<u32>{127, 127, 127, 127}));
    EXPECT_EQ(job.Program(), 0);
    EXPECT_TRUE(job.Verify().empty());
    EXPECT_EQ(job.Device(0).WrittenBlocks(), (std::vector<u32>{126, 127}));
}

TEST(WqBbtMpf, PartitionsSkipTheirOwnBadBlocks) {
    struct Case {
        const char* what;
        std::vector<std::pair<u32, u8>> bad;
        std::vector<std::pair<u32, std::vector<u32>>> maps;  // logical block -> DUTs 0-3
        std::vector<std::string> failures;
        std::vector<std::string> lines;
    };
    std::vector<std::pair<u32, u8>> eleven;
    for (u32 b = 20; b <= 30; ++b) eleven.push_back({b, 2});
    const Case cases[] = {
        {"bad 3 and 4 on DUT 0",
         {{3, 1}, {4, 1}},
         {{2, {2, 2, 2, 2}}, {3, {5, 3, 3, 3}}, {97, {99, 97, 97, 97}}, {98, {100, 98, 98, 98}}, {99, {101, 99, 99, 99}},
          {110, {110, 110, 110, 110}}},
         {},
         {}},
        {"eleven bad blocks inside on DUT 1", eleven, {{20, {20, 31, 20, 20}}}, {"6 2 0 value 1"},
         {"Not enough blocks in partition 0 on DUT3 \n"}},
        {"a bad block below the second partition", {{105, 4}}, {{110, {110, 110, 110, 110}}, {114, {114, 114, 114, 114}}},
         {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SchemeJob job(Mpf());
        Configure(job, {{0, 99, 90}, {110, 120, 5}});
        job.Build(kMpf);
        EXPECT_EQ(parttest::SelectionCalls(job.host),
                  Calls(Range(0, 127), parttest::Join(parttest::Join(Range(0, 89), Range(110, 114)), {127, 126})));
        job.host.ClearCalls();
        job.PowerUp(Bad(128, c.bad));
        for (const auto& [logical, phys] : c.maps) EXPECT_EQ(job.Translate(logical), phys) << logical;
        EXPECT_EQ(Failures(job), c.failures);
        EXPECT_EQ(LogWith(job, "Not enough blocks"), c.lines);
        EXPECT_EQ(job.Translate(100), (std::vector<u32>{kNo, kNo, kNo, kNo}));
    }
}

TEST(WqBbtMpf, EndAtTheDeviceSizeStopsTheScan) {
    SchemeJob job(Mpf());
    Configure(job, {{100, 128, 10}});
    job.Build(kMpf);
    const sim::HostError e = ExpectHostError([&] { job.PowerUp(std::vector<u8>(128, 0)); });
    EXPECT_EQ(e.code, 32u);
    EXPECT_EQ(e.text, "assert failed: endPart<m_dev_blocks");
}

// A partition up to the top loses logical N - 2 and N - 1 to the tables; its data block
// that lands on a table block fails the socket, one outside the data does not.
TEST(WqBbtMpf, APartitionAtTheTopGivesWayToTheTables) {
    struct Case {
        const char* what;
        Part part;
        std::vector<std::string> failures;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"data below the tables", {0, 127, 100}, {}, {}},
        {"data up to the top", {100, 127, 27}, {"6 4 0 value 1"}, {"Logical block 125 lands on BBT block 125 on DUT2 \n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SchemeJob job(Mpf());
        Configure(job, {c.part});
        job.Build(kMpf);
        job.host.ClearCalls();
        job.PowerUp(Bad(128, {{127, 4}}));
        EXPECT_EQ(job.Translate(127), (std::vector<u32>{127, 127, 126, 127}));
        EXPECT_EQ(job.Translate(126), (std::vector<u32>{126, 126, 125, 126}));
        EXPECT_EQ(job.Translate(125), (std::vector<u32>{125, 125, 125, 125}));
        EXPECT_EQ(Failures(job), c.failures);
        EXPECT_EQ(LogWith(job, "lands on BBT block"), c.lines);
    }
}

TEST(WqBbtMpf, TablePagesAreThoseOfSkipWqBbt) {
    SchemeJob job(Mpf());
    Configure(job, {{0, 99, 90}}, 0);
    job.Build(kMpf);
    job.PowerUp(Bad(128, {{5, 2}, {6, 2}}));
    const u32 P = job.Geometry().PageBytes();
    const std::vector<u8> header = PageOfHex(
        P, {{0, "42 42 54 00 00 00 00 00 00 00 00 00 00 02 00 00 02 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
            {2048, "F8 30 00 00 00 00 00 00 00 00 00 00 00 00 00 00"}});
    EXPECT_TRUE(PageOf(job, 127, 0).socket[1] == header);
    EXPECT_TRUE(PageOf(job, 126, 1).socket[1] ==
                PageOfHex(P, {{1, "C3"}, {2048, "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"}}));
    EXPECT_EQ(job.Program(), 0);
    EXPECT_TRUE(job.Verify().empty());
    EXPECT_EQ(job.Device(1).Page(127, 0), header);
}

TEST(WqBbtMpf, ReadsEachPartitionsAttributeAfterItsLength) {
    SchemeJob job(Mpf());
    Configure(job, {{0, 99, 90}});
    job.Build(kMpf);
    std::vector<std::string> reads = parttest::SettingReads(job.host);
    const auto at = std::find(reads.begin(), reads.end(), "Hardware ECC");
    ASSERT_NE(at, reads.end());
    EXPECT_EQ(std::vector<std::string>(at, at + 9),
              (std::vector<std::string>{"Hardware ECC", "QMP Partition 1 Start", "QMP Partition 1 End",
                                        "QMP Partition 1 Length", "QMP Partition 1 Attribute", "QMP Partition 2 Start",
                                        "QMP Partition 2 End", "QMP Partition 2 Length", "QMP Partition 2 Attribute"}));
    EXPECT_EQ(reads.back(), "QMP Partition 16 Attribute");
}

TEST(WqBbtMpf, RefusesTablesItCannotPlace) {
    struct Case {
        const char* what;
        std::vector<Part> parts;
        const char* missing;  // setting left out
        long work_space;      // -1: 16 pages
        u32 code;
        const char* text;
    };
    const Case cases[] = {
        {"End past the device", {{0, 129, 10}}, nullptr, -1, 553, "Partition End Address exceeds device size."},
        {"overlap", {{0, 99, 90}, {90, 120, 10}}, nullptr, -1, 553, "Partition 2 overlaps partition 1."},
        {"overlap out of order", {{60, 99, 10}, {0, 60, 10}}, nullptr, -1, 553, "Partition 2 overlaps partition 1."},
        {"Length above the size", {{0, 99, 101}}, nullptr, -1, 553, "Partition 1 Length exceeds partition size."},
        {"Start past the device", {{129, 128, 0}}, nullptr, -1, 553, "Partition Start Address is invalid value."},
        {"data past the device", {{100, 128, 29}}, nullptr, -1, 553, "Partition Length is invalid value."},
        {"no attribute", {{0, 99, 90}}, "QMP Partition 1 Attribute", -1, 553, "Missing parameter: QMP Partition 1 Attribute"},
        {"no Hardware ECC", {{0, 99, 90}}, "Hardware ECC", -1, 553, "Missing parameter: Hardware ECC"},
        {"small work space", {{0, 99, 90}}, nullptr, 0x8400, 545,
         "ECC config for BBT 1 \nWork Space not large enough, check Database !!!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SchemeJob job(Mpf());
        Configure(job, c.parts);
        if (c.missing != nullptr) job.host.EraseValue(c.missing);
        if (c.work_space >= 0) job.host.SetWorkSpace(static_cast<u32>(c.work_space));
        const sim::HostError e = BuildError(job, kMpf);
        EXPECT_EQ(e.code, c.code);
        EXPECT_EQ(e.text, c.text);
        EXPECT_EQ(e.file, kFile);
    }
    // Neighbours that touch and End = N - 1 pass.
    SchemeJob job(Mpf());
    Configure(job, {{0, 99, 90}, {100, 127, 28}});
    job.Build(kMpf);
}

}  // namespace
