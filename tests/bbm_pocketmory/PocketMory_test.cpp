// "Samsung PocketMory Filesystem" (0x6f) in the scheme harness, on 128 pages of 2048 + 64
// bytes: the block maps, the VFL context and system pages byte for byte, the checks that fail
// a socket, and the refusals.
#include "bbm/codes/Bch4Gf13.h"
#include "tests/bbm_icera/IceraTestUtil.h"

namespace {

using namespace iceratest;

const u32 kPocketMory = 0x6f;

SchemeGeometry Geometry() {
    SchemeGeometry g;
    g.pages_per_blk = 128;
    g.spare_words = 64;
    return g;
}

struct Layout {
    u32 start[7], end[7], length[7];
    u32 option1 = 0;
};

// Partitions from 1, 2, 10, 50, 1000, 1008 and 1100; L3 20, L4 900, L7 100.
const Layout kLayout = {{1, 2, 10, 50, 1000, 1008, 1100}, {1, 9, 49, 999, 1007, 1099, 2047}, {1, 1, 20, 900, 1, 0, 100}};
// Two banks of 1024 blocks: 1, 2, 10, 50, 500, 508, 600 .. 1023.
const Layout kTwoBanks = {{1, 2, 10, 50, 500, 508, 600}, {1, 9, 49, 499, 507, 599, 1023}, {1, 1, 20, 400, 1, 0, 100}, 0x01000000};

void Configure(SchemeJob& job, const Layout& l) {
    for (int n = 1; n <= 7; ++n) {
        const std::string p = "PocketMory " + std::to_string(n);
        job.host.SetValue(p + " Start", l.start[n - 1]);
        job.host.SetValue(p + " End", l.end[n - 1]);
        job.host.SetValue(p + " Length", l.length[n - 1]);
        job.host.SetValue(p + " Option", n == 1 ? l.option1 : 0x55);
    }
}

// The spare of a generated page: FF 00 FF FF, metadata FF FF FF FF (00 or FF) FF x 7, the
// parity of each 512-byte sector at 16 + 8j with a 00, the parity of spare bytes 4-47 padded
// with FFh to 512 bytes at 48, 00 at 55, and bytes 48-55 again at 56.
void PutSpare(std::vector<u8>& p, bool flag1) {
    u8* sp = p.data() + 2048;
    const std::vector<u8> head = Bytes("FF 00 FF FF FF FF FF FF");
    std::copy(head.begin(), head.end(), sp);
    sp[8] = flag1 ? 0x00 : 0xFF;
    std::fill(sp + 9, sp + 16, 0xFF);
    for (u32 j = 0; j < 4; ++j) {
        enc_reg(512, p.data() + 512 * j, sp + 16 + 8 * j);
        sp[16 + 8 * j + 7] = 0x00;
    }
    std::vector<u8> meta(512, 0xFF);
    std::copy(sp + 4, sp + 48, meta.begin());
    enc_reg(512, meta.data(), sp + 48);
    sp[55] = 0x00;
    std::copy(sp + 48, sp + 56, sp + 56);
}

struct Context {
    u32 bank = 0;
    u32 s7 = 1100;
    u32 slot = 3;
    u32 count = 0;
    u32 reserve = 92;                  // entries 0 .. reserve - 1 start at 0
    std::map<u32, u32> entries;        // list entry -> value
    std::map<u32, u8> bitmap;          // bitmap byte -> value
    std::vector<u8> flags = {0, 0, 0, 0};
};

// The context page: the 2012 context bytes little-endian, 00 to 2047, the spare with flag 1.
std::vector<u8> ContextPage(const Context& c) {
    std::vector<u8> p(2112, 0xFF);
    PutLE32(p, 0, c.bank);
    for (u32 i = 0; i < 10; ++i) {
        p[4 + 2 * i] = static_cast<u8>(c.s7 + i);
        p[5 + 2 * i] = static_cast<u8>((c.s7 + i) >> 8);
    }
    p[134] = p[135] = 0;
    PutLE32(p, 140, c.slot);
    p[144] = static_cast<u8>(c.count);
    p[145] = static_cast<u8>(c.count >> 8);
    std::fill(p.begin() + 146, p.begin() + 150, 0x00);
    p[150] = static_cast<u8>(c.count);
    p[151] = static_cast<u8>(c.count >> 8);
    for (u32 j = 0; j < c.reserve; ++j) p[152 + 2 * j] = p[153 + 2 * j] = 0x00;
    for (auto [j, v] : c.entries) {
        p[152 + 2 * j] = static_cast<u8>(v);
        p[153 + 2 * j] = static_cast<u8>(v >> 8);
    }
    for (auto [at, v] : c.bitmap) p[1752 + at] = v;
    std::copy(c.flags.begin(), c.flags.end(), p.begin() + 2008);
    std::fill(p.begin() + 2012, p.begin() + 2048, 0x00);
    PutSpare(p, true);
    return p;
}

std::vector<u8> SystemPage(const std::vector<u8>& flags) {
    std::vector<u8> p(2112, 0xFF);
    std::copy(flags.begin(), flags.end(), p.begin());
    PutSpare(p, false);
    return p;
}

TEST(PocketMory, RegistryEntries) {
    bbmtest::ExpectRegistryEntries({{0x6f, "Samsung PocketMory Filesystem", "..\\BBMgr_SAM_PocketMory"},
                                    {0xf0, "BBM ICERA 4bit ECC", "..\\BBMgr_ICERA_4bitECC"}});
}

TEST(PocketMory, IdentityWithoutBadBlocks) {
    SchemeJob job(Geometry());
    Configure(job, kLayout);
    BadBlockMgr& s = job.Build(kPocketMory);
    EXPECT_EQ(s.NumBlocksProgGet(), 2048u);
    EXPECT_EQ(parttest::Deselected(job.host, 2048),
              parttest::Join(parttest::Join(parttest::Join(parttest::Range(3, 9), parttest::Range(30, 49)),
                                            parttest::Join(parttest::Range(950, 999), parttest::Range(1001, 1007))),
                             parttest::Range(1200, 2047)));
    job.PowerUp(std::vector<u8>(2048, 0));
    for (u32 b : {0u, 2u, 10u, 29u, 60u, 1000u, 1150u, 2047u}) EXPECT_EQ(job.Translate(b), std::vector<u32>(4, b)) << b;
    const tbt::HandedPage cxt = PageOf(job, 1000, 0);
    EXPECT_EQ(cxt.mode, BadBlockMgr::DATA_MODE_SET);
    for (int d = 0; d < 4; ++d) EXPECT_EQ(cxt.socket[d], ContextPage(Context{})) << d;
    EXPECT_EQ(HexAt(cxt.socket[0], 140, 4), "03 00 00 00");
    EXPECT_EQ(HexAt(cxt.socket[0], 2048, 16), HexAt(Bytes("FF 00 FF FF FF FF FF FF 00 FF FF FF FF FF FF FF"), 0, 16));
    EXPECT_EQ(HexAt(cxt.socket[0], 2104, 8), HexAt(cxt.socket[0], 2096, 8));
    const tbt::HandedPage sys = PageOf(job, 0, 126);
    EXPECT_EQ(sys.socket[2], SystemPage({0, 0, 0, 0}));
    EXPECT_EQ(sys.socket[2][2048 + 8], 0xFF);
    EXPECT_TRUE(parttest::SchemeLogLines(job.host).empty());
}

// Four sockets: bad 12 and 60; bad 60 and the first reserve block 1008; bad 1150 in
// partition 7; bad 12 and 14 (two bad pairs in partition 3).
TEST(PocketMory, MapsAndContextsForFourSockets) {
    SchemeJob job(Geometry());
    Configure(job, kLayout);
    job.Build(kPocketMory);
    job.PowerUp(BadArray(2048, {{12, 60}, {60, 1008}, {1150}, {12, 14}}));
    EXPECT_TRUE(Failures(job).empty());
    for (u32 b = 12; b <= 29; ++b) EXPECT_EQ(job.Translate(b)[0], b + 2) << b;
    for (u32 b = 12; b <= 29; ++b) EXPECT_EQ(job.Translate(b)[3], b + 4) << b;
    EXPECT_EQ(job.Translate(10), (std::vector<u32>{10, 10, 10, 10}));
    EXPECT_EQ(job.Translate(60), (std::vector<u32>{1008, 1009, 60, 60}));
    EXPECT_EQ(job.Translate(1150), (std::vector<u32>{1150, 1150, 1008, 1150}));

    Context c0;
    c0.count = 1;
    c0.entries = {{0, 60}};
    c0.bitmap = {{0, 0xFE}};
    Context c1;
    c1.count = 2;
    c1.entries = {{0, 0xFFFF}, {1, 60}};
    c1.bitmap = {{0, 0xFE}};
    Context c2;
    c2.count = 1;
    c2.entries = {{0, 1150}};
    c2.bitmap = {{17, 0xFE}};
    const Context want[4] = {c0, c1, c2, Context{}};
    const tbt::HandedPage cxt = PageOf(job, 1000, 0);
    for (int d = 0; d < 4; ++d) EXPECT_EQ(cxt.socket[d], ContextPage(want[d])) << d;
    EXPECT_EQ(HexAt(cxt.socket[0], 152, 4), "3C 00 00 00");
    EXPECT_EQ(cxt.socket[0][1752], 0xFE);
}

TEST(PocketMory, PartitionThreeRunsOut) {
    Layout l = kLayout;
    l.length[2] = 40;
    for (u32 bad : {0u, 12u}) {
        SchemeJob job(Geometry());
        Configure(job, l);
        job.Build(kPocketMory);
        job.PowerUp(bad ? BadArray(2048, {{}, {bad}}) : std::vector<u8>(2048, 0));
        EXPECT_EQ(LogWith(job, "partition 3"),
                  bad ? std::vector<std::string>{"Not enough blocks in partition 3 on DUT3 \n"} : std::vector<std::string>{});
        EXPECT_EQ(Failures(job), bad ? std::vector<std::string>{"6 2 0 value 1"} : std::vector<std::string>{});
    }
}

TEST(PocketMory, SocketChecks) {
    Layout small_reserve = kLayout;
    small_reserve.start[6] = 1010;  // partition 6 of two blocks
    small_reserve.end[5] = 1009;
    struct Case {
        Layout layout;
        std::vector<u32> bad;  // on DUT 0
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {kLayout, {2, 3, 4, 5, 6, 7, 8, 9}, {"Not enough blocks in TOC on DUT4 \n"}},
        {small_reserve, {60, 61, 70}, {"Not enough blocks in VFS reserved area on DUT4 \n"}},
        {small_reserve, {60, 1008}, {}},
        {kLayout, {1000}, {"No good block for the VFL context on DUT4 \n"}},
        {kLayout, {1001, 1003, 1005, 1007}, {"No good block for the VFL context on DUT4 \n"}},
        {kLayout, {1001}, {"No good block for the VFL context on DUT4 \n"}},
    };
    for (const Case& c : cases) {
        SchemeJob job(Geometry());
        Configure(job, c.layout);
        job.Build(kPocketMory);
        job.PowerUp(BadArray(2048, {c.bad}));
        EXPECT_EQ(parttest::SchemeLogLines(job.host), c.lines) << c.bad.size() << " from " << c.bad[0];
        EXPECT_EQ(Failures(job), std::vector<std::string>(c.lines.size(), "6 1 0 value 1")) << c.bad[0];
    }
    // The TOC block is the first good one (9 when none is); the context block S5 + j of the
    // first slot j flagged good: flag j tells block S5 + 2j + 1.
    SchemeJob job(Geometry());
    Configure(job, kLayout);
    job.Build(kPocketMory);
    job.PowerUp(BadArray(2048, {{2, 3}, {1001, 1003}, {2, 3, 4, 5, 6, 7, 8, 9}}));
    EXPECT_EQ(job.Translate(2), (std::vector<u32>{4, 2, 9, 2}));
    EXPECT_EQ(job.Translate(1000), (std::vector<u32>{1000, 1002, 1000, 1000}));
    EXPECT_EQ(HexAt(PageOf(job, 1000, 0).socket[1], 2008, 4), "01 01 00 00");
    EXPECT_EQ(HexAt(PageOf(job, 1000, 0).socket[1], 140, 4), "01 00 00 00");
    EXPECT_EQ(HexAt(PageOf(job, 0, 126).socket[1], 0, 8), "01 01 00 00 FF FF FF FF");
}

TEST(PocketMory, SystemBlockBadFailsTheSocket) {
    for (u8 answer : {1, 0}) {
        SchemeJob job(Geometry());
        Configure(job, kTwoBanks);
        job.Build(kPocketMory);
        job.host.AnswerMisCompares({answer});
        const std::vector<u8> bad = BadArray(2048, {{}, {}, {1024}});
        if (answer == 1) {
            job.PowerUp(bad);
        } else {
            const sim::HostError e = ExpectHostError([&] { job.PowerUp(bad); });
            EXPECT_EQ(e.text, "unexpected number or position of bad blocks see eventlog");
        }
        EXPECT_EQ(LogWith(job, "System block"), std::vector<std::string>{"System block is bad, 1024 bad block in socket 2 \n"});
    }
}

TEST(PocketMory, TwoBanksEachPackTheirPartitionThree) {
    SchemeJob job(Geometry());
    Configure(job, kTwoBanks);
    job.Build(kPocketMory);
    const std::vector<u32> off = parttest::Deselected(job.host, 2048);
    for (u32 b : {0u, 1024u, 500u, 1524u, 1u, 1025u}) EXPECT_EQ(std::count(off.begin(), off.end(), b), 0) << b;
    for (u32 b : {30u, 1054u, 1523u, 700u, 1724u}) EXPECT_EQ(std::count(off.begin(), off.end(), b), 1) << b;
    job.PowerUp(BadArray(2048, {{1036}}));
    EXPECT_EQ(job.Translate(12)[0], 12u);
    for (u32 t = 12; t <= 29; ++t) EXPECT_EQ(job.Translate(1024 + t)[0], 1024 + t + 2) << t;
    EXPECT_EQ(job.Translate(1024 + 500)[0], 1524u);
    Context bank1;
    bank1.bank = 1;
    bank1.s7 = 600;
    bank1.reserve = 92;
    const tbt::HandedPage cxt = PageOf(job, 1524, 0);
    EXPECT_EQ(cxt.socket[0], ContextPage(bank1));
    EXPECT_EQ(HexAt(cxt.socket[0], 0, 4), "01 00 00 00");
    EXPECT_EQ(PageOf(job, 1024, 126).socket[0], SystemPage({0, 0, 0, 0}));
}

TEST(PocketMory, ErasedImagePagesAreNotProgrammed) {
    SchemeJob job(Geometry());
    Configure(job, kLayout);
    job.Build(kPocketMory);
    job.PowerUp(std::vector<u8>(2048, 0));
    std::vector<u8> page(2112, 0xFF);
    ImagePageInfo w{};
    w.beg_data_p = page.data();
    w.end_data_p = page.data() + page.size() - 1;
    w.beg_data_offset = (20 * 128 + 3) * 2112;
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_SET;
    u8* data[4] = {nullptr, nullptr, nullptr, nullptr};
    job.Scheme().PageDataGet(20, 3, mode, data, w);
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
    EXPECT_EQ(data[0], nullptr);
    page[2111] = 0xFE;
    job.Scheme().PageDataGet(20, 3, mode, data, w);
    EXPECT_EQ(data[0], page.data());
}

TEST(PocketMory, Refusals) {
    struct Case {
        u32 pages, main_words, spare_words;
        Layout layout;
        std::string erase;
        u32 code;
        std::string text;
    };
    Layout big6 = kLayout;
    big6.start[6] = 1809;
    big6.end[5] = 1808;
    Layout big5 = kLayout;
    big5.start[5] = 1009;
    big5.end[4] = 1008;
    Layout wide = kTwoBanks;
    wide.end[6] = 1024;
    Layout past = kLayout;
    past.end[3] = 2049;
    const std::string geometry = "PocketMory needs 127 or more pages per block and a 2048- or 4096-byte main area.";
    const Case cases[] = {
        {64, 2048, 224, kLayout, "", 552, geometry},
        {126, 2048, 64, kLayout, "", 552, geometry},
        {128, 1024, 64, kLayout, "", 552, geometry},
        {128, 2048, 32, kLayout, "", 552, geometry},
        {128, 2048, 64, big6, "", 553, "PocketMory partition 6 must hold 800 blocks at most."},
        {128, 2048, 64, big5, "", 553, "PocketMory partition 5 must hold 8 blocks at most."},
        {128, 2048, 64, wide, "", 553, "PocketMory banks do not fit the device."},
        {128, 2048, 64, past, "", 553, "Partition End Address exceeds device size."},
        {128, 2048, 64, kLayout, "PocketMory 3 Option", 553, "Missing parameter: PocketMory 3 Option"},
    };
    for (const Case& c : cases) {
        SchemeGeometry g = Geometry();
        g.pages_per_blk = c.pages;
        g.main_words = c.main_words;
        g.spare_words = c.spare_words;
        SchemeJob job(g);
        Configure(job, c.layout);
        if (!c.erase.empty()) job.host.EraseValue(c.erase);
        const sim::HostError e = ExpectHostError([&] { job.Build(kPocketMory); });
        EXPECT_EQ(e.code, c.code) << c.text;
        EXPECT_EQ(e.text, c.text);
    }
    // Partition 6 of exactly 800 blocks and partition 5 of 8 are accepted.
    Layout edge = kLayout;
    edge.start[6] = 1808;
    edge.end[5] = 1807;
    SchemeJob job(Geometry());
    Configure(job, edge);
    job.Build(kPocketMory);
}

// Option bits 16-19: two planes. The context then names S7 / 2, counts every second block of
// partition 5 and halves the count at 150 (rounding up); flag j tells block S5 + 2j.
TEST(PocketMory, TwoPlanes) {
    Layout l = kLayout;
    l.option1 = 0x00010000;
    SchemeJob job(Geometry());
    Configure(job, l);
    job.Build(kPocketMory);
    job.PowerUp(BadArray(2048, {{60, 61, 1002, 1003}}));
    Context c;
    c.s7 = 550;
    c.count = 3;
    c.entries = {{0, 60}, {1, 61}};
    c.bitmap = {{0, 0xFE}};
    c.flags = {0, 1, 0, 0};
    std::vector<u8> want = ContextPage(c);
    want[150] = 2;  // 3 - 3 / 2
    PutSpare(want, true);
    const std::vector<u8> got = PageOf(job, 1000, 0).socket[0];
    EXPECT_EQ(HexAt(got, 4, 4), "26 02 27 02");
    EXPECT_EQ(HexAt(got, 144, 8), "03 00 00 00 00 00 02 00");
    EXPECT_EQ(got, want);
    EXPECT_EQ(job.Translate(60)[0], 1008u);
    EXPECT_EQ(job.Translate(61)[0], 1009u);
    EXPECT_EQ(job.Translate(1000)[0], 1000u);
}

}  // namespace
