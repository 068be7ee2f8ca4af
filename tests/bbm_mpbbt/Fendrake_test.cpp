// "Fendrake NAND" (0xae) in the scheme harness: where user and table blocks go per socket,
// the table pages byte for byte, the special mark array, and the refusals.
#include "tests/bbm_mpbbt/MpBbtTestUtil.h"

namespace {

using namespace mpbbttest;

const u32 kFendrake = 0xae;

// 2048 blocks of 4 pages of 2048 + 64 bytes, the whole device as image, 40 bad at most.
SchemeGeometry Part(u8 busBits = 8, u32 dev = 2048) {
    SchemeGeometry g;
    g.dev_blocks = dev;
    g.img_blocks = dev;
    g.pages_per_blk = 4;
    g.main_words = 2048 * 8 / busBits;
    g.spare_words = 64 * 8 / busBits;
    g.bus_bits = busBits;
    return g;
}

// A small image: the table blocks need none, and logical blocks 0 .. 11 get its pattern.
void SmallImage(SchemeJob& job) { job.SetImage(SchemeJob::PatternImage(job.Geometry(), 12)); }

std::vector<u8> FF(size_t n) { return std::vector<u8>(n, 0xFF); }

// An all-FF page of 2048 + 64 bytes with the given main bytes and the given 64 spare bytes.
std::vector<u8> PageOf(const std::vector<std::pair<u32, u8>>& main, const std::string& spare) {
    std::vector<u8> p = FF(2048);
    for (auto [at, v] : main) p[at] = v;
    const std::vector<u8> s = Bytes(spare);
    EXPECT_EQ(s.size(), 64u);
    p.insert(p.end(), s.begin(), s.end());
    return p;
}

struct LayoutCase {
    const char* what;
    std::vector<u32> bad;                         // DUT 0's bad blocks
    std::vector<std::pair<u32, u32>> replaced;    // user block -> device block
    std::vector<u32> tables;                      // logical 2003 .. 2007 on DUT 0
    std::vector<std::pair<u32, u8>> bbt;          // BBT page 0 bytes that are not FF
    std::vector<std::pair<u32, u8>> bbm;          // BBM page 0 bytes that are not FF
};

const LayoutCase kLayouts[] = {
    {"no bad block", {}, {{10, 10}, {2002, 2002}}, {2047, 2046, 2045, 2044, 2043}, {}, {}},
    {"10 and 2046", {10, 2046}, {{10, 2003}, {11, 11}}, {2047, 2045, 2044, 2043, 2042}, {{2, 0xCF}, {511, 0xCF}},
     {{20, 0x00}, {21, 0x00}}},
    {"10 and 20", {10, 20}, {{10, 2003}, {20, 2004}}, {2047, 2046, 2045, 2044, 2043}, {{2, 0xCF}, {5, 0xFC}},
     {{20, 0x00}, {21, 0x00}, {40, 0x01}, {41, 0x00}}},
    {"10, 20 and 2003", {10, 20, 2003}, {{10, 2004}, {20, 2005}}, {2047, 2046, 2045, 2044, 2043},
     {{2, 0xCF}, {5, 0xFC}, {500, 0x3F}}, {{20, 0x01}, {21, 0x00}, {40, 0x02}, {41, 0x00}}},
};

TEST(Fendrake, PlacesUserAndTableBlocksPerSocket) {
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.what);
        SchemeJob job(Part());
        BadBlockMgr& s = job.Build(kFendrake);
        std::vector<std::pair<u32, u8>> bad;
        for (u32 b : c.bad) bad.push_back({b, 0x1});
        job.PowerUp(Bad(2048, bad));
        EXPECT_EQ(s.NumBlocksProgGet(), 2008u);
        EXPECT_EQ(s.NumBlocksReadGet(), 2008u);
        for (auto [from, to] : c.replaced) EXPECT_EQ(job.Translate(from), (std::vector<u32>{to, from, from, from})) << from;
        for (u32 t = 0; t < 5; ++t) EXPECT_EQ(job.Translate(2003 + t)[0], c.tables[t]) << t;
        EXPECT_EQ(job.Translate(2004), (std::vector<u32>{c.tables[1], 2046, 2046, 2046}));

        SmallImage(job);
        EXPECT_EQ(job.Program(2003, 5), 0);
        std::vector<u8> bbtPage = FF(2048), bbmPage = FF(2048);
        for (auto [at, v] : c.bbt) bbtPage[at] = v;
        for (auto [at, v] : c.bbm) bbmPage[at] = v;
        const std::vector<u8> bbt = job.Device(0).Page(c.tables[0], 0);
        const std::vector<u8> bbm = job.Device(0).Page(c.tables[4], 0);
        EXPECT_EQ(std::vector<u8>(bbt.begin(), bbt.begin() + 2048), bbtPage);
        EXPECT_EQ(std::vector<u8>(bbm.begin(), bbm.begin() + 2048), bbmPage);
    }
}

// Four sockets with different bad blocks: page 0 of every table block, whole.
TEST(Fendrake, TablePagesByteExactForFourSockets) {
    SchemeJob job(Part());
    job.Build(kFendrake);
    job.PowerUp(Bad(2048, {{10, 0x3}, {2046, 0x1}, {20, 0x2}, {2003, 0x2}, {7, 0x8}, {2047, 0x8}}));
    SmallImage(job);
    ASSERT_EQ(job.Program(0, 12), 0);
    ASSERT_EQ(job.Program(2003, 5), 0);
    EXPECT_TRUE(job.Verify().empty());

    auto spare = [](const std::string& codes, const char* marker) {
        std::string s = "FF 00";
        for (int i = 2; i < 40; ++i) s += " FF";
        s += " " + codes;
        for (int i = 52; i < 60; ++i) s += " FF";
        return s + " " + marker;
    };
    const std::string zeros = "00 00 00 00 00 00 00 00 00 00 00 00";
    const char* kFN0i = "66 4E 30 69";
    const char* kBB0t = "62 42 30 74";
    const char* kT1Bb = "74 31 42 62";
    const char* kBB0m = "62 42 30 6D";
    const char* kM1Bb = "6D 31 42 62";
    struct Socket {
        std::vector<u32> blocks;  // device blocks of logical 2003 .. 2007
        std::vector<std::pair<u32, u8>> bbt, bbm;
        std::string bbtCodes, bbmCodes;
    };
    const Socket sockets[4] = {
        {{2047, 2045, 2044, 2043, 2042}, {{2, 0xCF}, {511, 0xCF}}, {{20, 0x00}, {21, 0x00}}, zeros, zeros},
        {{2047, 2046, 2045, 2044, 2043},
         {{2, 0xCF}, {5, 0xFC}, {500, 0x3F}},
         {{20, 0x01}, {21, 0x00}, {40, 0x02}, {41, 0x00}},
         "01 01 00 00 00 00 00 00 00 00 00 00",
         "E1 E1 11 00 00 00 00 00 00 00 00 00"},
        {{2047, 2046, 2045, 2044, 2043}, {}, {}, zeros, zeros},
        {{2046, 2045, 2044, 2043, 2042}, {{1, 0x3F}, {511, 0x3F}}, {{14, 0x00}, {15, 0x00}}, zeros, zeros},
    };
    for (int d = 0; d < 4; ++d) {
        SCOPED_TRACE(d);
        const Socket& k = sockets[d];
        const char* markers[5] = {kFN0i, kBB0t, kT1Bb, kBB0m, kM1Bb};
        for (int t = 0; t < 5; ++t) {
            const bool bbm = t >= 3;
            EXPECT_EQ(Hex(job.Device(d).Page(k.blocks[t], 0)),
                      Hex(PageOf(bbm ? k.bbm : k.bbt, spare(bbm ? k.bbmCodes : k.bbtCodes, markers[t]))))
                << t;
        }
        // BBM pages 1 and 2: FF with the codes of FF chunks, no marker; BBM page 3 and BBT
        // pages 1 .. 3 are blank.
        std::string plain = "FF FF";
        for (int i = 2; i < 40; ++i) plain += " FF";
        plain += " " + zeros;
        for (int i = 52; i < 64; ++i) plain += " FF";
        EXPECT_EQ(Hex(job.Device(d).Page(k.blocks[3], 1)), Hex(PageOf({}, plain)));
        EXPECT_EQ(Hex(job.Device(d).Page(k.blocks[4], 2)), Hex(PageOf({}, plain)));
        EXPECT_EQ(job.Device(d).Page(k.blocks[4], 3), FF(2112));
        EXPECT_EQ(job.Device(d).Page(k.blocks[0], 1), FF(2112));
        EXPECT_EQ(job.Device(d).Page(k.blocks[2], 3), FF(2112));
    }
    // Every user block of a socket's list went to its replacement, with the image's data.
    EXPECT_EQ(job.Device(0).Page(2003, 1), job.ImagePage(10, 1));
    EXPECT_EQ(job.Device(1).Page(2004, 0), job.ImagePage(10, 0));
    EXPECT_EQ(job.Device(3).Page(2003, 2), job.ImagePage(7, 2));
    EXPECT_EQ(job.Device(2).Page(10, 0), job.ImagePage(10, 0));
}

// 16-bit bus: BBT words high byte first, BBM entries one bus word, codes pair-swapped.
TEST(Fendrake, SixteenBitBusTablePages) {
    SchemeJob job(Part(16));
    job.Build(kFendrake);
    job.PowerUp(Bad(2048, {{10, 0x1}, {13, 0x1}}));
    SmallImage(job);
    ASSERT_EQ(job.Program(2003, 5), 0);
    const std::vector<u8> bbt = job.Device(0).Page(2047, 0);
    const std::vector<u8> bbm = job.Device(0).Page(2043, 0);
    // Word 1 holds blocks 8 .. 15: block 10 in bits 5-4 (low byte, offset 3), block 13 in
    // bits 11-10 (high byte, offset 2).
    EXPECT_EQ(Hex(bbt.data(), 4), "FF FF F3 CF");
    // Entries 10 and 13: 0 and 1, high byte first.
    EXPECT_EQ(Hex(bbm.data() + 20, 8), "00 00 FF FF FF FF 00 01");
    EXPECT_EQ(Hex(bbt.data() + 2048, 2), "FF 00");
    EXPECT_EQ(Hex(bbt.data() + 2108, 4), "66 4E 30 69");
    // Chunk 0 codes 2F D0 0F, chunk 1 (all FF) 00 00 00, stored t1 t0 u0 t2 u2 u1.
    EXPECT_EQ(Hex(bbm.data() + 2048 + 40, 12), "D0 2F 00 0F 00 00 00 00 00 00 00 00");
}

TEST(Fendrake, SpecialMarkArray) {
    struct Case {
        const char* what;
        u8 bus;
        std::vector<std::pair<const char*, u32>> settings;
        std::vector<std::pair<u32, u16>> entries;  // nonzero entries besides 63 = 15
    };
    const Case cases[] = {
        {"8-bit", 8, {}, {{0, 3}}},
        {"8-bit, offset 10 valid", 8, {{"Special BB Mark Valid", 1}, {"Bad Block Marker Offset", 10}}, {{0, 3}, {10, 3}}},
        {"8-bit, offset 62 valid", 8, {{"Special BB Mark Valid", 1}, {"Bad Block Marker Offset", 62}}, {{0, 3}, {62, 3}}},
        {"8-bit, offset 70 not valid", 8, {{"Bad Block Marker Offset", 70}}, {{0, 3}}},
        {"16-bit", 16, {}, {{0, 1}}},
        {"16-bit, offset 3", 16, {{"Special BB Mark Valid", 1}, {"Bad Block Marker Offset", 3}}, {{0, 1}, {3, 1}}},
        {"16-bit, masks 1", 16,
         {{"Special BB Mark Valid", 1}, {"Bad Block Marker Offset", 3}, {"Bad Block Mark Masks", 1}}, {{0, 3}, {3, 3}}},
        {"16-bit, masks 2", 16,
         {{"Special BB Mark Valid", 1}, {"Bad Block Marker Offset", 3}, {"Bad Block Mark Masks", 2}}, {{0, 5}, {3, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SchemeJob job(Part(c.bus));
        for (auto [name, v] : c.settings) job.host.SetValue(name, v);
        BadBlockMgr& s = job.Build(kFendrake);
        EXPECT_EQ(s.HasSpecialBBmark(), 1);
        const u16* marks = s.GetSpecialBBmark();
        ASSERT_NE(marks, nullptr);
        std::vector<u16> expect(64, 0);
        expect[63] = 15;
        for (auto [at, v] : c.entries) expect[at] = v;
        EXPECT_EQ(std::vector<u16>(marks, marks + 64), expect);
        // A second Initialize keeps the array and reads no setting again.
        job.host.ClearCalls();
        s.Initialize();
        EXPECT_EQ(s.GetSpecialBBmark(), marks);
        EXPECT_TRUE(job.host.CallsOf("SFValueGet").empty() ||
                    job.host.CallsOf("SFValueGet")[0].text != "Special BB Mark Valid");
    }
}

TEST(Fendrake, Refusals) {
    struct Case {
        const char* what;
        SchemeGeometry g;
        std::vector<std::pair<const char*, u32>> settings;
        const char* text;
    };
    SchemeGeometry fewer = Part();
    fewer.img_blocks = 2000;
    SchemeGeometry more = Part();
    more.img_blocks = 2049;
    SchemeGeometry smallSpare = Part();
    smallSpare.main_words = 2048;
    smallSpare.spare_words = 48;  // 40 + 3 x 4 = 52 needed
    SchemeGeometry oddPairs = Part(16);
    oddPairs.main_words = 768;    // 1536 bytes: three chunks
    oddPairs.spare_words = 32;
    SchemeGeometry smallPage = Part();
    smallPage.main_words = 512;
    smallPage.spare_words = 16;
    const Case cases[] = {
        {"fewer image blocks", fewer, {}, "Image blks must equal device blks"},
        {"more image blocks", more, {}, "Image blks exceed device blks"},
        {"marker offset 63", Part(), {{"Special BB Mark Valid", 1}, {"Bad Block Marker Offset", 63}},
         "'Bad Block Marker Offset' is over range!"},
        {"spare of 48 bytes", smallSpare, {}, "Spare area too small for the table page codes"},
        {"512 + 16 page", smallPage, {}, "Spare area too small for the table page codes"},
        {"three chunks on 16 bits", oddPairs, {}, "Odd number of 512-byte chunks on a 16-bit bus"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SchemeJob job(c.g);
        for (auto [name, v] : c.settings) job.host.SetValue(name, v);
        const sim::HostError e = ExpectHostError([&] { job.Build(kFendrake); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.text, c.text);
    }
}

TEST(Fendrake, EachFailedAllocationIsRefused) {
    std::vector<std::string> texts;
    for (long n = 1; n < 40; ++n) {
        SchemeJob job(Part());
        job.host.FailAllocationsFrom(n);
        try {
            job.Build(kFendrake);
            break;  // every allocation passed
        } catch (const sim::HostError& e) {
            if (texts.empty() || texts.back() != e.text) texts.push_back(e.text);
        }
    }
    auto has = [&texts](const char* t) {
        for (const std::string& s : texts)
            if (s == t) return true;
        return false;
    };
    EXPECT_TRUE(has("Unable to allocate Blank Page memory"));
    EXPECT_TRUE(has("Unable to allocate BBM table memory"));
    EXPECT_TRUE(has("Unable to allocate BBT table memory"));
    EXPECT_TRUE(has("Unable to allocate Special BB Mark memory"));
}

TEST(Fendrake, OverEightThousandBlocksFailsAtTableBuilding) {
    SchemeJob job(Part(8, 8193));
    job.Build(kFendrake);
    const sim::HostError e = ExpectHostError([&] { job.PowerUp(std::vector<u8>(8193, 0)); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, "BBM table is larger than one block");
}

TEST(Fendrake, SelectsTableAndReservedBlocks) {
    SchemeJob job(Part());
    job.Build(kFendrake);
    job.host.ClearCalls();
    job.PowerUp(std::vector<u8>(2048, 0));
    std::vector<std::string> sel;
    for (const auto& c : job.host.CallsOf("SectorSelectSet"))
        if (c.b == 2003 || c.b == 2007 || c.b == 2008 || c.b == 2047)
            sel.push_back(std::to_string(c.a) + " " + std::to_string(c.b) + " " + std::to_string(c.c));
    EXPECT_EQ(sel, (std::vector<std::string>{"1 2003 1", "1 2007 1", "0 2008 1", "1 2008 0", "0 2047 1", "1 2047 0"}));
    EXPECT_FALSE(job.host.CallsOf("SectorSelectApply").empty());
}

// A socket failed by the base checks with the host answering stop: no table is built and
// no block selected, but the selection is still applied.
TEST(Fendrake, StopBuildsNoTableAndStillApplies) {
    SchemeJob job(Part());
    job.Build(kFendrake);
    job.host.ClearCalls();
    job.host.AnswerMisCompares({0});
    std::vector<u8> bad(2048, 0);
    for (u32 b = 100; b < 141; ++b) bad[b] = 0x2;  // 41 listed, 40 allowed
    ExpectHostError([&] { job.PowerUp(bad); });
    EXPECT_FALSE(job.host.CallsOf("MisCompare").empty());
    EXPECT_TRUE(job.host.CallsOf("SectorSelectSet").empty());
    EXPECT_EQ(job.host.CallsOf("SectorSelectApply").size(), 1u);
}

}  // namespace
