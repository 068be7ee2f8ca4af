// "Multi bad block scheme multi partition style" (0xf9): group and skip partitions, the
// two-bit table pages with BCH-4 parity in their physical layout, their read-back and the
// version kept from one job to the next.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "MixedPartTest.h"
#include "bbm/table/BBMgr_MBBS_MPF_BCH4.h"

using namespace mixtest;

namespace {

void Mbbs(SchemeJob& job, u32 i, u32 start, u32 length, u32 size) {
    const std::string p = "ALG_MBBS: Partition " + std::to_string(i);
    job.host.SetValue(p + " Start", start);
    job.host.SetValue(p + " Length", length);
    job.host.SetValue(p + " Size", size);
}

// Partition 0 in groups of 3 (blocks 0-5), 1 and 2 skipping up to block 2043; the tables
// in 2044-2047.
void Standard(SchemeJob& job) {
    Mbbs(job, 0, 0, 6, 6);
    Mbbs(job, 1, 6, 1000, 1100);
    Mbbs(job, 2, 1106, 900, 938);
    job.host.SetValue("bad block detection", 2);
}

const std::vector<u8> kFfParity = {0xE6, 0xAB, 0xA8, 0xAE, 0x6F, 0x98, 0x90, 0x00};

// A physical table page: sector 0 holds the bitmap, sectors 1-3 FFh, each followed by its
// parity; signature at 2104, version at 2108, FFh elsewhere.
std::vector<u8> TablePage(const std::map<u32, u8>& bitmap, const std::vector<u8>& parity0, bool main, u8 version) {
    std::vector<u8> p(2112, 0xFF);
    for (auto [at, v] : bitmap) p[at] = v;
    for (u32 k = 0; k < 4; ++k) {
        const std::vector<u8>& parity = k == 0 ? parity0 : kFfParity;
        for (u32 j = 0; j < 8; ++j) p[520 * k + 512 + j] = parity[j];
    }
    const std::vector<u8>& sig = main ? kBbt0 : k1tbB;
    for (u32 j = 0; j < 4; ++j) p[2104 + j] = sig[j];
    p[2108] = version;
    return p;
}

struct SocketTable {
    std::vector<u32> bad;
    std::map<u32, u8> bitmap;
    std::vector<u8> parity;
    u32 main_at, mirror_at;
};

// Sockets 4 .. 1: none bad; a group block and a skip block; the location block; both
// blocks below the location and a group block.
const SocketTable kSockets[4] = {
    {{}, {}, kFfParity, 2047, 2046},
    {{5, 20}, {{1, 0xF3}, {5, 0xFC}}, {0xC3, 0x19, 0x1A, 0x1D, 0xED, 0xAC, 0xD0, 0x00}, 2047, 2046},
    {{1500, 2047}, {{375, 0xFC}, {511, 0x3F}}, {0xBE, 0x79, 0x2E, 0x86, 0x1C, 0xEC, 0x10, 0x00}, 2046, 2045},
    {{3, 2045, 2046}, {{0, 0x3F}, {511, 0xC3}}, {0x51, 0x88, 0xEF, 0x64, 0xE0, 0xB2, 0x10, 0x00}, 2047, 2044},
};

std::vector<u8> StandardBad() {
    return BadArray(2048, {kSockets[0].bad, kSockets[1].bad, kSockets[2].bad, kSockets[3].bad});
}

void ExpectTables(SchemeJob& job, u8 version) {
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        const SocketTable& t = kSockets[s];
        EXPECT_EQ(job.Translate(2047)[static_cast<size_t>(s)], t.main_at);
        EXPECT_EQ(job.Translate(2046)[static_cast<size_t>(s)], t.mirror_at);
        EXPECT_EQ(job.Device(s).Page(t.main_at, 0), TablePage(t.bitmap, t.parity, true, version));
        EXPECT_EQ(job.Device(s).Page(t.mirror_at, 0), TablePage(t.bitmap, t.parity, false, version));
    }
}

TEST(MbbsBch4, FreshTablesCarryFFhAndASecondJobKeepsThemWith00h) {
    const SchemeGeometry g = LargePage();
    const auto devices = FirstJob(g, kBch4, Standard, StandardBad(), [](SchemeJob& job) {
        EXPECT_EQ(job.MarkStyle(), BadBlockMgr::BBMARK_TABLE);
        EXPECT_EQ(LogWith(job, "As error met").size(), 1u);  // fresh devices: the marks
        ExpectTables(job, 0xFF);
        EXPECT_TRUE(job.Verify().empty());
        job.PowerDown();  // reads the new tables back: no inconsistency
        EXPECT_TRUE(LogWith(job, "Inconsistent").empty());
    });
    SchemeJob job(g);
    Standard(job);
    job.Build(kBch4);
    PutDevices(job, devices);
    for (int s = 0; s < 4; ++s) job.Device(s).EraseBlock(kSockets[s].mirror_at);  // the main table is enough
    job.PowerUp(std::vector<u8>(2048, 0));
    EXPECT_TRUE(LogWith(job, "As error met").empty());
    EXPECT_EQ(job.BadBlockArray(), StandardBad());
    for (int s = 0; s < 4; ++s) job.Device(s).EraseBlock(kSockets[s].main_at);
    EXPECT_EQ(job.Program(), 0);
    ExpectTables(job, 0x00);
}

TEST(MbbsBch4, TheInitVersionIsWrittenIntoNewAndKeptTables) {
    const SchemeGeometry g = LargePage();
    std::array<bbmtest::DeviceImage, 4> devices = {bbmtest::DeviceImage(g), bbmtest::DeviceImage(g),
                                                   bbmtest::DeviceImage(g), bbmtest::DeviceImage(g)};
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        SchemeJob job(g);
        Standard(job);
        job.host.SetValue("MBBS BCH4: BB-Table Init Version", 5);
        job.Build(kBch4);
        if (round == 1) PutDevices(job, devices);
        job.PowerUp(StandardBad());
        EXPECT_EQ(LogWith(job, "As error met").size(), round == 0 ? 1u : 0u);
        for (int s = 0; s < 4; ++s) {
            job.Device(s).EraseBlock(kSockets[s].main_at);
            job.Device(s).EraseBlock(kSockets[s].mirror_at);
        }
        EXPECT_EQ(job.Program(), 0);
        ExpectTables(job, 0x05);
        devices = Devices(job);
    }
}

// Two sockets' tables on the saved devices, a third one with its table damaged beyond its
// signature, the fourth fresh: every bitmap follows the marks, kept versions go on.
TEST(MbbsBch4, AFallbackBesideFoundTablesBuildsEveryBitmapFromTheMarks) {
    const SchemeGeometry g = LargePage();
    const auto devices = FirstJob(g, kBch4, Standard, StandardBad());
    SchemeJob job(g);
    Standard(job);
    job.Build(kBch4);
    PutDevices(job, devices);
    job.Device(3) = bbmtest::DeviceImage(g);
    // Block 30 newly bad on DUT 0; DUT 1 marks what its table says.
    const std::vector<u8> marks = BadArray(2048, {{30}, kSockets[1].bad, {}, {}});
    job.PowerUp(marks);
    EXPECT_EQ(LogWith(job, "Use BBMARK_DEFAULT BB mark style As error met\n").size(), 1u);
    EXPECT_EQ(job.BadBlockArray(), marks);
    const HandedPage p = PageOf(job, 2047, 0);
    ASSERT_EQ(p.mode, BadBlockMgr::DATA_MODE_SET);
    const std::vector<u8> dut0 = TablePage({{7, 0xCF}}, {0x74, 0x69, 0x8D, 0x8D, 0x59, 0xE3, 0xA0, 0x00}, true, 0x00);
    EXPECT_EQ(p.socket[0], dut0);
    EXPECT_EQ(p.socket[1], TablePage(kSockets[1].bitmap, kSockets[1].parity, true, 0x00));
    EXPECT_EQ(p.socket[2], TablePage({}, kFfParity, true, 0x00));
    EXPECT_EQ(p.socket[3], TablePage({}, kFfParity, true, 0xFF));
}

TEST(MbbsBch4, ASocketNotInTheJobCountsAsHavingATable) {
    const SchemeGeometry g = LargePage();
    const auto devices = FirstJob(g, kBch4, Standard, StandardBad());
    SchemeJob job(g);
    Standard(job);
    job.SetActiveDuts(0x7);
    job.Build(kBch4);
    PutDevices(job, devices);
    job.Device(3) = bbmtest::DeviceImage(g);
    job.PowerUp(BadArray(2048, {{}, {}, {}, {50}}));
    EXPECT_TRUE(LogWith(job, "As error met").empty());
    std::vector<u8> want = StandardBad();
    for (u8& b : want) b &= 0x7;
    EXPECT_EQ(job.BadBlockArray(), want);
}

TEST(MbbsBch4, GroupsKeepEachGoodBlockAndAGroupWithoutOneFailsTheSocket) {
    SchemeJob job(LargePage());
    Mbbs(job, 0, 0, 6, 6);
    Mbbs(job, 1, 6, 3, 3);
    Mbbs(job, 2, 9, 100, 200);
    job.host.SetValue("ALG_MBBS: BBS 0 partition", 1);
    job.Build(kBch4);
    job.host.ClearCalls();
    job.PowerUp(BadArray(2048, {{}, {1}, {3, 4, 5}, {9}}));
    EXPECT_EQ(LogWith(job, "Not enough"), std::vector<std::string>{"Not enough blocks in partition 0 on SKT 2 \n"});
    EXPECT_EQ(MisCompares(job), std::vector<std::string>{"6 4 0 1"});
    EXPECT_EQ(job.Translate(0), All(0));
    EXPECT_EQ(job.Translate(1), Four(1, kAll, 1, 1));
    EXPECT_EQ(job.Translate(3), Four(3, 3, kAll, 3));
    EXPECT_EQ(job.Translate(6), Four(6, 6, kAll, 6));  // DUT 2's later group partition stays unplaced
    EXPECT_EQ(job.Translate(9), Four(9, 9, 9, 10));    // the skip partition is placed on every socket
    EXPECT_EQ(job.Translate(108), Four(108, 108, 108, 109));
}

// A group partition reaching the device's last block: the groups end there.
TEST(MbbsBch4, TheLastGroupEndsAtTheLastDeviceBlock) {
    SchemeJob job(LargePage());
    Mbbs(job, 0, 0, 3, 2047);
    job.host.SetValue("BB-Table location", 2047);
    job.Build(kBch4);
    job.PowerUp(BadArray(2048, {{2046}}));
    EXPECT_EQ(job.Translate(2045), All(2045));
    EXPECT_EQ(job.Translate(2046), Four(2045, 2046, 2046, 2046));  // the mirror
    EXPECT_TRUE(MisCompares(job).empty());
}

TEST(MbbsBch4, TablesGoToTheFirstTwoGoodBlocksBelowTheLocation) {
    SchemeJob job(LargePage());
    Mbbs(job, 0, 0, 6, 6);
    Mbbs(job, 1, 6, 1000, 2000);
    job.host.SetValue("BB-Table location", 2040);
    job.host.SetValue("BB-Table reserved block number", 3);
    job.Build(kBch4);
    job.PowerUp(BadArray(2048, {{}, {2040}, {2039}, {2040, 2039}}));
    EXPECT_EQ(job.Translate(2047), Four(2040, 2039, 2040, kAll));
    EXPECT_EQ(job.Translate(2046), Four(2039, 2038, 2038, kAll));
    EXPECT_EQ(LogWith(job, "Not enough"), std::vector<std::string>{"Not enough blocks to store BBTable on SKT 1 \n"});
    EXPECT_EQ(MisCompares(job), std::vector<std::string>{"6 8 0 1"});
    // One table block is not enough: the socket gets no table page at all.
    const HandedPage p = PageOf(job, 2046, 0);
    EXPECT_TRUE(p.socket[3].empty());
    EXPECT_EQ(Slice(p.socket[0], 2104, 4), k1tbB);
    const HandedPage main = PageOf(job, 2047, 0);
    EXPECT_TRUE(main.socket[3].empty());
}

TEST(MbbsBch4, TheScanReadsPage0DownFromTheLocation) {
    SchemeJob job(LargePage(2048, 2));
    Standard(job);
    job.host.SetValue("BB-Table location", 2045);
    job.Build(kBch4);
    BadBlockMgr& s = job.Scheme();
    EXPECT_EQ(s.BB_TableGetNumPages(), 4);
    for (int n = 0; n < 4; ++n) {
        int blk = -1, page = -1;
        ASSERT_TRUE(s.BB_TableQueryPage(n, blk, page));
        EXPECT_EQ(std::make_pair(blk, page), std::make_pair(2045 - n, 0));
    }
    job.PowerUp(BadArray(2048, {}));
    const HandedPage other = PageOf(job, 2047, 1);  // only page 0 of a table block is written
    EXPECT_EQ(other.mode, BadBlockMgr::DATA_MODE_GANG);
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(other.socket[k].empty());
}

TEST(MbbsBch4, SelectionByTheGapsAndTheTwoTableBlocks) {
    SchemeJob job(LargePage());
    Mbbs(job, 0, 0, 6, 6);
    Mbbs(job, 1, 6, 1000, 1100);
    Mbbs(job, 2, 1106, 942, 942);  // data up to the last block
    job.Build(kBch4);
    for (u32 b : {0u, 5u, 6u, 1005u, 1106u, 2045u, 2046u, 2047u}) EXPECT_TRUE(job.host.Selected(1, b)) << b;
    for (u32 b : {1006u, 1105u}) EXPECT_FALSE(job.host.Selected(1, b)) << b;
    EXPECT_EQ(LogWith(job, "Warning"),
              (std::vector<std::string>{"Warning: BBT reserved block 2047 may be replaced with BBT information!\n",
                                        "Warning: BBT reserved block 2046 may be replaced with BBT information!\n"}));
}

TEST(MbbsBch4, AMustBeGoodBlockBadOnDut2FailsThatSocket) {
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop);
        SchemeJob job(LargePage());
        Standard(job);
        job.host.SetValue("Good Block 0 number", 100);
        job.host.SetValue("Good Block 1 number", 3000);  // past the device: ignored
        job.host.SetValue("Good Block 2 number", 200);
        job.Build(kBch4);
        EXPECT_EQ(LogWith(job, "good"), (std::vector<std::string>{"0. block 100 must be good", "2. block 200 must be good"}));
        if (stop) job.host.StopAtMisCompare(1);
        const std::vector<u8> bad = BadArray(2048, {{}, {}, {100, 200}, {3000 % 2048}});
        if (stop) {
            const sim::HostError e = ExpectHostError([&] { job.PowerUp(bad); });
            EXPECT_EQ(e.text, "unexpected number or position of bad blocks see eventlog");
        } else {
            job.PowerUp(bad);
            EXPECT_EQ(job.Translate(2047), All(2047));  // placed after the failure
        }
        EXPECT_EQ(LogWith(job, "Dut "), std::vector<std::string>{"Dut 2 found bad block at 100"});
        std::vector<std::string> fails = MisCompares(job);
        ASSERT_FALSE(fails.empty());
        EXPECT_EQ(fails.back(), "6 4 0 255");
    }
}

TEST(MbbsBch4, OnlyTwentyMustBeGoodBlocksAreListed) {
    SchemeJob job(LargePage());
    Standard(job);
    for (u32 i = 0; i < 23; ++i) job.host.SetValue("Good Block " + std::to_string(i) + " number", 100 + i);
    job.Build(kBch4);
    std::vector<std::string> want = {"Good block information start"};
    for (u32 i = 0; i < 20; ++i) want.push_back(std::to_string(i) + ". block " + std::to_string(100 + i) + " must be good");
    want.push_back("Only 20 items listed");
    want.push_back("Good block information end");
    std::vector<std::string> lines;
    for (const auto& l : job.host.EventLog())
        if (l.find("good") != std::string::npos || l.find("Good") != std::string::npos || l.find("Only") == 0)
            lines.push_back(l);
    EXPECT_EQ(lines, want);
    // Block 122 is must-be-good though not listed.
    job.PowerUp(BadArray(2048, {{122}}));
    EXPECT_EQ(LogWith(job, "Dut "), std::vector<std::string>{"Dut 0 found bad block at 122"});
}

TEST(MbbsBch4, Refusals) {
    struct Case {
        const char* name;
        SchemeGeometry g;
        std::function<void(SchemeJob&)> set;
        const char* text;
    };
    SchemeGeometry big_page = LargePage(1024);
    big_page.main_words = 4096;
    big_page.spare_words = 128;
    const Case cases[] = {
        {"Reserve1", LargePage(), [](SchemeJob& j) { j.host.SetValue("BB-Table reserved block number", 1); },
         "BB-Table location or reserved block number error."},
        {"LocationPastTheDevice", LargePage(), [](SchemeJob& j) { j.host.SetValue("BB-Table location", 2048); },
         "BB-Table location or reserved block number error."},
        {"ReserveBelowBlock0", LargePage(),
         [](SchemeJob& j) {
             j.host.SetValue("BB-Table location", 2);
             j.host.SetValue("BB-Table reserved block number", 4);
         },
         "BB-Table location or reserved block number error."},
        {"4096MainBytes", big_page, [](SchemeJob&) {}, "This BBM only support large page device."},
        {"Over8192Blocks", LargePage(8193), [](SchemeJob&) {}, "BBTable format is wrong."},
        {"Overlap", LargePage(), [](SchemeJob& j) { Mbbs(j, 1, 5, 10, 10); }, "Partition overlap."},
        {"LengthAboveSize", LargePage(), [](SchemeJob& j) { Mbbs(j, 1, 6, 11, 10); }, "Partition size too small for data."},
        {"BbsLength7Groups3", LargePage(), [](SchemeJob& j) {
             Mbbs(j, 0, 0, 7, 7);
             Mbbs(j, 1, 7, 100, 200);
         },
         "U-Boot Size must be multiple of Blocks Group."},
        {"GroupSize0", LargePage(), [](SchemeJob& j) { j.host.SetValue("MBBS BCH4: Blocks Group for U-Boot", 0); },
         "U-Boot Size must be multiple of Blocks Group."},
        {"BbsAbove15", LargePage(), [](SchemeJob& j) { j.host.SetValue("ALG_MBBS: BBS 0 partition", 16); },
         "ALG_MBBS: BBS 0 partition exceeds 15."},
        {"UnusedUpToTheBbsPartition", LargePage(), [](SchemeJob& j) { j.host.SetValue("ALG_MBBS: BBS 0 partition", 2); },
         "Partition 2 up to the BBS partition is not used."},
        {"UnusedPartition0", LargePage(), [](SchemeJob& j) { j.host.EraseValue("ALG_MBBS: Partition 0 Size"); },
         "Partition overlap."},
        {"MapRefused", LargePage(), [](SchemeJob& j) { j.host.FailAllocationsFrom(1); }, "Malloc is not successful."},
        {"FlagsRefused", LargePage(), [](SchemeJob& j) { j.host.FailAllocationsFrom(5); }, "Malloc is not successful."},
        {"PageRefused", LargePage(), [](SchemeJob& j) { j.host.FailAllocationsFrom(16); }, "Malloc is not successful."},
        {"MustBeGoodRefused", LargePage(), [](SchemeJob& j) { j.host.FailAllocationsFrom(17); },
         "Malloc is not successful."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SchemeJob job(c.g);
        Mbbs(job, 0, 0, 6, 6);
        Mbbs(job, 1, 6, 100, 200);
        c.set(job);
        const sim::HostError e = ExpectHostError([&] { job.Build(kBch4); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.text, c.text);
        EXPECT_EQ(e.file, "..\\BBMgr_MBBS_MPF_BCH4");
    }
}

TEST(MbbsBch4, WithoutPartitionsPartition0MustBeUsed) {
    SchemeJob job(LargePage());
    const sim::HostError e = ExpectHostError([&] { job.Build(kBch4); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, "Partition 0 must be used.");
}

TEST(MbbsBch4, AGroupPartitionPastTheDeviceStopsAtMapTime) {
    SchemeJob job(LargePage());
    Mbbs(job, 0, 0, 6, 2049);
    job.Build(kBch4);
    const sim::HostError e = ExpectHostError([&] { job.PowerUp(BadArray(2048, {})); });
    EXPECT_EQ(e.code, 32u);
    EXPECT_EQ(e.text, "assert failed: endPart<m_dev_blocks");
}

TEST(MbbsBch4, TheDestructorReturnsEveryBuffer) {
    SchemeJob job(LargePage());
    Standard(job);
    job.Build(kBch4);
    EXPECT_EQ(job.host.LiveAllocations(), 17u);
    job.Destroy();
    EXPECT_EQ(job.host.LiveAllocations(), 0u);
    EXPECT_NE(Console().find("BBMgr_MBBS_MPF_BCH4: dtor\nBBMgr_Qualcomm: dtor\n"), std::string::npos);
}

}  // namespace

namespace {

// On a 16-bit bus the physical page goes out with the bytes of each 16-bit word exchanged,
// and comes back the same way.
TEST(MbbsBch4, SixteenBitPagesAreWordSwappedBothWays) {
    const SchemeGeometry g = LargePage16();
    const auto devices = FirstJob(g, kBch4, Standard, BadArray(2048, {{5}}), [](SchemeJob& job) {
        const std::vector<u8> page = job.Device(0).Page(2047, 0);
        EXPECT_EQ(Slice(page, 0, 2), (std::vector<u8>{0xF3, 0xFF}));  // block 5: byte 1
        EXPECT_EQ(Slice(page, 512, 2), (std::vector<u8>{0x5F, 0x30}));  // parity 30 5F ...
        EXPECT_EQ(Slice(page, 2104, 6), (std::vector<u8>{0x62, 0x42, 0x30, 0x74, 0xFF, 0xFF}));
    });
    SchemeJob job(g);
    Standard(job);
    job.Build(kBch4);
    PutDevices(job, devices);
    job.PowerUp(std::vector<u8>(2048, 0));
    EXPECT_TRUE(LogWith(job, "As error met").empty());
    EXPECT_EQ(job.BadBlockArray(), BadArray(2048, {{5}}));
    const HandedPage p = PageOf(job, 2047, 0);
    EXPECT_EQ(Slice(p.socket[0], 2108, 2), (std::vector<u8>{0xFF, 0x00}));  // version 00 in the high byte's place
}

}  // namespace

// Smaller and larger devices: a second job reads back what the first wrote, with bad blocks
// at the device top, beside the tables and either side of the bitmap's sector boundary.
TEST(MbbsBch4, ASecondJobReadsTheTablesOfOtherDeviceSizesBack) {
    struct Case {
        u32 blocks;
        std::vector<u32> bad[4];
        u32 main_at[4], mirror_at[4];
    };
    const Case cases[] = {
        {1024, {{1023}, {1022, 1021}, {1020}, {7, 511, 1023, 1022}}, {1022, 1023, 1023, 1021}, {1021, 1020, 1022, 1020}},
        {4096, {{4095}, {2047, 2048}, {4094, 4093}, {4092, 4095}}, {4094, 4095, 4095, 4094}, {4093, 4094, 4092, 4093}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blocks);
        const SchemeGeometry g = LargePage(c.blocks);
        const auto setup = [&c](SchemeJob& job) {
            Mbbs(job, 0, 0, 6, 6);
            Mbbs(job, 1, 6, c.blocks / 2, c.blocks - 16);
            job.host.SetValue("bad block detection", 2);
        };
        const std::vector<u8> bad = BadArray(c.blocks, {c.bad[0], c.bad[1], c.bad[2], c.bad[3]});
        const auto devices = FirstJob(g, kBch4, setup, bad, [&c](SchemeJob& job) {
            EXPECT_TRUE(MisCompares(job).empty());
            for (int s = 0; s < 4; ++s) {
                EXPECT_EQ(job.Translate(c.blocks - 1)[static_cast<size_t>(s)], c.main_at[s]);
                EXPECT_EQ(job.Translate(c.blocks - 2)[static_cast<size_t>(s)], c.mirror_at[s]);
            }
        });
        SchemeJob job(g);
        setup(job);
        job.Build(kBch4);
        PutDevices(job, devices);
        job.PowerUp(std::vector<u8>(c.blocks, 0));
        EXPECT_TRUE(LogWith(job, "As error met").empty());
        EXPECT_EQ(job.BadBlockArray(), bad);
        for (int s = 0; s < 4; ++s) {
            EXPECT_EQ(job.Translate(c.blocks - 1)[static_cast<size_t>(s)], c.main_at[s]);
            EXPECT_EQ(job.Translate(c.blocks - 2)[static_cast<size_t>(s)], c.mirror_at[s]);
        }
    }
}
