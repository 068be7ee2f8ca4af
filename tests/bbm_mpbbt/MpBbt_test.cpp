// "MP BBT with 12BitECC" (0x12e) in the scheme harness: the pool, the two regions, the
// table pages of blocks 1 and 2, the page check, and the refusals.
#include "bbm/codes/BootRomBch.h"
#include "tests/bbm_mpbbt/MpBbtTestUtil.h"

namespace {

using namespace mpbbttest;

const u32 kMpBbt = 0x12e;

// 2048 blocks x 64 pages of 2048 + 128 bytes; a few image blocks.
SchemeGeometry Part() {
    SchemeGeometry g;
    g.img_blocks = 3;
    g.spare_words = 128;
    return g;
}

struct Record {
    u32 start, end, length;
};

// Five partitions: records 1-3 from the settings numbered 2-4; P3 = 3 .. 1000, P4 = 1000 .. 1946.
void Settings(SchemeJob& job, u32 count = 5, Record p3 = {3, 1000, 990}, Record p4 = {1000, 1946, 900}) {
    job.host.SetValue("MP BBT Totoal Partition:", count);
    const Record recs[3] = {{0, 3, 3}, p3, p4};
    for (u32 n = 2; n <= 4; ++n) {
        const std::string p = "MP BBT Partition " + std::to_string(n);
        job.host.SetValue(p + " Start", recs[n - 2].start);
        job.host.SetValue(p + " End", recs[n - 2].end);
        job.host.SetValue(p + " Length", recs[n - 2].length);
        job.host.SetValue(p + " Attribute", 0);
    }
}

// The table page as the scheme hands it out for DUT dut.
std::vector<u8> TablePage(SchemeJob& job, int dut) {
    std::vector<u8> image = SchemeJob::PatternImage(job.Geometry(), 3);
    ImagePageInfo w{};
    w.beg_data_p = image.data();
    w.end_data_p = image.data() + image.size() - 1;
    w.num_blks = 3;
    w.image_pos = ~0ull;
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
    u8* data[4] = {nullptr, nullptr, nullptr, nullptr};
    job.Scheme().PageDataGet(1, 0, mode, data, w);
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_SET);
    return std::vector<u8>(data[dut], data[dut] + 2176);
}

// Table data byte at -> page byte.
u32 PageAt(u32 at) { return 538 * (at / 512) + at % 512; }

std::string Entry(const std::vector<u8>& page, u32 index) {
    std::vector<u8> e;
    for (u32 i = 0; i < 8; ++i) e.push_back(page[PageAt(8 * index + i)]);
    return Hex(e);
}

// The page built from the table entries given (8 bytes each, then FF), BB BB and the parity.
std::vector<u8> ExpectedPage(const std::vector<std::string>& entries) {
    std::vector<u8> table(2048, 0xFF);
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::vector<u8> e = Bytes(entries[i]);
        std::copy(e.begin(), e.end(), table.begin() + static_cast<long>(8 * i));
    }
    std::vector<u8> page(2176, 0xFF);
    for (u32 k = 0; k < 4; ++k) std::copy_n(table.begin() + 512 * k, 512, page.begin() + 538 * k);
    page[512] = page[513] = 0xBB;
    for (u32 k = 0; k < 4; ++k) BCH12::Encode(page.data() + 538 * k, page.data() + 538 * k + 518);
    return page;
}

std::string LittleEndian(u32 v) { return Hex(std::vector<u8>{static_cast<u8>(v), static_cast<u8>(v >> 8)}); }

// Free pool entries from block `from` down, n of them.
std::vector<std::string> FreeEntries(u32 from, u32 n) {
    std::vector<std::string> out;
    for (u32 i = 0; i < n; ++i) out.push_back("EE EE FE FF 00 00 " + LittleEndian(from - i));
    return out;
}

TEST(MpBbt, PoolOfTheTopFivePercent) {
    SchemeJob job(Part());
    Settings(job);
    BadBlockMgr& s = job.Build(kMpBbt);
    job.PowerUp(std::vector<u8>(2048, 0));
    EXPECT_EQ(s.NumBlocksProgGet(), 1946u);
    EXPECT_EQ(s.NumBlocksReadGet(), 1946u);
    const std::vector<u8> page = TablePage(job, 0);
    EXPECT_EQ(Entry(page, 0), "EE EE FE FF 00 00 FF 07");
    EXPECT_EQ(Entry(page, 101), "EE EE FE FF 00 00 9A 07");
    EXPECT_EQ(Entry(page, 102), "FF FF FF FF FF FF FF FF");
    EXPECT_EQ(Hex(page.data() + 512, 6), "BB BB FF FF FF FF");
    EXPECT_EQ(Hex(page.data() + 538 + 512, 6), "FF FF FF FF FF FF");
    EXPECT_EQ(page, ExpectedPage(FreeEntries(2047, 102)));
    for (u32 i = 2152; i < 2176; ++i) EXPECT_EQ(page[i], 0xFF) << i;
}

TEST(MpBbt, PoolRegionBlockTakesTheHighestPoolBlock) {
    SchemeJob job(Part());
    Settings(job);
    job.Build(kMpBbt);
    job.PowerUp(Bad(2048, {{1500, 0x1}}));
    EXPECT_EQ(job.Translate(1500), (std::vector<u32>{2047, 1500, 1500, 1500}));
    EXPECT_EQ(job.Translate(1501), (std::vector<u32>{1501, 1501, 1501, 1501}));
    std::vector<std::string> entries = {"00 00 DC 05 00 00 FF 07"};
    for (const std::string& e : FreeEntries(2046, 101)) entries.push_back(e);
    EXPECT_EQ(TablePage(job, 0), ExpectedPage(entries));
    EXPECT_EQ(TablePage(job, 1), ExpectedPage(FreeEntries(2047, 102)));
}

// Skip region with pairs: 7/8 on two neighbouring good blocks.
TEST(MpBbt, PairsMoveTogether) {
    struct Case {
        std::vector<u32> bad;
        std::vector<std::pair<u32, u32>> map;
    };
    const Case cases[] = {
        {{8}, {{6, 6}, {7, 9}, {8, 10}, {9, 11}, {10, 12}}},
        {{5}, {{4, 4}, {5, 6}, {7, 8}, {8, 9}, {999, 1000}}},
        {{10, 11}, {{7, 7}, {8, 8}, {9, 12}, {10, 13}, {11, 14}}},
        {{}, {{0, 0}, {7, 7}, {999, 999}, {1945, 1945}, {1946, 1946}}},
    };
    for (const Case& c : cases) {
        SchemeJob job(Part());
        Settings(job);
        job.Build(kMpBbt);
        std::vector<std::pair<u32, u8>> bad;
        for (u32 b : c.bad) bad.push_back({b, 0x4});
        job.PowerUp(Bad(2048, bad));
        for (auto [from, to] : c.map) EXPECT_EQ(job.Translate(from)[2], to) << from << " with " << c.bad.size();
    }
}

// Four sockets with different bad blocks: the whole table page of each.
TEST(MpBbt, TablePagesByteExactForFourSockets) {
    SchemeJob job(Part());
    Settings(job);
    job.Build(kMpBbt);
    job.PowerUp(Bad(2048, {{1500, 0x3}, {2047, 0x2}, {1001, 0x4}, {1700, 0x4}, {2040, 0x4}, {20, 0x8}}));
    ASSERT_EQ(job.Program(), 0);
    std::vector<std::vector<std::string>> want(4);
    want[0] = {"00 00 DC 05 00 00 FF 07"};
    for (const std::string& e : FreeEntries(2046, 101)) want[0].push_back(e);
    want[1] = {"00 00 DC 05 00 00 FE 07"};
    for (const std::string& e : FreeEntries(2045, 101)) want[1].push_back(e);
    want[2] = {"00 00 E9 03 00 00 FF 07", "00 00 A4 06 00 00 FE 07"};
    for (const std::string& e : FreeEntries(2045, 5)) want[2].push_back(e);
    for (const std::string& e : FreeEntries(2039, 95)) want[2].push_back(e);
    want[3] = FreeEntries(2047, 102);
    for (int d = 0; d < 4; ++d) {
        SCOPED_TRACE(d);
        const std::vector<u8> page = ExpectedPage(want[d]);
        EXPECT_EQ(Hex(job.Device(d).Page(1, 0)), Hex(page));
        EXPECT_EQ(Hex(job.Device(d).Page(2, 0)), Hex(page));
        EXPECT_FALSE(job.Device(d).Written(1, 1));
        EXPECT_FALSE(job.Device(d).Written(2, 63));
    }
    EXPECT_EQ(job.Translate(20)[3], 21u);
    EXPECT_TRUE(job.Verify().empty());
}

TEST(MpBbt, ListedBlockZeroToTwoFailsTheSocketSilently) {
    for (u32 blk : {0u, 1u, 2u}) {
        SchemeJob job(Part());
        Settings(job);
        job.Build(kMpBbt);
        job.host.ClearCalls();
        job.PowerUp(Bad(2048, {{blk, 0x2}, {9, 0x1}}));
        std::vector<std::string> fails;
        for (const auto& c : job.host.CallsOf("MisCompare"))
            fails.push_back(std::to_string(c.a) + " " + std::to_string(c.b) + " " + std::to_string(c.c));
        EXPECT_FALSE(fails.empty());
        // Block 0 also fails the base rule; block 1 or 2 only this one, with no line.
        if (blk == 0) continue;
        EXPECT_EQ(fails, (std::vector<std::string>{"6 2 0"})) << blk;
        for (const auto& c : job.host.CallsOf("EvtLogPost")) {
            EXPECT_EQ(c.text.find("DUT"), std::string::npos) << c.text;
        }
    }
}

TEST(MpBbt, PageCheckReadsByte512WhenBlocksOneAndTwoCarryTheMarker) {
    for (bool markerOnAll : {true, false}) {
        SCOPED_TRACE(markerOnAll);
        SchemeJob job(Part());
        Settings(job);
        job.host.SetValue("bad block detection", 2);
        job.Build(kMpBbt);
        EXPECT_EQ(job.MarkStyle(), 1);
        std::vector<u8> table(2176, 0xFF);
        table[512] = table[513] = 0xBB;
        std::vector<u8> marked(2176, 0xFF);
        marked[512] = 0x00;
        for (int d = 0; d < 4; ++d)
            for (u32 b : {1u, 2u})
                if (markerOnAll || d != 3 || b != 2) job.Device(d).Program(b, 0, table.data(), 2176);
        job.Device(2).Program(100, 1, marked.data(), 2176);
        job.Device(0).Program(200, 0, marked.data(), 2176);
        // The power-up marks stand for what the default scan would find.
        job.PowerUp(Bad(2048, {{300, 0x8}}));
        if (markerOnAll) {
            EXPECT_EQ(Listed(job, 2), (std::vector<u32>{100}));
            EXPECT_EQ(Listed(job, 0), (std::vector<u32>{200}));
            EXPECT_TRUE(Listed(job, 3).empty());
        } else {
            EXPECT_TRUE(Listed(job, 2).empty());
            EXPECT_EQ(Listed(job, 3), (std::vector<u32>{300}));
        }
    }
}

TEST(MpBbt, Refusals) {
    struct Case {
        const char* what;
        u32 count;
        Record p3, p4;
        u32 spare_words;
        const char* text;
        u32 dev_blocks = 2048;
    };
    const Case cases[] = {
        {"four partitions", 4, {3, 1000, 990}, {1000, 1946, 900}, 128, "'MP BBT Totoal Partition:' must be at least 5"},
        {"P3 past the device", 5, {3, 2049, 990}, {1000, 1946, 900}, 128, "MP BBT Partition 3 End is out of range"},
        {"P3 end below start", 5, {30, 20, 0}, {1000, 1946, 900}, 128, "MP BBT Partition 3 End is out of range"},
        {"P4 past the device", 5, {3, 1000, 990}, {1000, 3000, 900}, 128, "MP BBT Partition 4 End is out of range"},
        {"P4 end below start", 5, {3, 1000, 990}, {1000, 999, 0}, 128, "MP BBT Partition 4 End is out of range"},
        {"2048 + 64", 5, {3, 1000, 990}, {1000, 1946, 900}, 64, "Current only support 2048+128 8bit."},
        {"4097 blocks", 5, {3, 1000, 990}, {1000, 1946, 900}, 128,
         "Unsupport dev_block.currently only support <= 4096: page buff should change in SW", 4097},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SchemeGeometry g = Part();
        g.spare_words = c.spare_words;
        g.dev_blocks = c.dev_blocks;
        SchemeJob job(g);
        Settings(job, c.count, c.p3, c.p4);
        const sim::HostError e = ExpectHostError([&] { job.Build(kMpBbt); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.text, c.text);
    }
}

// More listed blocks than the pool holds: the socket fails, gets no pool entry, and its
// listed blocks keep their numbers; its table lists nothing.
TEST(MpBbt, SocketWithoutPoolEntriesKeepsItsNumbers) {
    SchemeGeometry g = Part();
    g.blk_bad_max = 200;
    SchemeJob job(g);
    Settings(job, 5, {3, 1000, 990}, {1000, 1946, 10});
    job.Build(kMpBbt);
    std::vector<u8> bad(2048, 0);
    for (u32 b = 1100; b < 1210; ++b) bad[b] = 0x1;
    bad[1100] |= 0x2;
    job.PowerUp(bad);
    bool posted = false;
    for (const auto& c : job.host.CallsOf("EvtLogPost"))
        posted = posted || c.text == "Found too many bad blocks: 110, on DUT4, max allowed is 102 \n";
    EXPECT_TRUE(posted);
    EXPECT_EQ(job.Translate(1100), (std::vector<u32>{1100, 2047, 1100, 1100}));
    EXPECT_EQ(job.Translate(1209)[0], 1209u);
    const std::vector<u8> page = TablePage(job, 0);
    EXPECT_EQ(Entry(page, 0), "FF FF FF FF FF FF FF FF");
    EXPECT_EQ(page, ExpectedPage({}));
}

// P3 = 3 .. 1000 with 990 data blocks leaves 8 spare: a ninth listed block in 3 .. 992
// stops the whole job; so does a socket with more listed in P4's data than the pool.
TEST(MpBbt, RegionChecksStopTheJob) {
    struct Case {
        const char* what;
        u32 first, count;
        bool stops;
    };
    const Case cases[] = {
        {"8 in P3's data", 100, 8, false},
        {"9 in P3's data", 100, 9, true},
        {"9 in P3's tail", 993, 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SchemeJob job(Part());
        Settings(job);
        job.Build(kMpBbt);
        std::vector<u8> bad(2048, 0);
        for (u32 b = c.first; b < c.first + c.count; ++b) bad[b] = 0x8;
        if (!c.stops) {
            job.PowerUp(bad);
            continue;
        }
        const sim::HostError e = ExpectHostError([&] { job.PowerUp(bad); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.text, "unexpected number or position of bad blocks see eventlog");
    }
}

}  // namespace
