// "N7300 Multiple Partition style" (0x75) in the scheme harness: the signature and table pages
// of the highest good block, the four-in-a-row rule, the mark array, the partition refusals and
// the limit of the table to blocks below 1024.
#include "bbm/codes/Bch4Gf13.h"
#include "tests/bbm_icera/IceraTestUtil.h"

namespace {

using namespace iceratest;

const u32 kN7300 = 0x75;
const u32 kNo = 0xFFFFFFFFu;

// This part: 2048 blocks x 64 pages of 2048 + 224 bytes; pages are asked one at a time.
SchemeGeometry Geometry(u32 blocks = 2048, u32 pages = 64) {
    SchemeGeometry g;
    g.dev_blocks = blocks;
    g.img_blocks = blocks;
    g.pages_per_blk = pages;
    return g;
}

// The same with other pages.
SchemeGeometry Geometry(u32 mainWords, u32 spareWords, u8 busBits) {
    SchemeGeometry g = Geometry();
    g.main_words = mainWords;
    g.spare_words = spareWords;
    g.bus_bits = busBits;
    return g;
}

void Configure(SchemeJob& job, const std::vector<Part>& parts) { parttest::SetPartitions(job.host, parts, 16, 1, "SMP Partition"); }

const std::vector<Part> kParts = {{0, 9, 3}, {10, 99, 2}, {100, 999, 5}};

const std::vector<u8> kFFSectorCode = Bytes("D7 EC 33 C6 69 53 80");

// The signature page of an 8-bit part with 2272-byte pages.
std::vector<u8> SignaturePage(u32 bytes = 2272) {
    return PageWith(bytes, {{3, {0x00}},
                            {28, Bytes("BB BB AC AC")},
                            {512, Bytes("9E 4B 78 80 5E 19 A0")},
                            {1031, kFFSectorCode},
                            {1550, kFFSectorCode},
                            {2069, kFFSectorCode},
                            {2105, Bytes("13 42 A4 88 A1 01 D0")}});
}

// A table page with 3Fh at the given byte offsets: sectors at 519k, their codes at 519k + 512,
// the spare signature at 2084 and the spare code at 2105.
std::vector<u8> TablePage(const std::vector<u32>& marks, u32 bytes = 2272) {
    std::vector<u8> p(bytes, 0xFF);
    for (u32 at : marks) p[at] = 0x3F;
    const std::vector<u8> sig = Bytes("BB BB AC AC");
    std::copy(sig.begin(), sig.end(), p.begin() + 2084);
    for (u32 k = 0; k < 4; ++k) Bch4Gf13Ecc(p.data() + 519 * k + 512, p.data() + 519 * k, 512);
    Bch4Gf13Ecc(p.data() + 2105, p.data() + 2076, 29);
    return p;
}

std::vector<u8> Swapped(std::vector<u8> p) {
    for (size_t i = 0; i + 1 < p.size(); i += 2) std::swap(p[i], p[i + 1]);
    return p;
}

TEST(N7300, PagesWithoutBadBlocks) {
    SchemeJob job(Geometry());
    Configure(job, kParts);
    job.Build(kN7300);
    job.PowerUp(std::vector<u8>(2048, 0));
    EXPECT_EQ(job.Translate(2047), (std::vector<u32>{2047, 2047, 2047, 2047}));
    EXPECT_EQ(job.Translate(1), (std::vector<u32>{1, 1, 1, 1}));
    EXPECT_EQ(job.Scheme().NumBlocksProgGet(), 2048u);
    EXPECT_EQ(job.Scheme().NumBlocksReadGet(), 2048u);

    const tbt::HandedPage sig = PageOf(job, 2047, 0);
    EXPECT_EQ(sig.mode, BadBlockMgr::DATA_MODE_GANG);
    EXPECT_EQ(sig.socket[0], SignaturePage());
    const tbt::HandedPage table = PageOf(job, 2047, 1);
    EXPECT_EQ(table.mode, BadBlockMgr::DATA_MODE_SET);
    const std::vector<u8> want = PageWith(2272, {{512, kFFSectorCode},
                                                 {1031, kFFSectorCode},
                                                 {1550, kFFSectorCode},
                                                 {2069, kFFSectorCode},
                                                 {2084, Bytes("BB BB AC AC")},
                                                 {2105, Bytes("80 1E 86 EC 1F 84 90")}});
    for (int s = 0; s < 4; ++s) EXPECT_EQ(table.socket[s], want) << s;
    EXPECT_EQ(TablePage({}), want);
    // Other pages of the table block and other blocks keep the image.
    for (auto [blk, page] : {std::pair<u32, u32>{2047, 2}, {5, 0}, {5, 1}}) {
        const tbt::HandedPage p = PageOf(job, blk, page);
        EXPECT_EQ(p.mode, BadBlockMgr::DATA_MODE_GANG);
        EXPECT_EQ(p.socket[0], p.image) << blk << "/" << page;
    }
    EXPECT_TRUE(parttest::SchemeLogLines(job.host).empty());
}

TEST(N7300, NewTablePageCarriesOnlyTheSpareCode) {
    SchemeJob job(Geometry());
    Configure(job, kParts);
    job.Build(kN7300);
    const tbt::HandedPage table = PageOf(job, 2047, 1);
    EXPECT_EQ(table.socket[2], PageWith(2272, {{2084, Bytes("BB BB AC AC")}, {2105, Bytes("80 1E 86 EC 1F 84 90")}}));
}

TEST(N7300, BadBlockBytesOfTheTablePage) {
    SchemeJob job(Geometry());
    Configure(job, {{1, 9, 3}, {10, 99, 2}, {100, 1023, 5}});
    job.Build(kN7300);
    job.PowerUp(BadArray(2048, {{}, {}, {0, 255, 256, 511, 512, 1023}}));
    const tbt::HandedPage table = PageOf(job, 2047, 1);
    const std::vector<u8>& p = table.socket[2];
    for (u32 at : {1u, 511u, 520u, 1030u, 1039u, 2068u}) {
        EXPECT_EQ(p[at], 0x3F) << at;
        EXPECT_EQ(p[at - 1], 0xFF) << at;
    }
    EXPECT_EQ(p, TablePage({1, 511, 520, 1030, 1039, 2068}));
    EXPECT_EQ(table.socket[0], TablePage({}));
}

TEST(N7300, FourBadBlocksInARowFailTheSocket) {
    struct Case {
        std::vector<u32> bad;
        bool fails;
    };
    const Case cases[] = {
        {{10, 11, 12, 13}, true},
        {{10, 11, 12}, false},
        {{10, 11, 13, 14, 15}, false},
        {{5, 10, 11, 12, 13, 14}, true},
    };
    for (const Case& c : cases) {
        SchemeJob job(Geometry());
        Configure(job, kParts);
        job.Build(kN7300);
        job.PowerUp(BadArray(2048, {c.bad}));
        const std::vector<std::string> lines = LogWith(job, "straight");
        EXPECT_EQ(lines, c.fails ? std::vector<std::string>{"There are 4 bad blocks straight on SKT 4 \n"} : std::vector<std::string>{})
            << c.bad.size();
        EXPECT_EQ(Failures(job), c.fails ? std::vector<std::string>{"6 1 0 value 1"} : std::vector<std::string>{}) << c.bad.size();
        // The maps are built when the host goes on.
        EXPECT_EQ(job.Translate(2047)[0], 2047u);
    }
}

TEST(N7300, StopAnswerToFourInARowEndsTheScanWithoutMaps) {
    SchemeJob job(Geometry());
    Configure(job, kParts);
    job.Build(kN7300);
    job.host.AnswerMisCompares({0});
    const sim::HostError e = ExpectHostError([&] { job.PowerUp(BadArray(2048, {{}, {10, 11, 12, 13}})); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, "unexpected number or position of bad blocks see eventlog");
    EXPECT_EQ(LogWith(job, "straight"), std::vector<std::string>{"There are 4 bad blocks straight on SKT 3 \n"});
    EXPECT_EQ(job.Translate(0), (std::vector<u32>{kNo, kNo, kNo, kNo}));
}

// On a 1024-block device, where the table records the top blocks.
TEST(N7300, TableBlockIsTheHighestGoodBlock) {
    struct Case {
        std::vector<u32> bad;
        u32 table_block;
        std::vector<std::string> lines;
    };
    const std::string none = "There is no block for the bad block table on SKT 4. \n";
    const Case cases[] = {
        {{}, 1023, {}},
        {{1022, 1023}, 1021, {}},
        {{1020, 1021, 1022, 1023}, 1019, {"There are 4 bad blocks straight on SKT 4 \n", none}},
        {{1019, 1020, 1021, 1022, 1023}, 1018, {"There are 4 bad blocks straight on SKT 4 \n", none, none}},
    };
    for (const Case& c : cases) {
        SchemeJob job(Geometry(1024));
        Configure(job, kParts);
        job.Build(kN7300);
        job.PowerUp(BadArray(1024, {c.bad}));
        EXPECT_EQ(job.Translate(1023), (std::vector<u32>{c.table_block, 1023, 1023, 1023})) << c.bad.size();
        EXPECT_EQ(parttest::SchemeLogLines(job.host), c.lines) << c.bad.size();
        EXPECT_EQ(Failures(job), std::vector<std::string>(c.lines.size(), "6 1 0 value 1")) << c.bad.size();
        const std::vector<u8> p = PageOf(job, 1023, 1).socket[0];
        for (u32 b : c.bad) EXPECT_EQ(p[519 * 3 + 2 * (b - 768) + 1], 0x3F) << b;
    }
}

TEST(N7300, MarkArrayPerBusWidthAndSettings) {
    struct Case {
        u32 main_words, spare_words;
        u8 bus_bits;
        u32 valid, offset, masks;
        std::vector<std::pair<u32, u16>> entries;
    };
    const Case cases[] = {
        {2048, 224, 8, 0, 0, 0, {{0, 3}, {223, 15}}},
        {2048, 224, 8, 1, 7, 0, {{0, 3}, {7, 3}, {223, 15}}},
        {2048, 224, 8, 1, 222, 0, {{0, 3}, {222, 3}, {223, 15}}},
        {1024, 32, 16, 1, 3, 2, {{0, 5}, {3, 5}, {63, 15}}},
        {1024, 32, 16, 1, 3, 1, {{0, 3}, {3, 3}, {63, 15}}},
        {1024, 32, 16, 1, 3, 0, {{0, 1}, {3, 1}, {63, 15}}},
        {1024, 32, 16, 0, 3, 2, {{0, 1}, {63, 15}}},
    };
    for (const Case& c : cases) {
        SchemeJob job(Geometry(c.main_words, c.spare_words, c.bus_bits));
        Configure(job, kParts);
        job.host.SetValue("Special BB Mark Valid", c.valid);
        job.host.SetValue("Bad Block Marker Offset", c.offset);
        job.host.SetValue("Bad Block Mark Masks", c.masks);
        BadBlockMgr& s = job.Build(kN7300);
        EXPECT_EQ(s.HasSpecialBBmark(), 1);
        EXPECT_EQ(parttest::MarkEntries(s.GetSpecialBBmark(), c.bus_bits / 8 * c.spare_words), c.entries)
            << c.main_words << " " << c.offset << " " << c.masks;
    }
}

// The layout reaches byte 2111.
TEST(N7300, PagesSmallerThanTheLayoutAreRefused) {
    struct Case {
        u32 main_words, spare_words;
        u8 bus_bits;
        bool refused;
    };
    const Case cases[] = {{512, 16, 8, true}, {2048, 32, 8, true}, {1024, 8, 16, true}, {2048, 64, 8, false}, {1024, 32, 16, false}};
    for (const Case& c : cases) {
        SchemeJob job(Geometry(c.main_words, c.spare_words, c.bus_bits));
        Configure(job, kParts);
        if (!c.refused) {
            job.Build(kN7300);
            continue;
        }
        const sim::HostError e = ExpectHostError([&] { job.Build(kN7300); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.text, "Page size is too small for the bad block table.") << c.main_words;
    }
}

TEST(N7300, MarkerOffsetAtOrPastTheEndCodeIsRefused) {
    for (u32 offset : {223u, 224u, 5000u}) {
        SchemeJob job(Geometry());
        Configure(job, kParts);
        job.host.SetValue("Special BB Mark Valid", 1);
        job.host.SetValue("Bad Block Marker Offset", offset);
        const sim::HostError e = ExpectHostError([&] { job.Build(kN7300); });
        EXPECT_EQ(e.code, 553u) << offset;
        EXPECT_EQ(e.text, "Bad Block Marker Offset exceeds the special mark array.") << offset;
    }
}

TEST(N7300, GapsAreDeselectedAndTheTableBlockSelected) {
    SchemeJob job(Geometry());
    Configure(job, kParts);
    job.Build(kN7300);
    EXPECT_EQ(parttest::Deselected(job.host, 2048),
              parttest::Join(parttest::Join(parttest::Range(3, 9), parttest::Range(12, 99)), parttest::Range(105, 2046)));
    EXPECT_TRUE(job.host.Selected(1, 2047));
    const std::vector<std::string> calls = parttest::SelectionCalls(job.host);
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], "+2047");
    EXPECT_EQ(calls.back(), "A");
}

TEST(N7300, PartitionTablesTheRuleCannotServeAreRefused) {
    struct Case {
        std::vector<Part> parts;
        std::string text;
    };
    const u32 U = parttest::kUnused;
    const Case cases[] = {
        {{{0, 9, 3}, {10, 1024, 2}}, "Partition 2 End exceeds the 1024 blocks of the bad block table."},
        {{{0, 2047, 3}}, "Partition 1 End exceeds the 1024 blocks of the bad block table."},
        {{{0, 9, 3}, {10, 2049, 2}}, "Partition End Address exceeds device size."},
        {{{U, U, U}, {10, 99, 2}}, "Partition 1 must be used."},
        {{{0, 9, 3}, {U, U, U}, {100, 199, 2}}, "Partition 3 follows an unused partition."},
        {{{0, 9, 11}}, "Partition 1 Length exceeds partition size."},
        {{{0, 9, 3}, {9, 99, 2}}, "Partition 2 overlaps partition 1."},
        {{{10, 19, 3}, {0, 9, 2}}, "Partition 2 overlaps partition 1."},
    };
    for (const Case& c : cases) {
        SchemeJob job(Geometry());
        Configure(job, c.parts);
        const sim::HostError e = ExpectHostError([&] { job.Build(kN7300); });
        EXPECT_EQ(e.code, 553u) << c.text;
        EXPECT_EQ(e.text, c.text);
        // Refused before any block is taken out of the job.
        EXPECT_TRUE(parttest::Deselected(job.host, 2048).empty()) << c.text;
    }
    // End 1023 is the last block the table can record.
    SchemeJob job(Geometry());
    Configure(job, {{0, 9, 3}, {10, 1023, 2}});
    job.Build(kN7300);
    EXPECT_EQ(parttest::Deselected(job.host, 2048), parttest::Join(parttest::Range(3, 9), parttest::Range(12, 2046)));
}

TEST(N7300, BadBlocksFrom1024AreLeftOutWithALine) {
    SchemeJob job(Geometry());
    Configure(job, kParts);
    job.Build(kN7300);
    job.PowerUp(BadArray(2048, {{}, {1500, 1024}}));
    EXPECT_EQ(parttest::SchemeLogLines(job.host),
              (std::vector<std::string>{"Bad block 1024 on SKT 3 is beyond the bad block table and left out of it.\n",
                                        "Bad block 1500 on SKT 3 is beyond the bad block table and left out of it.\n"}));
    EXPECT_TRUE(Failures(job).empty());
    EXPECT_EQ(PageOf(job, 2047, 1).socket[1], TablePage({}));
}

// A 1024-block device with two pages per block: four sockets with different bad blocks
// programmed and verified, their table pages byte-exact.
TEST(N7300, FullTableForFourSocketsOnA1024BlockDevice) {
    SchemeJob job(Geometry(1024, 2));
    Configure(job, {{0, 499, 490}, {500, 1000, 480}});
    job.Build(kN7300);
    job.PowerUp(BadArray(1024, {{1, 255, 256, 700, 1023}, {}, {511, 512, 1022}, {1022, 1023}}));
    EXPECT_EQ(job.Program(), 0);
    EXPECT_TRUE(job.Verify().empty());
    const u32 table_block[4] = {1022, 1023, 1023, 1021};
    const std::vector<u32> marks[4] = {{3, 511, 520, 1415, 2068}, {}, {1030, 1039, 2066}, {2066, 2068}};
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(job.Translate(1023)[s], table_block[s]);
        EXPECT_EQ(job.Device(s).Page(table_block[s], 0), SignaturePage());
        EXPECT_EQ(job.Device(s).Page(table_block[s], 1), TablePage(marks[s]));
    }
    EXPECT_EQ(job.Translate(1), (std::vector<u32>{2, 1, 1, 1}));
    EXPECT_EQ(job.Translate(500), (std::vector<u32>{500, 500, 500, 500}));
    EXPECT_EQ(job.Translate(511)[2], 513u);
    EXPECT_TRUE(Failures(job).empty());
}

TEST(N7300, ImageDataOnTheTableBlockFailsTheSocket) {
    struct Case {
        Part part;
        std::vector<u32> bad;  // on DUT 1
        std::string line;
    };
    const Case cases[] = {
        {{0, 1023, 1023}, {100}, "Partition 0 data reach the bad block table block 1023 on SKT 3 \n"},
        {{0, 1022, 1023}, {1023}, "Partition 0 data reach the bad block table block 1022 on SKT 3 \n"},
        {{0, 1022, 1022}, {100}, ""},
        {{0, 1022, 1022}, {1023}, ""},
    };
    for (const Case& c : cases) {
        for (u8 answer : {1, 0}) {
            SchemeJob job(Geometry(1024));
            Configure(job, {c.part});
            job.Build(kN7300);
            job.host.AnswerMisCompares({answer});
            const std::vector<u8> bad = BadArray(1024, {{}, c.bad});
            if (c.line.empty() || answer == 1) {
                job.PowerUp(bad);
            } else {
                const sim::HostError e = ExpectHostError([&] { job.PowerUp(bad); });
                EXPECT_EQ(e.text, "unexpected number or position of bad blocks see eventlog");
            }
            EXPECT_EQ(parttest::SchemeLogLines(job.host), c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line})
                << c.part.end << " " << c.part.length;
            EXPECT_EQ(Failures(job), c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{"6 2 0 value 1"});
        }
    }
}

TEST(N7300, SixteenBitBusSwapsTheBytePairs) {
    SchemeJob job(Geometry(1024, 32, 16));
    Configure(job, kParts);
    job.Build(kN7300);
    job.PowerUp(BadArray(2048, {{}, {}, {}, {255}}));
    const std::vector<u8> sig = PageOf(job, 2047, 0).socket[0];
    EXPECT_EQ(HexAt(sig, 0, 4), "FF FF 00 FF");
    EXPECT_EQ(HexAt(sig, 512, 8), "4B 9E 80 78 19 5E FF A0");
    EXPECT_EQ(sig, Swapped(SignaturePage(2112)));
    const std::vector<u8> table = PageOf(job, 2047, 1).socket[3];
    EXPECT_EQ(table[510], 0x3F);
    EXPECT_EQ(table, Swapped(TablePage({511}, 2112)));
}

TEST(N7300, ShortageInAPartitionIsPostedAndTheJobGoesOn) {
    SchemeJob job(Geometry());
    Configure(job, {{0, 9, 8}, {10, 99, 2}});
    job.Build(kN7300);
    job.PowerUp(BadArray(2048, {{}, {}, {}, {2, 4, 6, 20}}));
    EXPECT_EQ(parttest::SchemeLogLines(job.host), std::vector<std::string>{"Not enough blocks in partition 0 on SKT 1 \n"});
    EXPECT_EQ(Failures(job), std::vector<std::string>{"6 8 0 value 1"});
    EXPECT_EQ(job.Translate(2047)[3], 2047u);
}

TEST(N7300, MissingSettingAndBusWidthAreRefused) {
    {
        SchemeJob job(Geometry());
        Configure(job, kParts);
        job.host.EraseValue("SMP Partition 3 Length");
        const sim::HostError e = ExpectHostError([&] { job.Build(kN7300); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.text, "Missing parameter: SMP Partition 3 Length");
    }
    SchemeJob job(Geometry(1024, 32, 32));
    Configure(job, kParts);
    const sim::HostError e = ExpectHostError([&] { job.Build(kN7300); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, "device data width specified niether 16 nor 8!?");
}

}  // namespace
