// "Skip in Partitions with Table" (0xb7) in the scheme harness, on 4096 blocks x 128 pages x
// (4096 + 128): the pair skipping, the fields patched into the table blocks' image pages with
// their recomputed sector codes, the read positions, and the refusal of parts and settings the
// layout does not fit.
#include "bbm/codes/Bch8Gf13.h"
#include "tests/bbm_icera/IceraTestUtil.h"

namespace {

using namespace iceratest;

const u32 kSkipTable = 0xb7;

SchemeGeometry Geometry() {
    SchemeGeometry g;
    g.dev_blocks = 4096;
    g.img_blocks = 4096;
    g.pages_per_blk = 128;
    g.main_words = 4096;
    g.spare_words = 128;
    return g;
}

// The image page with 4-byte fields (value's low 16 bits little-endian, then 00 00) at the
// given offsets and the 13-byte code of the given sectors recomputed: sector k is bytes
// 512k .. 512k + 511, its spare bytes 4096 + 16k .. + 15, code over the data and spare bytes
// 0-2 into spare bytes 3-15.
std::vector<u8> Patched(std::vector<u8> page, const std::map<u32, u32>& fields, const std::vector<u32>& sectors) {
    for (auto [at, v] : fields) {
        page[at] = static_cast<u8>(v);
        page[at + 1] = static_cast<u8>(v >> 8);
        page[at + 2] = page[at + 3] = 0;
    }
    for (u32 k : sectors) {
        std::vector<u8> covered(page.begin() + 512 * k, page.begin() + 512 * k + 512);
        for (u32 i = 0; i < 3; ++i) covered.push_back(page[4096 + 16 * k + i]);
        Ecc_13B_BCH(covered.data(), page.data() + 4096 + 16 * k + 3, 515);
    }
    return page;
}

// The fields of an even page that is not the special page: map[64 + 2i] at 12 + 4i, the eight
// entries at 1208, the own pair at 1804, the counts at 3284 and 3288.
std::map<u32, u32> EvenFields(const std::vector<u32>& pairs24, const std::vector<u32>& entries8, u32 ownPair, u32 good, u32 badPairs) {
    std::map<u32, u32> f;
    for (u32 i = 0; i < 24; ++i) f[12 + 4 * i] = pairs24[i];
    for (u32 i = 0; i < 8; ++i) f[1208 + 4 * i] = entries8[i];
    f[1804] = ownPair;
    f[3284] = good;
    f[3288] = badPairs;
    return f;
}

std::vector<u32> Seq(u32 first, u32 n, u32 step = 2) {
    std::vector<u32> v;
    for (u32 i = 0; i < n; ++i) v.push_back(first + step * i);
    return v;
}

// Entries from index `from` on moved up by a pair.
std::vector<u32> Shifted(std::vector<u32> v, u32 from) {
    for (u32 i = from; i < v.size(); ++i) v[i] += 2;
    return v;
}

TEST(SkipPartitionTable, NoBadBlocks) {
    SchemeJob job(Geometry());
    BadBlockMgr& s = job.Build(kSkipTable);
    EXPECT_EQ(s.NumBlocksProgGet(), 3888u);
    EXPECT_EQ(s.NumBlocksReadGet(), 3888u);
    EXPECT_EQ(parttest::SchemeLogLines(job.host),
              (std::vector<std::string>{
                  "Partition 0 nStart Block = 0x0, Length = 0x0, Free Block Num = 0xD0, Data Start block = 0x70\n",
                  "Partition 1 nStart Block = 0x40, Length = 0xec0, Free Block Num = 0xD0, Data Start block = 0x70\n"}));
    EXPECT_EQ(parttest::Deselected(job.host, 4096), parttest::Range(0, 63));
    job.PowerUp(std::vector<u8>(4096, 0));
    for (u32 b : {0u, 63u, 64u, 65u, 1000u, 3887u, 3888u, 4095u}) {
        u32 phys[4] = {0, 0, 0, 0};
        s.BlockNumTranslate(b, phys);
        EXPECT_EQ(std::vector<u32>(phys, phys + 4), std::vector<u32>(4, b)) << b;
    }
    // The special page: page 86 of blocks 70 and 71, every sector recoded.
    for (u32 blk : {70u, 71u}) {
        const tbt::HandedPage p = PageOf(job, blk, 86);
        EXPECT_EQ(p.mode, BadBlockMgr::DATA_MODE_SET);
        const std::vector<u8>& d = p.socket[2];
        EXPECT_EQ(HexAt(d, 12, 4), "40 00 00 00");
        EXPECT_EQ(HexAt(d, 104, 4), "6E 00 00 00");
        EXPECT_EQ(HexAt(d, 1208, 8), "20 0F 00 00 22 0F 00 00");
        EXPECT_EQ(HexAt(d, 1236, 4), "2E 0F 00 00");
        EXPECT_EQ(HexAt(d, 1804, 4), "46 00 00 00");
        EXPECT_EQ(HexAt(d, 2256, 8), "68 00 00 00 30 0F 00 00");
        EXPECT_EQ(HexAt(d, 2672, 4), "FE 0F 00 00");
        EXPECT_EQ(HexAt(d, 2676, 4), HexAt(p.image, 2676, 4));
        EXPECT_EQ(HexAt(d, 3284, 8), "C0 0F 00 00 00 00 00 00");
        std::map<u32, u32> f = EvenFields(Seq(64, 24), Seq(3872, 8), 70, 4032, 0);
        f[2256] = 104;
        for (u32 j = 0; j < 104; ++j) f[2260 + 4 * j] = 3888 + 2 * j;
        EXPECT_EQ(d, Patched(p.image, f, {0, 1, 2, 3, 4, 5, 6, 7})) << blk;
    }
}

TEST(SkipPartitionTable, BadPairsShiftTheLaterPairs) {
    SchemeJob job(Geometry());
    job.Build(kSkipTable);
    job.PowerUp(BadArray(4096, {{65, 100}, {100, 101}, {}, {3000}}));
    struct Case {
        u32 logical;
        std::vector<u32> phys;
    };
    const Case cases[] = {
        {63, {63, 63, 63, 63}},   {64, {66, 64, 64, 64}},     {65, {67, 65, 65, 65}},     {97, {99, 97, 97, 97}},
        {98, {102, 98, 98, 98}},  {99, {103, 99, 99, 99}},    {100, {104, 102, 100, 100}}, {2998, {3002, 3000, 2998, 2998}},
        {3001, {3005, 3003, 3001, 3003}},
    };
    for (const Case& c : cases) EXPECT_EQ(job.Translate(c.logical), c.phys) << c.logical;
    // Counts: 65 and 100 make 4; 100 and 101 one pair, 2; 3000 alone 2.
    const tbt::HandedPage p = PageOf(job, 64, 0);
    const u32 bad_pairs[4] = {4, 2, 0, 2};
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(HexAt(p.socket[s], 3288, 4), Hex(std::vector<u8>{static_cast<u8>(bad_pairs[s]), 0, 0, 0})) << s;
        const u32 good = 4032 - bad_pairs[s];
        EXPECT_EQ(HexAt(p.socket[s], 3284, 4), Hex(std::vector<u8>{static_cast<u8>(good), static_cast<u8>(good >> 8), 0, 0})) << s;
    }
    EXPECT_EQ(HexAt(p.socket[0], 12, 4), "42 00 00 00");
    EXPECT_EQ(HexAt(p.socket[0], 76, 8), "62 00 00 00 66 00 00 00");
    EXPECT_EQ(HexAt(p.socket[0], 1804, 4), "42 00 00 00");
    EXPECT_EQ(HexAt(p.socket[1], 1804, 4), "40 00 00 00");
}

TEST(SkipPartitionTable, EvenAndOddPagesShareTheirEightEntries) {
    SchemeJob job(Geometry());
    job.Build(kSkipTable);
    job.PowerUp(BadArray(4096, {{}, {}, {}, {1217}}));
    // Block 66, pages 10 and 11: t = 5 + 64 = 69, entries map[112 + 16 x 69 + 2i] = map[1216 + 2i].
    const tbt::HandedPage even = PageOf(job, 66, 10);
    const tbt::HandedPage odd = PageOf(job, 66, 11);
    EXPECT_EQ(odd.mode, BadBlockMgr::DATA_MODE_SET);
    EXPECT_EQ(HexAt(even.socket[3], 1208, 8), "C2 04 00 00 C4 04 00 00");
    EXPECT_EQ(HexAt(odd.socket[3], 16, 32), HexAt(even.socket[3], 1208, 32));
    EXPECT_EQ(HexAt(odd.socket[0], 16, 8), "C0 04 00 00 C2 04 00 00");
    EXPECT_EQ(even.socket[3], Patched(even.image, EvenFields(Seq(64, 24), Seq(1218, 8), 66, 4030, 2), {0, 2, 3, 6}));
    std::map<u32, u32> odd_fields;
    for (u32 i = 0; i < 8; ++i) odd_fields[16 + 4 * i] = 1218 + 2 * i;
    EXPECT_EQ(odd.socket[3], Patched(odd.image, odd_fields, {0}));
}

// Four sockets with different bad blocks: pages of each of the four table pairs byte-exact.
TEST(SkipPartitionTable, TablePagesByteExactForFourSockets) {
    SchemeJob job(Geometry());
    job.Build(kSkipTable);
    job.PowerUp(BadArray(4096, {{66}, {70, 71}, {1300, 4000}, {64, 65, 3900}}));
    struct Want {
        u32 blk, page;
        int dut;
        std::vector<u32> pairs, entries;
        u32 own, good, bad;
    };
    // Group t = page / 2 + (blk - 64) / 2 x 64; entries map[112 + 16t + 2i].
    const Want wants[] = {
        {64, 0, 0, Shifted(Seq(64, 24), 1), Seq(114, 8), 64, 4030, 2},
        {68, 20, 1, Shifted(Seq(64, 24), 3), Seq(114 + 16 * 138, 8), 68, 4030, 2},
        {70, 2, 2, Seq(64, 24), Seq(114 + 16 * 193, 8), 70, 4028, 4},
        {71, 40, 3, Seq(66, 24), Seq(114 + 16 * 212, 8), 72, 4028, 4},
    };
    for (const Want& w : wants) {
        SCOPED_TRACE(w.blk);
        const tbt::HandedPage p = PageOf(job, w.blk, w.page);
        EXPECT_EQ(p.socket[w.dut], Patched(p.image, EvenFields(w.pairs, w.entries, w.own, w.good, w.bad), {0, 2, 3, 6}));
    }
    // DUT 2 enters the free area two blocks late and loses the pair 4000-4001 in it: 102 free
    // pairs, 3890 .. 3998, then 4002 .. 4094.
    const tbt::HandedPage special = PageOf(job, 70, 86);
    EXPECT_EQ(HexAt(special.socket[2], 2256, 8), "66 00 00 00 32 0F 00 00");
    EXPECT_EQ(HexAt(special.socket[2], 2260 + 4 * 54, 12), "9E 0F 00 00 A2 0F 00 00 A4 0F 00 00");
    EXPECT_EQ(HexAt(special.socket[2], 2260 + 4 * 101, 8), "FE 0F 00 00 " + HexAt(special.image, 2668, 4));
    // The others: one pair lost in the table partition (103), DUT 3 one more in the free area.
    EXPECT_EQ(HexAt(special.socket[0], 2256, 4), "67 00 00 00");
    EXPECT_EQ(HexAt(special.socket[1], 2256, 4), "67 00 00 00");
    EXPECT_EQ(HexAt(special.socket[3], 2256, 4), "66 00 00 00");
}

TEST(SkipPartitionTable, PagesOutsideTheTableKeepTheImage) {
    SchemeJob job(Geometry());
    job.Build(kSkipTable);
    job.PowerUp(std::vector<u8>(4096, 0));
    for (auto [blk, page] : {std::pair<u32, u32>{63, 0}, {72, 0}, {70, 88}, {71, 127}, {1000, 5}}) {
        const tbt::HandedPage p = PageOf(job, blk, page);
        EXPECT_EQ(p.mode, BadBlockMgr::DATA_MODE_GANG) << blk << "/" << page;
        EXPECT_EQ(p.socket[1], p.image) << blk << "/" << page;
    }
    EXPECT_EQ(PageOf(job, 70, 87).mode, BadBlockMgr::DATA_MODE_SET);
}

// A read stores every page at its image position, the table blocks' pages too.
TEST(SkipPartitionTable, ReadStoresEveryPageAtItsImagePosition) {
    SchemeJob job(Geometry());
    job.Build(kSkipTable);
    job.PowerUp(BadArray(4096, {{66}}));
    std::vector<u8> window_bytes(4224);
    for (auto [blk, page] : {std::pair<u32, u32>{64, 0}, {70, 86}, {65, 3}, {200, 7}}) {
        ImagePageInfo w{};
        w.beg_data_p = window_bytes.data();
        w.end_data_p = window_bytes.data() + window_bytes.size() - 1;
        w.beg_data_offset = (blk * 128 + page) * 4224;
        w.first_blk = blk;
        w.num_blks = 1;
        u8* dst = nullptr;
        job.Scheme().PageDataGetRead(blk, page, dst, w);
        EXPECT_EQ(dst, window_bytes.data()) << blk << "/" << page;
    }
}

TEST(SkipPartitionTable, ShortTablePartitionFailsTheSocket) {
    for (u32 pairs : {105u, 104u}) {
        SchemeGeometry g = Geometry();
        g.blk_bad_max = 300;
        SchemeJob job(g);
        job.host.SetValue("GRVQ:Table Partition Block Number", 3824);
        job.Build(kSkipTable);
        std::vector<u8> bad(4096, 0);
        for (u32 i = 0; i < pairs; ++i) bad[200 + 2 * i] = 0x8;
        job.PowerUp(bad);
        const std::vector<std::string> want =
            pairs == 105 ? std::vector<std::string>{"Not enough blocks in partition 1 on DUT1 \n"} : std::vector<std::string>{};
        EXPECT_EQ(LogWith(job, "Not enough"), want) << pairs;
        EXPECT_EQ(Failures(job), pairs == 105 ? std::vector<std::string>{"6 8 0 value 1"} : std::vector<std::string>{});
        EXPECT_EQ(HexAt(PageOf(job, 70, 86).socket[3], 2256, 4), "00 00 00 00");
        EXPECT_EQ(job.Translate(3887)[3], 3887 + 2 * pairs);
    }
}

TEST(SkipPartitionTable, PartsAndSettingsTheLayoutDoesNotFitAreRefused) {
    struct Case {
        u32 main_words, spare_words;
        std::map<std::string, u32> settings;
        std::string text;
    };
    const std::string geometry = "Skip in Partitions with Table needs 4096-byte main areas of 512-byte sectors with 16 spare bytes each.";
    const Case cases[] = {
        {2048, 224, {}, geometry},
        {4096, 64, {}, geometry},
        {4000, 128, {}, geometry},
        {4096, 128, {{"GRVQ:Table Partition Start Block", 65}}, "The device blocks and the table partition start must be even."},
        {4096, 128, {{"GRVQ:Table Partition Start Block", 4090}}, "The table blocks lie past the device."},
        {4096, 128, {{"GRVQ:Free Block Numer", 4033}}, "The free area lies outside the device."},
        {4096, 128, {{"GRVQ:Free Block Numer", 514}}, "The free pairs exceed the list of the table page."},
        {4096, 128, {{"GRVQ:Table Partition Block Number", 4033}}, "The table partition length reaches past the device."},
        {4096, 128, {{"GRVQ:Data Partition Start Block", 322}}, "A table field names a block past the device."},
    };
    for (const Case& c : cases) {
        SchemeGeometry g = Geometry();
        g.main_words = c.main_words;
        g.spare_words = c.spare_words;
        SchemeJob job(g);
        for (const auto& [name, v] : c.settings) job.host.SetValue(name, v);
        const sim::HostError e = ExpectHostError([&] { job.Build(kSkipTable); });
        EXPECT_EQ(e.code, 553u) << c.text;
        EXPECT_EQ(e.text, c.text);
        EXPECT_TRUE(parttest::Deselected(job.host, 4096).empty()) << c.text;
    }
    // The limits themselves are accepted.
    for (auto [name, v] : {std::pair<std::string, u32>{"GRVQ:Free Block Numer", 512},
                           {"GRVQ:Data Partition Start Block", 321},
                           {"GRVQ:Table Partition Block Number", 4032}}) {
        SchemeJob job(Geometry());
        job.host.SetValue(name, v);
        job.Build(kSkipTable);
    }
}

TEST(SkipPartitionTable, RefusedHostMemory) {
    for (long n : {1L, 8L}) {
        SchemeJob job(Geometry());
        job.host.FailAllocationsFrom(n);
        const sim::HostError e = ExpectHostError([&] { job.Build(kSkipTable); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.text, "Not enough memory for the maps and page buffers.");
    }
}

}  // namespace
