// The v2.1 family: 0x73 with the entries 0x10a and 0x125, 0xb6, 0x132 and 0x12a.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/bbm/PartitionTest.h"
#include "bbm/partition/BBMgr_QualcommMPF_21.h"
#include "sim/os/DebugConsole.h"
#include "support/SimEnv.h"

using bbmtest::SchemeGeometry;
using bbmtest::SchemeJob;
using parttest::BadArray;
using parttest::Deselected;
using parttest::Join;
using parttest::Part;
using parttest::Range;
using testsupport::ExpectHostError;

namespace {

const u32 kV21 = 0x73, kR520 = 0xb6, kMultiFormat = 0x132, kLimit = 0x12a;
const u32 kNo = 0xFFFFFFFFu;
const u32 kBlockBytes = (2048 + 224) * 64;  // 145408

void SetTable(bbmtest::RecordingHost& host, const std::vector<Part>& parts, u32 offset = 0) {
    host.SetValue("QMP Max Partitions", static_cast<u32>(parts.size()));
    host.SetValue("QMP Data Offset", offset);
    parttest::SetPartitions(host, parts, static_cast<u32>(parts.size()), 0);
}

using Engine = BBMgr_PartitionEngine<BBMgr_Qualcomm>;
Engine& Eng(BadBlockMgr& s) { return static_cast<Engine&>(s); }

// ---- the v2.1 scheme under three ids

class V21Ids : public ::testing::TestWithParam<u32> {};

TEST_P(V21Ids, WithoutOffsetSelectsAndMapsAsTheSixteenPartitionScheme) {
    SchemeJob job;
    SetTable(job.host, {{0, 99, 90}, {100, 2047, 1900}});
    job.Build(GetParam());
    EXPECT_EQ(Deselected(job.host, 2048), Join(Range(90, 99), Range(2000, 2047)));
    EXPECT_EQ(job.host.CallsOf("SectorSelectApply").size(), 1u);
    job.PowerUp(BadArray(2048, {{5}, {5, 6}}));
    EXPECT_EQ(job.Translate(5), (std::vector<u32>{6, 7, 5, 5}));
    EXPECT_EQ(job.Translate(100), (std::vector<u32>{100, 100, 100, 100}));
    job.Destroy();
    EXPECT_TRUE(sim::DebugConsole::Get().Contains("BBMgr_QualcommMPF_21: dtor\nBBMgr_Qualcomm: dtor\n"));
    EXPECT_EQ(job.host.LiveAllocations(), 0u);
}

INSTANTIATE_TEST_SUITE_P(ThreeEntries, V21Ids, ::testing::Values(0x73u, 0x10au, 0x125u));

TEST(QualcommMPF21, PartitionsAreNumberedFromZeroAfterTheCountAndTheOffset) {
    SchemeJob job;
    SetTable(job.host, {{0, 99, 90}, {100, 2047, 1900}});
    job.Build(kV21);
    EXPECT_EQ(parttest::SettingReads(job.host),
              (std::vector<std::string>{"Required good block area: Start block", "Required good block area: Number of blocks",
                                        "Spare area", "QMP Max Partitions", "QMP Data Offset", "QMP Partition 0 Start",
                                        "QMP Partition 0 End", "QMP Partition 0 Length", "QMP Partition 1 Start",
                                        "QMP Partition 1 End", "QMP Partition 1 Length", "BB Mark position"}));
}

// Two blocks of this part: image blocks 2..91 are partition 0's data on its good blocks from 0.
TEST(QualcommMPF21, ADataOffsetOfTwoBlocksMapsTheWindowFromThePartitionsStart) {
    SchemeJob job;
    SetTable(job.host, {{0, 99, 90}}, 2 * kBlockBytes);
    job.Build(kV21);
    EXPECT_EQ(Eng(job.Scheme()).m_data_offset_blocks, 2u);
    EXPECT_EQ(Deselected(job.host, 2048), Join(Range(0, 1), Range(92, 2047)));
    const auto calls = parttest::SelectionCalls(job.host);
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 4), (std::vector<std::string>{"-0", "-1", "-0", "-1"}));
    EXPECT_EQ(calls[4], "-92");
    job.PowerUp(BadArray(2048, {{}, {4}}));
    EXPECT_EQ(job.Translate(0), (std::vector<u32>{0xFFFFFFFEu, 0xFFFFFFFEu, 0xFFFFFFFEu, 0xFFFFFFFEu}));
    EXPECT_EQ(job.Translate(1), (std::vector<u32>{kNo, kNo, kNo, kNo}));
    EXPECT_EQ(job.Translate(2), (std::vector<u32>{0, 0, 0, 0}));
    EXPECT_EQ(job.Translate(6), (std::vector<u32>{4, 5, 4, 4}));
    EXPECT_EQ(job.Translate(91), (std::vector<u32>{89, 90, 89, 89}));
}

TEST(QualcommMPF21, SettingsThatStopInitialize) {
    struct Case {
        const char* what;
        std::vector<Part> parts;
        u32 offset;
        const char* erase;
        const char* text;
    };
    const Case cases[] = {
        {"offset not whole blocks", {{0, 99, 90}}, 2 * kBlockBytes - 1, nullptr,
         "This algorithm only supports data beginning at a block offset."},
        {"no partitions", {}, 0, nullptr, "Image Error: Number of Partitions set to 0."},
        {"count missing", {{0, 99, 90}}, 0, "QMP Max Partitions", "Missing parameter: QMP Max Partitions"},
        {"offset missing", {{0, 99, 90}}, 0, "QMP Data Offset", "Missing parameter: QMP Data Offset"},
        {"unused partition's end missing", {{0, 99, 90}, {kNo, kNo, kNo}}, 0, "QMP Partition 1 End",
         "Missing parameter: QMP Partition 1 End"},
        {"end beyond the device", {{0, 2049, 90}}, 0, nullptr, "Partition End Address exceeds device size."},
    };
    for (const Case& c : cases) {
        SchemeJob job;
        SetTable(job.host, c.parts, c.offset);
        if (c.erase) job.host.EraseValue(c.erase);
        auto e = ExpectHostError([&] { job.Build(kV21); });
        EXPECT_EQ(e.code, 553u) << c.what;
        EXPECT_EQ(e.text, c.text) << c.what;
        EXPECT_EQ(e.file, "..\\BBMgr_QualcommMPF_21") << c.what;
    }
}

TEST(QualcommMPF21, AnUnusedPartitionSelectsNothingAndAnEndAtTheDeviceStopsTheScan) {
    SchemeJob job;
    SetTable(job.host, {{0, 99, 90}, {kNo, kNo, kNo}, {200, 2048, 50}});
    job.Build(kV21);
    EXPECT_EQ(Deselected(job.host, 2048), Join(Range(90, 199), Range(250, 2047)));
    auto e = ExpectHostError([&] { job.PowerUp(std::vector<u8>(2048, 0)); });
    EXPECT_EQ(e.code, 32u);
    EXPECT_EQ(e.text, "assert failed: endPart<m_dev_blocks");
}

// Signed: count - (size - length) > 0, so a length above the size fails every socket; 0xb6
// compares unsigned and does not.
TEST(QualcommMPF21, TheShortageCompareIsSignedExceptInTheR520Scheme) {
    for (u32 id : {kV21, kR520}) {
        SchemeJob job;
        SetTable(job.host, {{0, 9, 10}, {10, 19, 15}, {20, 29, 8}});
        job.Build(id);
        job.PowerUp(BadArray(2048, {{21, 22, 23}}));
        std::vector<std::string> want;
        if (id == kV21)
            for (int socket = 4; socket >= 1; --socket)
                want.push_back("Not enough blocks in partition 1 on DUT" + std::to_string(socket) + " \n");
        want.insert(want.begin() + (id == kV21 ? 1 : 0), "Not enough blocks in partition 2 on DUT4 \n");
        EXPECT_EQ(parttest::SchemeLogLines(job.host), want) << std::hex << id;
        EXPECT_EQ(job.host.CallsOf("MisCompare").size(), want.size());
    }
}

// ---- marks

TEST(QualcommMPF21, SixtyFourMarkEntriesFromTheMarkPosition) {
    struct Case {
        u32 id, main_words, spare_words;
        u8 bus;
        long position;  // -1: absent
        std::vector<std::pair<u32, u16>> entries;
    };
    const Case cases[] = {
        {kV21, 2048, 224, 8, -1, {{0, 3}, {63, 15}}},
        {kV21, 512, 16, 8, -1, {{5, 3}, {63, 15}}},
        {kV21, 512, 16, 8, 2, {{2, 3}, {5, 3}, {63, 15}}},
        {kV21, 1024, 32, 8, 62, {{0, 3}, {62, 3}, {63, 15}}},  // no page-size check
        {kV21, 256, 8, 16, 5, {{0, 1}, {2, 1}, {63, 15}}},
        {kV21, 256, 8, 16, 125, {{0, 1}, {62, 1}, {63, 15}}},
        {kR520, 256, 8, 16, 5, {{0, 1}, {5, 1}, {63, 15}}},
    };
    for (const Case& c : cases) {
        SchemeGeometry g;
        g.main_words = c.main_words;
        g.spare_words = c.spare_words;
        g.bus_bits = c.bus;
        SchemeJob job(g);
        SetTable(job.host, {{0, 99, 90}});
        if (c.position >= 0) job.host.SetValue("BB Mark position", static_cast<u32>(c.position));
        BadBlockMgr& s = job.Build(c.id);
        EXPECT_EQ(s.HasSpecialBBmark(), 1);
        EXPECT_EQ(job.host.CallsOf("MemAlloc").back().a, 128u);
        EXPECT_EQ(parttest::MarkEntries(s.GetSpecialBBmark(), 64), c.entries) << c.main_words << " " << c.position;
    }
}

TEST(QualcommMPF21, AMarkPositionOnOrPastTheLastEntryOrAnotherBusStops) {
    struct Case {
        u32 id, main_words, spare_words;
        u8 bus;
        u32 position;
        const char* text;
    };
    const Case cases[] = {
        {kV21, 2048, 224, 8, 63, "BB Mark position exceeds the special mark array."},
        {kV21, 256, 8, 16, 126, "BB Mark position exceeds the special mark array."},
        {kR520, 256, 8, 16, 63, "BB Mark position exceeds the special mark array."},
        {kV21, 512, 16, 32, 0, "device data width specified niether 16 nor 8!?"},
    };
    for (const Case& c : cases) {
        SchemeGeometry g;
        g.main_words = c.main_words;
        g.spare_words = c.spare_words;
        g.bus_bits = c.bus;
        SchemeJob job(g);
        SetTable(job.host, {{0, 99, 90}});
        job.host.SetValue("BB Mark position", c.position);
        auto e = ExpectHostError([&] { job.Build(c.id); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.text, c.text) << c.position;
    }
}

// ---- a whole job with a data offset

TEST(QualcommMPF21, ProgramsEachWindowInsideItsPartitionOnFourSockets) {
    SchemeGeometry g;
    g.dev_blocks = 32;
    g.img_blocks = 32;
    g.pages_per_blk = 2;
    g.blk_bad_max = 6;
    g.main_words = 512;
    g.spare_words = 16;
    SchemeJob job(g);
    const std::vector<Part> parts = {{0, 15, 10}, {16, 31, 12}};
    SetTable(job.host, parts, 2 * g.BlockBytes());
    job.Build(kV21);
    EXPECT_EQ(Deselected(job.host, 32), Join(Join(Range(0, 1), Range(12, 17)), Range(30, 31)));
    job.PowerUp(BadArray(32, {{3}, {16, 17}, {}, {9, 10}}));
    EXPECT_TRUE(job.host.CallsOf("MisCompare").empty());
    ASSERT_EQ(job.Program(), 0);
    EXPECT_TRUE(job.Verify().empty());
    EXPECT_EQ(job.Translate(18), (std::vector<u32>{16, 18, 16, 16}));
    EXPECT_EQ(job.Translate(5), (std::vector<u32>{4, 3, 3, 3}));
    for (int k = 0; k < 4; ++k) {
        const std::vector<u8> back = job.Read(k);
        for (const Part& p : parts)
            for (u32 blk = p.start + 2; blk < p.start + 2 + p.length; ++blk) {
                const u32 phys = job.Translate(blk)[static_cast<size_t>(k)];
                EXPECT_GE(phys, p.start) << k << " " << blk;
                EXPECT_LE(phys, p.end) << k << " " << blk;
                for (u32 pg = 0; pg < g.pages_per_blk; ++pg) {
                    EXPECT_EQ(job.Device(k).Page(phys, pg), job.ImagePage(blk, pg)) << k << " " << blk;
                    const size_t off = (static_cast<size_t>(blk) * g.pages_per_blk + pg) * g.PageBytes();
                    EXPECT_TRUE(std::equal(back.begin() + static_cast<long>(off), back.begin() + static_cast<long>(off + g.PageBytes()),
                                           job.ImagePage(blk, pg).begin()));
                }
            }
    }
}

// ---- Haldemiron R520 0.4

TEST(R520, TheFirstPartitionStaysInPlaceUpToItsEndBlockAndABadBlockThereGetsNoData) {
    SchemeGeometry g;
    g.dev_blocks = 32;
    g.img_blocks = 32;
    g.pages_per_blk = 2;
    g.blk_bad_max = 6;
    g.main_words = 512;
    g.spare_words = 16;
    SchemeJob job(g);
    SetTable(job.host, {{0, 9, 10}, {10, 31, 20}});
    BadBlockMgr& s = job.Build(kR520);
    job.PowerUp(BadArray(32, {{}, {3}, {12}}));
    EXPECT_EQ(job.Translate(3), (std::vector<u32>{3, kNo, 3, 3}));
    EXPECT_EQ(job.Translate(8), (std::vector<u32>{8, 8, 8, 8}));
    EXPECT_EQ(job.Translate(9), (std::vector<u32>{kNo, kNo, kNo, kNo}));
    EXPECT_EQ(job.Translate(12), (std::vector<u32>{12, 12, 13, 12}));

    // Sockets without a device block for a selected logical block get nothing for it.
    std::vector<u8> image = job.PatternImage(g, 32);
    ImagePageInfo w{};
    w.beg_data_p = image.data();
    w.end_data_p = image.data() + image.size() - 1;
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
    u8* data[4] = {};
    s.PageDataGet(3, 1, mode, data, w);
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_SET);
    EXPECT_EQ(data[1], nullptr);
    EXPECT_NE(data[0], nullptr);
    s.PageDataGet(9, 0, mode, data, w);
    EXPECT_EQ(data[0], nullptr);
    EXPECT_EQ(data[3], nullptr);
    s.PageDataGet(4, 0, mode, data, w);
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);

    ASSERT_EQ(job.Program(), 0);
    EXPECT_TRUE(job.Verify().empty());
    for (int k = 0; k < 4; ++k) {
        const std::vector<u32> written = job.Device(k).WrittenBlocks();
        EXPECT_EQ(std::count(written.begin(), written.end(), 9u), 0) << k;
        EXPECT_EQ(written.back(), k == 2 ? 30u : 29u) << k;  // nothing wrapped past the device
    }
    EXPECT_FALSE(job.Device(1).Written(3, 0));
    EXPECT_EQ(job.Device(0).Page(3, 0), job.ImagePage(3, 0));
}

TEST(R520, Block7MustBeGoodOnceForEachPartitionAfterTheFirst) {
    struct Case {
        std::vector<Part> parts;
        size_t lines;
    };
    const Case cases[] = {
        {{{0, 9, 10}}, 0},
        {{{0, 9, 10}, {10, 2047, 2000}}, 1},
        {{{0, 9, 10}, {10, 99, 80}, {kNo, kNo, kNo}, {100, 2047, 1900}}, 2},
    };
    for (const Case& c : cases) {
        SchemeJob job;
        SetTable(job.host, c.parts);
        job.Build(kR520);
        job.PowerUp(BadArray(2048, {{}, {}, {7}}));
        const auto log = parttest::SchemeLogLines(job.host);
        EXPECT_EQ(log, std::vector<std::string>(c.lines, "Block#7 is bad on DUT2 \n"));
        const auto mc = job.host.CallsOf("MisCompare");
        ASSERT_EQ(mc.size(), c.lines);
        for (const auto& m : mc) EXPECT_EQ(m.b, 0x4u);
        EXPECT_EQ(job.Translate(7)[2], kNo);
    }
}

// Each candidate is looked up in the whole list: the order of the list does not matter.
TEST(R520, FindsBadBlocksInAListOfAnyOrder) {
    struct Case {
        u32 id;
        std::vector<u32> phys;  // of logical 12, 13, 14
    };
    for (const Case& c : {Case{kR520, {13, 14, 16}}, Case{kV21, {12, 13, 14}}}) {
        SchemeJob job;
        SetTable(job.host, {{0, 9, 10}, {10, 2047, 2000}});
        BadBlockMgr& s = job.Build(c.id);
        s.NewDevicesNotify();
        s.ReportBadBlock(0x1, 15);
        s.ReportBadBlock(0x1, 12);
        ASSERT_FALSE(s.BadBlocksReadNotify());
        EXPECT_EQ((std::vector<u32>{job.Translate(12)[0], job.Translate(13)[0], job.Translate(14)[0]}), c.phys) << std::hex << c.id;
    }
}

// ---- Qualcomm Multi PartFormat 2.1

TEST(MultiFormat21, LogsEachSettingAsReadAndDropsBit31OfEveryLength) {
    SchemeJob job;
    SetTable(job.host, {{0, 99, 0x80000005u}, {100, 2047, 1900}});
    job.Build(kMultiFormat);
    std::vector<std::string> seq;
    bool on = false;
    for (const auto& c : job.host.Calls()) {
        on = on || c.text == "QMP Max Partitions";
        if (on && (c.op == "SFValueGet" || c.op == "EvtLogPost")) seq.push_back(c.text);
    }
    EXPECT_EQ(seq, (std::vector<std::string>{"QMP Max Partitions", "m_num_partitions = 2\n", "QMP Data Offset", "m_data_offset = 0\n",
                                             "QMP Partition 0 Start", "QMP Partition 0 End", "QMP Partition 0 Length",
                                             "QMP Partition 0 Length = 0x5\n", "QMP Partition 1 Start", "QMP Partition 1 End",
                                             "QMP Partition 1 Length", "QMP Partition 1 Length = 0x76c\n", "BB Mark position"}));
    EXPECT_EQ(Deselected(job.host, 2048), Join(Range(5, 99), Range(2000, 2047)));
    job.Destroy();
    EXPECT_TRUE(sim::DebugConsole::Get().Contains("BBMgr_QualcommMultiFormat_21: dtor\nBBMgr_Qualcomm: dtor\n"));
}

TEST(MultiFormat21, TheCountIsLoggedBeforeItsZeroCheck) {
    SchemeJob job;
    SetTable(job.host, {});
    auto e = ExpectHostError([&] { job.Build(kMultiFormat); });
    EXPECT_EQ(e.text, "Image Error: Number of Partitions set to 0.");
    EXPECT_EQ(e.file, "..\\BBMgr_QualcommMultiFormat_21");
    EXPECT_EQ(parttest::SchemeLogLines(job.host), std::vector<std::string>{"m_num_partitions = 0\n"});
}

// ---- QMP v21 En with BB Limitation

std::string AreaName(u32 k, const char* what) { return "BBL Partition " + std::to_string(k) + " " + what; }

void SetArea(bbmtest::RecordingHost& host, u32 k, u32 start, u32 end, u32 max) {
    host.SetValue(AreaName(k, "Start"), start);
    host.SetValue(AreaName(k, "End"), end);
    host.SetValue(AreaName(k, "Maximum Num of BB Allowed"), max);
}

TEST(BBLimitation, ReadsSixteenOptionalAreasFirstAndWithoutThemIsTheV21Scheme) {
    std::vector<std::vector<std::string>> calls;
    std::vector<std::vector<u32>> maps;
    for (u32 id : {kV21, kLimit}) {
        SchemeJob job;
        SetTable(job.host, {{0, 99, 90}, {kNo, kNo, kNo}, {200, 2047, 1800}}, kBlockBytes);
        job.Build(id);
        calls.push_back(parttest::SelectionCalls(job.host));
        job.PowerUp(BadArray(2048, {{5, 6}, {}, {210}}));
        maps.push_back(Join(Join(job.Translate(5), job.Translate(211)), job.Translate(300)));
        EXPECT_TRUE(job.host.CallsOf("MisCompare").empty());
        if (id != kLimit) continue;
        std::vector<std::string> want = {"Required good block area: Start block", "Required good block area: Number of blocks",
                                         "Spare area"};
        for (u32 k = 1; k <= 16; ++k)
            for (const char* w : {"Start", "End", "Maximum Num of BB Allowed"}) want.push_back(AreaName(k, w));
        want.push_back("QMP Max Partitions");
        const auto reads = parttest::SettingReads(job.host);
        EXPECT_EQ(std::vector<std::string>(reads.begin(), reads.begin() + static_cast<long>(want.size())), want);
        job.Destroy();
        EXPECT_TRUE(sim::DebugConsole::Get().Contains("BBMgr_QMP_v21_En_with_BB_Limitation: dtor\nBBMgr_Qualcomm: dtor\n"));
    }
    EXPECT_EQ(calls[0], calls[1]);
    EXPECT_EQ(maps[0], maps[1]);
}

// Area k + 1 belongs to partition k; two blanks before the partition index.
TEST(BBLimitation, TooManyBadBlocksInASpecialAreaFailTheSocket) {
    struct Case {
        u32 max;
        std::vector<u32> bad;  // on DUT 1
        bool fails;
    };
    for (const Case& c : {Case{1, {12, 15}, true}, Case{2, {12, 15}, false}, Case{1, {12, 25}, false}, Case{0, {19}, true},
                          Case{0, {9, 20}, false}}) {
        SchemeJob job;
        SetTable(job.host, {{0, 99, 90}});
        SetArea(job.host, 1, 10, 19, c.max);
        job.Build(kLimit);
        job.PowerUp(BadArray(2048, {{}, c.bad}));
        const auto log = parttest::SchemeLogLines(job.host);
        if (!c.fails) {
            EXPECT_TRUE(log.empty()) << c.max;
            continue;
        }
        EXPECT_EQ(log, std::vector<std::string>{"Actual numbers of BB are over max number of BB allowed in the Special Area  0 on DUT3 \n"});
        const auto mc = job.host.CallsOf("MisCompare");
        ASSERT_EQ(mc.size(), 1u);
        EXPECT_EQ(mc[0].a, 6u);
        EXPECT_EQ(mc[0].b, 0x2u);
    }
}

TEST(BBLimitation, ASocketCanFailTheAreaAndThePartitionAndUnusedPartitionsAreNotChecked) {
    SchemeJob job;
    SetTable(job.host, {{0, 9, 9}, {kNo, kNo, kNo}, {200, 2047, 1800}});
    SetArea(job.host, 1, 0, 9, 0);
    SetArea(job.host, 2, 100, 199, 0);  // partition 1 is unused
    job.Build(kLimit);
    job.PowerUp(BadArray(2048, {{2, 3, 150}}));
    EXPECT_EQ(parttest::SchemeLogLines(job.host),
              (std::vector<std::string>{"Actual numbers of BB are over max number of BB allowed in the Special Area  0 on DUT4 \n",
                                        "Not enough blocks in partition 0 on DUT4 \n"}));
    EXPECT_EQ(job.host.CallsOf("MisCompare").size(), 2u);
}

TEST(BBLimitation, AnAreaEndBeyondTheDeviceStopsBeforeAnyPartitionSetting) {
    SchemeJob job;
    SetTable(job.host, {{0, 99, 90}});
    SetArea(job.host, 3, 10, 2049, 1);
    auto e = ExpectHostError([&] { job.Build(kLimit); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, "BBL Partition End Address exceeds device size.");
    EXPECT_EQ(e.file, "..\\BBMgr_QMP_v21_En_with_BB_Limitation");
    EXPECT_EQ(parttest::SettingReads(job.host).back(), AreaName(3, "Maximum Num of BB Allowed"));
}

// Only the first sixteen partitions have special areas; the others are mapped as usual.
TEST(BBLimitation, PartitionsFromSixteenOnHaveNoSpecialArea) {
    std::vector<Part> parts;
    for (u32 i = 0; i < 20; ++i) parts.push_back({i * 100, i * 100 + 99, 90});
    SchemeJob job;
    SetTable(job.host, parts);
    job.Build(kLimit);
    job.PowerUp(BadArray(2048, {{1850}}));
    EXPECT_TRUE(job.host.CallsOf("MisCompare").empty());
    EXPECT_EQ(job.Translate(1850)[0], 1851u);
    for (const auto& r : parttest::SettingReads(job.host)) EXPECT_EQ(r.find("BBL Partition 17"), std::string::npos);
}

}  // namespace
