// "Skip WQ BBT MPF V2" (0x110) and its 2PBBT variant (0x12f): the gap rule, BCH-coded
// table pages, and the table read back from the last two blocks by a second job.
#include <gtest/gtest.h>

#include <algorithm>

#include "bbm/table/BBMgr_WqBbtTable.h"
#include "tests/bbm_wqbbt/WqBbtTest.h"

using namespace wqtest;
using parttest::Join;
using parttest::Range;

namespace {

const char* const kFile = "..\\BBMgr_Skip_WQ_BBT_MPF_V2";
const char* const kFfParity = "4E 58 0C 7D 69 8F 04 46 3C 7C C2 8E 2A 3E E1 BA EF 92 DD EC E5 65 8C C8 8E F1 65 C0 03 33 D9 00";

// The partitions with their attributes, "bad block detection" 2 (a device without a table
// falls back to the mark scan) and the work space.
void Configure(SchemeJob& job, const std::vector<Part>& parts) {
    Prepare(job, -1);
    SetPartitions(job, parts);
    job.host.SetValue("bad block detection", 2);
}

// A table page of 2048 + spare bytes after the BCH step: data bytes 0-1023 with their
// parity at 1024, FFh data with its parity at 2080.
std::vector<u8> BchPage(u32 bytes, const std::vector<std::pair<u32, std::string>>& head, const char* parity) {
    std::vector<std::pair<u32, std::string>> at = head;
    at.push_back({1024, parity});
    at.push_back({2080, kFfParity});
    return PageOfHex(bytes, at);
}

struct SocketCase {
    int dut;
    std::vector<u32> bad;
    u32 bbt0, bbt1;
    const char* header0;   // bytes 0-19 of the BBT0 header
    const char* parity0;   // its first sector's parity
    const char* header1;
    const char* parity1;
    std::vector<std::pair<u32, std::string>> bitmap;
    const char* bitmap_parity;
};

const char* const kZeros44 =
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
    "00 00 00 00 00";

// N = 64, partition 1 = 0..59 with 50 blocks.
const SocketCase kSockets[] = {
    {0, {}, 63, 62,
     "42 42 54 00 00 00 00 00 00 00 00 00 10 00 00 00 00 00 00 00",
     "E7 4B 23 08 CE 2F 6E 3E A5 8D 57 38 6C 1F B4 62 C5 23 2E C6 E6 4E DC F0 20 1D 43 DC F3 B7 62 09",
     "42 42 54 00 00 00 00 00 01 00 00 00 10 00 00 00 00 00 00 00",
     "8E 97 76 38 70 D7 E9 B6 DA 78 4E D4 EE F4 9E F9 86 59 29 0F AD 6A 20 EA EE 57 A7 6F 50 D7 04 01", {}, kFfParity},
    {1, {5, 6}, 63, 62,
     "42 42 54 00 00 00 00 00 00 00 00 00 10 00 00 00 02 00 00 00",
     "A0 0D 13 55 DE 14 A4 BD E5 35 B1 D2 04 DF 70 91 1E 52 82 03 DA 5C 86 80 B1 6B 86 A5 62 83 FC 08",
     "42 42 54 00 00 00 00 00 01 00 00 00 10 00 00 00 02 00 00 00",
     "C9 D1 46 65 60 EC 23 35 9A C0 A8 3E 86 34 5A 0A 5D 28 85 CA 91 78 7A 9A 7F 21 62 16 C1 E3 9A 00", {{1, "C3"}},
     "57 28 D4 0F 79 94 A7 5E 3A 2F 12 10 29 43 49 07 82 AA 15 52 50 F0 22 D5 20 78 73 85 FD C3 6A 0D"},
    {2, {63}, 62, 61,
     "42 42 54 00 00 00 00 00 00 00 00 00 10 00 00 00 01 00 00 00",
     "D9 8E BB EB FA 9A AB 0F 50 36 F7 DA 3A FC 12 40 92 EB B2 6F 7D 27 30 04 64 1D 03 60 8D 59 19 04",
     "42 42 54 00 00 00 00 00 01 00 00 00 10 00 00 00 01 00 00 00",
     "B0 52 EE DB 44 62 2C 87 2F C3 EE 36 B8 17 38 DB D1 91 B5 A6 36 03 CC 1E AA 57 E7 D3 2E 39 7F 0C", {{15, "3F"}},
     "83 ED 26 F9 02 90 B7 E2 EE E8 E9 D0 36 74 5F 38 6B 34 3E 19 CB 2B 00 C3 B1 4A F7 31 95 CB 8E 08"},
    {3, {9, 40, 62}, 63, 61,
     "42 42 54 00 00 00 00 00 00 00 00 00 10 00 00 00 03 00 00 00",
     "9E C8 8B B6 EA A1 61 8C 10 8E 11 30 52 3C D6 B3 49 9A 1E AA 41 35 6A 74 F5 6B C6 19 1C 6D 87 05",
     "42 42 54 00 00 00 00 00 01 00 00 00 10 00 00 00 03 00 00 00",
     "F7 14 DE 86 54 59 E6 04 6F 7B 08 DC D0 D7 FC 28 0A E0 19 63 0A 11 96 6E 3B 21 22 AA BF 0D E1 0D",
     {{2, "F3"}, {10, "FC"}, {15, "CF"}},
     "F9 5E 00 64 49 5A 05 F0 C6 A4 5C 3E 43 9F 07 9D 2C 82 8A 9A 36 7E 52 83 98 D0 B7 00 D9 D0 D3 05"},
};

std::vector<u8> SocketBad(u32 dev) {
    std::vector<u8> bad(dev, 0);
    for (const SocketCase& c : kSockets)
        for (u32 b : c.bad) bad[b] |= static_cast<u8>(1u << c.dut);
    return bad;
}

// First job: the four sockets of kSockets programmed under id; their devices afterwards.
std::vector<bbmtest::DeviceImage> FirstJob(u32 id, const SchemeGeometry& g) {
    SchemeJob job(g);
    Configure(job, {{0, 59, 50}});
    job.Build(id);
    job.PowerUp(SocketBad(64));
    EXPECT_EQ(job.Program(), 0);
    EXPECT_TRUE(job.Verify().empty());
    EXPECT_TRUE(Failures(job).empty());
    std::vector<bbmtest::DeviceImage> out;
    for (int k = 0; k < 4; ++k) out.push_back(job.Device(k));
    return out;
}

std::vector<bbmtest::DeviceImage> FirstJob(u32 id, u32 spare = 224) { return FirstJob(id, Geometry(spare)); }

void ExpectFourSocketTables(u32 id, u32 spare) {
    const SchemeGeometry g = Geometry(spare);
    const u32 P = g.PageBytes();
    const std::vector<bbmtest::DeviceImage> devs = FirstJob(id, spare);
    const std::vector<u8> image = SchemeJob::PatternImage(g, 64);
    for (const SocketCase& c : kSockets) {
        SCOPED_TRACE("DUT " + std::to_string(c.dut));
        const bbmtest::DeviceImage& dev = devs[static_cast<size_t>(c.dut)];
        const std::vector<u8> h0 = BchPage(P, {{0, c.header0}, {20, kZeros44}}, c.parity0);
        const std::vector<u8> h1 = BchPage(P, {{0, c.header1}, {20, kZeros44}}, c.parity1);
        const std::vector<u8> bm = BchPage(P, c.bitmap, c.bitmap_parity);
        EXPECT_EQ(HexAt(dev.Page(c.bbt0, 0), 1024, 32), c.parity0);
        EXPECT_TRUE(dev.Page(c.bbt0, 0) == h0);
        EXPECT_TRUE(dev.Page(c.bbt0, 1) == bm);
        EXPECT_TRUE(dev.Page(c.bbt1, 0) == h1);
        EXPECT_TRUE(dev.Page(c.bbt1, 1) == bm);
        if (id == kV2) {
            EXPECT_TRUE(dev.Page(c.bbt0, 2) == h0);
            EXPECT_TRUE(dev.Page(c.bbt0, 3) == bm);
            EXPECT_TRUE(dev.Page(c.bbt1, 2) == h1);
            EXPECT_TRUE(dev.Page(c.bbt1, 3) == bm);
        } else {
            // Image data of logical 63 and 62.
            const auto at = [&](u32 blk, u32 page) {
                const size_t off = (static_cast<size_t>(blk) * 4 + page) * P;
                return std::vector<u8>(image.begin() + off, image.begin() + off + P);
            };
            EXPECT_TRUE(dev.Page(c.bbt0, 2) == at(63, 2));
            EXPECT_TRUE(dev.Page(c.bbt1, 3) == at(62, 3));
        }
    }
}

TEST(WqBbtV2, FourSocketsGetTheirOwnBchTablePages) {
    ExpectFourSocketTables(kV2, 224);
    ExpectFourSocketTables(kV2, 64);
}

TEST(WqBbtV2, TwoPageVariantLeavesPages2And3ToTheImage) {
    ExpectFourSocketTables(kV2Two, 224);
    ExpectFourSocketTables(kV2Two, 64);
}

TEST(WqBbtV2, HeaderGivesAQuarterOfTheBlockCount) {
    struct Case {
        u32 dev;
        const char* size;
    };
    for (const Case& c : {Case{2048, "00 02 00 00"}, Case{1024, "00 01 00 00"}}) {
        SCOPED_TRACE(c.dev);
        SchemeGeometry g = Geometry(224, c.dev, 40);
        g.img_blocks = 4;
        SchemeJob job(g);
        Configure(job, {{0, 99, 50}});
        job.Build(kV2);
        job.PowerUp(std::vector<u8>(c.dev, 0));
        const std::vector<u8> h = PageOf(job, c.dev - 1, 0).socket[0];
        EXPECT_EQ(HexAt(h, 12, 4), c.size);
        if (c.dev == 2048) {
            EXPECT_TRUE(h == BchPage(g.PageBytes(), {{0, "42 42 54 00 00 00 00 00 00 00 00 00 00 02 00 00 00 00 00 00"}, {20, kZeros44}},
                                     "6A 2C BC 52 BC 7C 58 2B CB D0 AD A4 47 54 33 07 CC F6 65 D3 16 04 5B 67 39 1B 53 36 1A D3 67 09"));
        }
    }
}

// Partitions 0-99 (50 blocks) and 200-299 (100 blocks): the gaps after each partition's data leave.
TEST(WqBbtV2, GapsBetweenThePartitionsLeaveTheJob) {
    SchemeGeometry g = Geometry(224, 512, 16);
    g.img_blocks = 4;
    SchemeJob job(g);
    Configure(job, {{0, 99, 50}, {200, 299, 100}});
    job.Build(kV2);
    EXPECT_EQ(parttest::Deselected(job.host, 512), Join(Range(50, 199), Range(300, 509)));
    const std::vector<std::string> calls = parttest::SelectionCalls(job.host);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "A"), 17);
    EXPECT_EQ(std::vector<std::string>(calls.end() - 3, calls.end()), (std::vector<std::string>{"+511", "+510", "A"}));
    // Partition 2's gap right after partition 3's apply, from the top down.
    const auto first = std::find(calls.begin(), calls.end(), "-511");
    ASSERT_NE(first, calls.end());
    EXPECT_EQ(first[211], "-300");
    EXPECT_EQ(first[212], "A");
    EXPECT_EQ(first[213], "-199");
    const std::vector<std::string> reads = job.host.ValueReads();
    EXPECT_EQ(std::count(reads.begin(), reads.end(), "Hardware ECC"), 0);
    EXPECT_EQ(std::count(reads.begin(), reads.end(), "QMP Partition 16 Attribute"), 1);
}

TEST(WqBbtV2, RefusesWhatItCannotServe) {
    struct Case {
        const char* what;
        u32 dev, spare;
        std::vector<Part> parts;
        long work_space;  // -1: 16 pages
        long fail_alloc;  // host allocation that fails (-1: none)
        u32 code;
        const char* text;
    };
    const Case cases[] = {
        {"8192 blocks", 8192, 224, {{0, 99, 50}}, -1, -1, 553,
         "Current only support BBT 1 page,Device block is 8192, page main area size is 2048\n"},
        {"short page", 512, 32, {{0, 99, 50}}, -1, -1, 553, "Not supported NAND GEOMETRY "},
        {"partition 1 unused", 512, 224, {{kNo, kNo, kNo}, {0, 99, 50}}, -1, -1, 553, "Partition 1 must be used."},
        {"after an unused one", 512, 224, {{0, 99, 50}, {kNo, kNo, kNo}, {200, 299, 10}}, -1, -1, 553,
         "Partition 3 follows an unused partition."},
        {"overlap", 512, 224, {{0, 99, 50}, {50, 150, 10}}, -1, -1, 553, "Partition 2 overlaps partition 1."},
        {"descending", 512, 224, {{200, 299, 10}, {0, 99, 10}}, -1, -1, 553, "Partition 2 overlaps partition 1."},
        {"Length above the size", 512, 224, {{0, 99, 101}}, -1, -1, 553, "Partition 1 Length exceeds partition size."},
        {"data past the device", 512, 224, {{500, 512, 13}}, -1, -1, 553, "Partition 1 data exceed device size."},
        {"End past the device", 512, 224, {{0, 513, 13}}, -1, -1, 553, "Partition End Address exceeds device size."},
        {"small work space", 512, 224, {{0, 99, 50}}, 0x8400, -1, 545, "Work Space not large enough, check Database !!!"},
        {"no read-back memory", 512, 224, {{0, 99, 50}}, -1, 1, 545, "No engoht memory for m_pBadBlockInfo\n"},
        {"no map memory", 512, 224, {{0, 99, 50}}, -1, 2, 545, "No engoht memory for m_dwBlockMap\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SchemeGeometry g = Geometry(c.spare, c.dev, 16);
        g.img_blocks = 4;
        SchemeJob job(g);
        Configure(job, c.parts);
        if (c.work_space >= 0) job.host.SetWorkSpace(static_cast<u32>(c.work_space));
        if (c.fail_alloc >= 0) job.host.FailAllocationsFrom(c.fail_alloc);
        const sim::HostError e = BuildError(job, kV2);
        EXPECT_EQ(e.code, c.code);
        EXPECT_EQ(e.text, c.text);
        EXPECT_EQ(e.file, kFile);
        if (c.dev == 8192) {
            EXPECT_EQ(parttest::SchemeLogLines(job.host), std::vector<std::string>{c.text});
        }
    }
    // 4096 blocks still fit the first sector.
    SchemeGeometry g = Geometry(224, 4096, 16);
    g.img_blocks = 4;
    SchemeJob job(g);
    Configure(job, {{0, 99, 50}});
    job.Build(kV2);
    EXPECT_EQ(parttest::SchemeLogLines(job.host), std::vector<std::string>{"Bad block mark read at column 2096\n"});
}

// Second jobs on the first job's devices: each DUT's bad blocks come from its table.
TEST(WqBbtV2, SecondJobReadsTheTablesBack) {
    struct Case {
        const char* what;
        u8 active;
        int fresh;             // DUT whose device is new (-1: none)
        bool damage_bbt0_of_1; // DUT 1's BBT0 header broken, its BBT0 bitmap marks block 20
        std::vector<std::vector<u32>> listed;
        std::vector<std::string> failures;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"all four tabled", 0xF, -1, false, {{}, {5, 6}, {63}, {9, 40, 62}}, {}, {}},
        {"BBT0 header damaged", 0xF, -1, true, {{}, {5, 6}, {63}, {9, 40, 62}}, {}, {}},
        {"fresh DUT 0", 0xF, 0, false, {{}, {5, 6}, {63}, {9, 40, 62}}, {"6 1 16962 value 1"},
         {"Fresh and Reprogram devices are mixed 3"}},
        {"fresh DUT 3 beside BBT0 tables", 0xB, 3, false, {{}, {5, 6}, {}, {}}, {"6 8 16962 value 1"},
         {"Fresh and Reprogram devices are mixed 1"}},
    };
    const std::vector<bbmtest::DeviceImage> devs = FirstJob(kV2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SchemeGeometry g = Geometry();
        SchemeJob job(g);
        for (int k = 0; k < 4; ++k) job.Device(k) = devs[static_cast<size_t>(k)];
        if (c.fresh >= 0) job.Device(c.fresh) = bbmtest::DeviceImage(g);
        if (c.damage_bbt0_of_1) {
            std::vector<u8> zero(g.PageBytes(), 0xFF);
            zero[0] = 0;
            job.Device(1).Program(63, 0, zero.data(), g.PageBytes());
            zero[0] = 0xFF;
            zero[5] = 0xFC;  // block 20
            job.Device(1).Program(63, 1, zero.data(), g.PageBytes());
        }
        job.SetActiveDuts(c.active);
        Configure(job, {{0, 59, 50}});
        job.Build(kV2);
        EXPECT_EQ(job.MarkStyle(), 2);
        job.host.ClearCalls();
        job.PowerUp(std::vector<u8>(64, 0));
        for (int k = 0; k < 4; ++k)
            if (c.active & (1u << k)) {
                EXPECT_EQ(skiptest::Listed(job, static_cast<u32>(k)), c.listed[static_cast<size_t>(k)]) << k;
            }
        EXPECT_EQ(Failures(job), c.failures);
        EXPECT_EQ(LogWith(job, "Fresh and Reprogram"), c.lines);
        EXPECT_TRUE(LogWith(job, "BB mark style").empty());
    }
}

// On a 16-bit bus (2048 + 64 words) the table pages go out as built, and a second job on
// the same devices reads each socket's bad blocks from them.
TEST(WqBbtV2, ASecondJobOnA16BitBusReadsTheTablesBack) {
    SchemeGeometry g = Geometry(64);
    g.bus_bits = 16;
    for (u32 id : {kV2, kV2Two}) {
        SCOPED_TRACE(id);
        const std::vector<bbmtest::DeviceImage> devs = FirstJob(id, g);
        // DUT 1: header "BBT\0" and blocks 5 and 6 in bitmap byte 1, as on an 8-bit bus.
        EXPECT_EQ(HexAt(devs[1].Page(63, 0), 0, 4), "42 42 54 00");
        EXPECT_EQ(HexAt(devs[1].Page(63, 1), 0, 2), "FF C3");
        SchemeJob job(g);
        for (int k = 0; k < 4; ++k) job.Device(k) = devs[static_cast<size_t>(k)];
        Configure(job, {{0, 59, 50}});
        job.Build(id);
        job.PowerUp(std::vector<u8>(64, 0));
        EXPECT_EQ(job.BadBlockArray(), SocketBad(64));
        EXPECT_TRUE(LogWith(job, "BB mark style").empty());
        EXPECT_TRUE(Failures(job).empty());
    }
}

// A device without a table on any DUT: the read-back gives nothing and the mark scan runs.
TEST(WqBbtV2, FreshDevicesFallBackToTheMarkScan) {
    SchemeJob job(Geometry());
    Configure(job, {{0, 59, 50}});
    job.Build(kV2);
    job.PowerUp(Bad(64, {{7, 2}}));
    EXPECT_EQ(LogWith(job, "BB mark style"), std::vector<std::string>{"Use BBMARK_DEFAULT BB mark style As error met\n"});
    EXPECT_EQ(skiptest::Listed(job, 1), std::vector<u32>{7});
}

// With N - 1 bad the table comes from N - 2, and N - 1 stays bad: the next job keeps BBT0
// off it.
TEST(WqBbtV2, ATableReadFromNMinus2KeepsNMinus1Bad) {
    const std::vector<bbmtest::DeviceImage> devs = FirstJob(kV2);
    const SchemeGeometry g = Geometry();
    SchemeJob job(g);
    for (int k = 0; k < 4; ++k) job.Device(k) = devs[static_cast<size_t>(k)];
    Configure(job, {{0, 59, 50}});
    job.Build(kV2);
    job.PowerUp(std::vector<u8>(64, 0));
    EXPECT_EQ(job.Translate(63)[2], 62u);
    EXPECT_EQ(job.Translate(62)[2], 61u);
    EXPECT_EQ(job.Erase(), 0);
    EXPECT_EQ(job.Program(), 0);
    EXPECT_TRUE(job.Verify().empty());
    EXPECT_FALSE(job.Device(2).Written(63, 0));
    EXPECT_EQ(HexAt(job.Device(2).Page(62, 1), 15, 1), "3F");
    EXPECT_EQ(HexAt(job.Device(3).Page(63, 1), 15, 1), "CF");
    EXPECT_EQ(job.Translate(62)[3], 61u);
}

TEST(WqBbtV2, DestroyReturnsTheReadBackArrayAndTheMaps) {
    SchemeJob job(Geometry());
    Configure(job, {{0, 59, 50}});
    job.Build(kV2);
    EXPECT_EQ(job.host.LiveAllocations(), 5u);
    job.Destroy();
    EXPECT_EQ(job.host.LiveAllocations(), 0u);
    EXPECT_TRUE(job.host.MemoryFaults().empty());
}

}  // namespace

namespace {

// Larger and smaller devices: the bitmap of 4096 blocks fills the first sector's 1024 bytes.
// Only logical blocks 0, 1 and the two table blocks are programmed (the image is two blocks
// long, the table blocks' image pages FFh); a second job finds each socket's bad blocks.
TEST(WqBbtV2, ASecondJobReadsTheTablesOfOtherDeviceSizesBack) {
    struct Case {
        u32 id, blocks;
        std::vector<std::vector<u32>> bad;
    };
    const Case cases[] = {
        {kV2, 4096, {{4095}, {4094}, {2047, 2048, 4093}, {5, 4088, 4092, 4095}}},
        {kV2Two, 4096, {{4095}, {4094}, {2047, 2048, 4093}, {5, 4088, 4092, 4095}}},
        {kV2, 1024, {{1023}, {1022}, {511, 512, 1021}, {5, 1016, 1020, 1023}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + std::to_string(c.blocks));
        const SchemeGeometry g = Geometry(224, c.blocks);
        const u32 n = c.blocks;
        const std::vector<Part> parts = {{0, n / 2 - 1, n / 2 - 20}};
        std::vector<u8> bad(n, 0);
        for (u32 k = 0; k < 4; ++k)
            for (u32 b : c.bad[k]) bad[b] |= static_cast<u8>(1u << k);
        std::vector<bbmtest::DeviceImage> devices;
        {
            SchemeJob job(g);
            job.SetImage(SchemeJob::PatternImage(g, 2));
            for (u32 b : {n - 2, n - 1}) job.SetPageWindow(b, std::vector<u8>(g.BlockBytes(), 0xFF));
            Configure(job, parts);
            job.Build(c.id);
            job.PowerUp(bad);
            EXPECT_EQ(job.Program(0, 2), 0);
            EXPECT_EQ(job.Program(n - 2, 2), 0);
            EXPECT_TRUE(Failures(job).empty());
            for (int k = 0; k < 4; ++k) devices.push_back(job.Device(k));
        }
        SchemeJob job(g);
        for (int k = 0; k < 4; ++k) job.Device(k) = devices[static_cast<size_t>(k)];
        Configure(job, parts);
        job.Build(c.id);
        job.PowerUp(std::vector<u8>(n, 0));
        EXPECT_EQ(job.BadBlockArray(), bad);
        EXPECT_TRUE(Failures(job).empty());
        EXPECT_TRUE(LogWith(job, "BB mark style").empty());
    }
}

}  // namespace
