// "BBM ICERA" (0x98) in the scheme harness: the areas and their selection, the header and
// bitmap pages with their chunk codes, the allowances, the refusals and the read-back of the
// bitmaps by a second job on the same devices.
#include "bbm/codes/Checksums.h"
#include "bbm/table/BBMgr_ICERA.h"
#include "tests/bbm_icera/IceraTestUtil.h"
#include "tests/bbm_skip/SkipTestUtil.h"

namespace {

using namespace iceratest;

const u32 kIcera = 0x98;

// The chunk codes of a 2048 + 224-byte page: chunks of 528 bytes from 0, codes little-endian
// at 2056, 2072, 2088 and 2104, each chunk coded with its own code bytes 0.
std::vector<u8> WithChunkCodes(std::vector<u8> p) {
    const u32 at[4] = {2056, 2072, 2088, 2104};
    for (u32 i = 0; i < 4; ++i) {
        p[at[i]] = p[at[i] + 1] = 0;
        const u32 c = mphalnand_ECCCalculate(p.data() + 528 * i, 528);
        p[at[i]] = static_cast<u8>(c);
        p[at[i] + 1] = static_cast<u8>(c >> 8);
    }
    return p;
}

std::vector<u8> HeaderPage(std::vector<u8> image, u32 copy, const std::vector<u32>& pointers) {
    PutLE32(image, 0x10, 2048);
    PutLE32(image, 0x14, copy);
    for (u32 k = 0; k < 4; ++k) PutLE32(image, 0x18 + 4 * k, pointers[k]);
    PutLE32(image, 0x00, CalculateChecksumI4(image.data() + 4, 56));
    return WithChunkCodes(image);
}

std::vector<u8> BitmapPage(const std::map<u32, u8>& bytes) { return WithChunkCodes(BitmapBytes(bytes)); }

std::vector<u32> Pointers(const std::vector<u8>& header) {
    return {LE32(header, 0x18), LE32(header, 0x1C), LE32(header, 0x20), LE32(header, 0x24)};
}

TEST(Icera, DefaultAreas) {
    SchemeJob job(IceraGeometry());
    BadBlockMgr& s = job.Build(kIcera);
    EXPECT_EQ(s.NumBlocksProgGet(), 2008u);
    EXPECT_EQ(s.NumBlocksReadGet(), 2008u);
    EXPECT_EQ(s.BB_QueryStyle(), 2);
    EXPECT_EQ(s.BB_TableGetNumPages(), 4);
    EXPECT_EQ(s.BBMDisturbBlankCheck(), 0);
    EXPECT_EQ(parttest::Deselected(job.host, 2048), parttest::Range(8, 15));
    for (int i = 0; i < 4; ++i) {
        int blk = -1, page = -1;
        EXPECT_EQ(s.BB_TableQueryPage(i, blk, page), 1);
        EXPECT_EQ(blk, i);
        EXPECT_EQ(page, 1);
    }
    int blk = -1, page = -1;
    EXPECT_EQ(s.BB_TableQueryPage(4, blk, page), 0);
    // One partition from 16 to the end with an allowance of the device's maximum.
    const auto& icera = static_cast<const BBMgr_ICERA&>(s);
    EXPECT_EQ(icera.m_dwFSPartStartBlock[0], 16u);
    EXPECT_EQ(icera.m_dwFSPartDataBlocks[0], 1992u);
    EXPECT_EQ(icera.m_dwFSPartMaxBB[0], 40u);
    EXPECT_EQ(icera.m_dwBootCodeSpareBlocks, 8u);
    job.PowerUp(BadArray(2048, {{}, {}, {}, {4, 5, 6, 7, 9, 10, 11, 12, 20}}));
    EXPECT_EQ(job.Translate(4), (std::vector<u32>{4, 4, 4, 8}));
    EXPECT_EQ(job.Translate(7), (std::vector<u32>{7, 7, 7, 15}));
    EXPECT_EQ(job.Translate(16), (std::vector<u32>{16, 16, 16, 16}));
    EXPECT_EQ(job.Translate(20), (std::vector<u32>{20, 20, 20, 21}));
    EXPECT_TRUE(Failures(job).empty());
}

TEST(Icera, HeaderPagesPointAtEachSocketsBootCopies) {
    SchemeJob job(IceraGeometry());
    job.Build(kIcera);
    job.PowerUp(BadArray(2048, {{}, {5}}));
    EXPECT_EQ(job.Translate(5), (std::vector<u32>{5, 6, 5, 5}));
    EXPECT_EQ(job.Translate(2), (std::vector<u32>{2, 2, 2, 2}));
    for (u32 copy = 0; copy < 4; ++copy) {
        const tbt::HandedPage h = PageOf(job, copy, 0);
        EXPECT_EQ(h.mode, BadBlockMgr::DATA_MODE_SET);
        EXPECT_EQ(Pointers(h.socket[0]), (std::vector<u32>{4, 5, 6, 7}));
        EXPECT_EQ(Pointers(h.socket[1]), (std::vector<u32>{4, 6, 7, 8}));
        EXPECT_EQ(HexAt(h.socket[1], 0x10, 8), "00 08 00 00 " + Hex(std::vector<u8>{static_cast<u8>(copy), 0, 0, 0}));
        EXPECT_EQ(h.socket[1], HeaderPage(h.image, copy, {4, 6, 7, 8}));
        // Bytes 4 to 15 and from 0x28 on keep the image.
        EXPECT_EQ(HexAt(h.socket[0], 4, 12), HexAt(h.image, 4, 12));
        EXPECT_EQ(HexAt(h.socket[0], 0x28, 16), HexAt(h.image, 0x28, 16));
    }
    const tbt::HandedPage b = PageOf(job, 1, 1);
    EXPECT_EQ(b.socket[0], BitmapPage({}));
    EXPECT_EQ(b.socket[1], BitmapPage({{0, 0x20}}));
    // Pages 2 and up, and blocks from 4 on, keep the image.
    EXPECT_EQ(PageOf(job, 1, 2).mode, BadBlockMgr::DATA_MODE_GANG);
    EXPECT_EQ(PageOf(job, 4, 0).mode, BadBlockMgr::DATA_MODE_GANG);
}

TEST(Icera, CopyNumberKeepsItsLowEightBits) {
    SchemeGeometry g = IceraGeometry();
    SchemeJob job(g);
    job.host.SetValue("ICERA: Header Copies", 300);
    job.host.SetValue("ICERA: Filesystem Start Block", 400);
    job.Build(kIcera);
    job.PowerUp(std::vector<u8>(2048, 0));
    const std::vector<u8> h = PageOf(job, 258, 0).socket[0];
    EXPECT_EQ(HexAt(h, 0x14, 4), "02 00 00 00");
    EXPECT_EQ(Pointers(h), (std::vector<u32>{300, 301, 302, 303}));
}

TEST(Icera, HeaderSettingsRefused) {
    struct Case {
        std::map<std::string, u32> settings;
        std::string text;
    };
    const Case cases[] = {
        {{{"ICERA: Header Copies", 1}}, "Too many BB allowed in header area!"},
        {{{"ICERA: Header Copies", 0}}, "Too many BB allowed in header area!"},
        {{{"ICERA: Header Copies", 2}, {"ICERA: Max BB in Header Area", 1}}, "Too many BB allowed in header area!"},
        {{{"ICERA: Max BB in Header Area", 3}}, "Too many BB allowed in header area!"},
        {{{"ICERA: Max BB in Header Area", 0x80000000u}}, "Too many BB allowed in header area!"},
        {{{"ICERA: Filesystem Start Block", 7}}, "Filesystem start block error"},
        {{{"ICERA: Boot Code Blocks", 4}}, "Filesystem start block error"},
        {{{"ICERA: Filesystem 2nd Partition Start Block", 500}}, "FS partition settings overlapped!"},
        {{{"ICERA: Filesystem 2nd Partition Start Block", 500}, {"ICERA: Filesystem 1st Partition Blocks", 485}},
         "FS partition settings overlapped!"},
    };
    for (const Case& c : cases) {
        SchemeJob job(IceraGeometry());
        for (const auto& [name, v] : c.settings) job.host.SetValue(name, v);
        const sim::HostError e = ExpectHostError([&] { job.Build(kIcera); });
        EXPECT_EQ(e.code, 553u) << c.text;
        EXPECT_EQ(e.text, c.text);
    }
    for (auto [name, v] : {std::pair<std::string, u32>{"ICERA: Max BB in Header Area", 2}, {"ICERA: Filesystem Start Block", 8}}) {
        SchemeJob job(IceraGeometry());
        job.host.SetValue(name, v);
        job.Build(kIcera);
    }
}

TEST(Icera, DeviceRefusals) {
    struct Case {
        u32 dev, img, bad_max;
        std::string text;
    };
    const Case cases[] = {
        {2048, 2049, 40, "Image blks exceed device blks"},
        {40, 40, 40, "UBA start block is in RBA area."},
    };
    for (const Case& c : cases) {
        SchemeGeometry g = IceraGeometry(c.img);
        g.dev_blocks = c.dev;
        g.blk_bad_max = c.bad_max;
        SchemeJob job(g);
        job.host.SetValue("ICERA: Filesystem Start Block", 8);
        const sim::HostError e = ExpectHostError([&] { job.Build(kIcera); });
        EXPECT_EQ(e.text, c.text);
    }
}

TEST(Icera, PartitionStartsAndAllowances) {
    struct Case {
        std::map<std::string, u32> settings;
        std::vector<std::array<u32, 3>> partitions;  // start, data blocks, allowance of the valid ones
        std::vector<u32> deselected_from_16;
    };
    const std::string s2 = "ICERA: Filesystem 2nd Partition Start Block", s3 = "ICERA: Filesystem 3rd Partition Start Block";
    const std::string d1 = "ICERA: Filesystem 1st Partition Blocks", d2 = "ICERA: Filesystem 2nd Partition Blocks";
    const Case cases[] = {
        {{{s2, 500}, {d1, 400}}, {{16, 400, 84}, {500, 1508, 40}}, parttest::Range(416, 499)},
        {{{s2, 500}, {d1, 484}}, {{16, 484, 0}, {500, 1508, 40}}, {}},
        {{{s2, 500}, {d1, 400}, {d2, 8}, {s3, 1000}}, {{16, 400, 84}, {500, 8, 492}, {1000, 1008, 40}},
         parttest::Join(parttest::Range(416, 499), parttest::Range(508, 999))},
        {{{s2, 16}, {s3, 600}, {d1, 10}}, {{16, 10, 40}}, parttest::Range(26, 2007)},
        {{{s2, 2008}, {d1, 0}}, {{16, 1992, 40}}, {}},
        {{{d1, 1992}}, {{16, 1992, 40}}, {}},
    };
    for (const Case& c : cases) {
        SchemeJob job(IceraGeometry());
        for (const auto& [name, v] : c.settings) job.host.SetValue(name, v);
        auto& s = static_cast<BBMgr_ICERA&>(job.Build(kIcera));
        std::vector<std::array<u32, 3>> valid;
        for (int j = 0; j < 5; ++j)
            if (s.m_dwFSPartStartBlock[j] < 2008 && s.m_dwFSPartDataBlocks[j] != 0)
                valid.push_back({s.m_dwFSPartStartBlock[j], s.m_dwFSPartDataBlocks[j], s.m_dwFSPartMaxBB[j]});
        EXPECT_EQ(valid, c.partitions) << c.settings.size();
        EXPECT_EQ(parttest::Deselected(job.host, 2048), parttest::Join(parttest::Range(8, 15), c.deselected_from_16));
        // A block from 16 outside every partition's data translates from 16.
        job.PowerUp(BadArray(2048, {{20, 30}}));
        const u32 last = c.partitions.back()[0];
        EXPECT_EQ(job.Translate(last)[0], last) << "partition start keeps its own skip";
    }
}

TEST(Icera, AllowanceZeroFailsOnTheFirstBadBlockOfThePartition) {
    SchemeJob job(IceraGeometry());
    job.host.SetValue("ICERA: Filesystem 2nd Partition Start Block", 500);
    job.host.SetValue("ICERA: Filesystem 1st Partition Blocks", 484);
    job.Build(kIcera);
    job.PowerUp(BadArray(2048, {{}, {}, {300}, {600, 700}}));
    EXPECT_EQ(parttest::SchemeLogLines(job.host),
              std::vector<std::string>{"There are too many bad blocks(1) within FS partition(0) on DUT2, only #0 BB allowed\n"});
    EXPECT_EQ(Failures(job), std::vector<std::string>{"6 4 0 value 1"});
    EXPECT_EQ(job.Translate(600)[3], 601u);
}

TEST(Icera, AreaChecksInOrderAndTheStopAnswer) {
    struct Case {
        std::vector<u32> bad;
        std::string line;
    };
    const Case cases[] = {
        {{1, 5, 100}, "There are too many bad blocks(1) within header copy area on DUT3, only #0 BB allowed\n"},
        {{4, 5, 6, 7, 9, 10, 11, 12, 13}, "There are too many bad blocks(9) within boot code copy area on DUT3, only #8 BB allowed\n"},
        {{4, 5, 6, 7, 9, 10, 11, 12}, ""},
    };
    for (const Case& c : cases)
        for (u8 answer : {1, 0}) {
            SchemeJob job(IceraGeometry());
            job.Build(kIcera);
            job.host.AnswerMisCompares({answer});
            const std::vector<u8> bad = BadArray(2048, {{}, c.bad});
            if (c.line.empty() || answer == 1) {
                job.PowerUp(bad);
            } else {
                const sim::HostError e = ExpectHostError([&] { job.PowerUp(bad); });
                EXPECT_EQ(e.text, "unexpected number or position of bad blocks see eventlog");
            }
            EXPECT_EQ(parttest::SchemeLogLines(job.host), c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line});
            EXPECT_EQ(Failures(job), c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{"6 2 0 value 1"});
        }
}

TEST(Icera, BadHeaderBlockUnderANonzeroAllowanceIsLeftOut) {
    SchemeJob job(IceraGeometry(24, 4));
    job.host.SetValue("ICERA: Max BB in Header Area", 1);
    BadBlockMgr& s = job.Build(kIcera);
    EXPECT_EQ(s.BBMDisturbBlankCheck(), 1);
    job.PowerUp(BadArray(2048, {{}, {}, {2}}));
    EXPECT_TRUE(Failures(job).empty());
    for (u32 page : {0u, 1u, 2u}) {
        const tbt::HandedPage p = PageOf(job, 2, page);
        EXPECT_EQ(p.mode, BadBlockMgr::DATA_MODE_SET);
        EXPECT_TRUE(p.socket[2].empty()) << page;
        EXPECT_FALSE(p.socket[1].empty()) << page;
    }
    EXPECT_EQ(PageOf(job, 3, 0).socket[2].size(), 2272u);
    EXPECT_EQ(job.BlankCheck(), 0);
    EXPECT_EQ(job.Program(), 0);
    EXPECT_TRUE(job.Verify().empty());
    for (u32 page = 0; page < 4; ++page) {
        EXPECT_FALSE(job.Device(2).Written(2, page)) << page;
        EXPECT_TRUE(job.Device(1).Written(2, page)) << page;
    }
    EXPECT_TRUE(job.Device(2).Written(3, 1));
}

// Four sockets with different bad blocks programmed and verified: every header and bitmap
// page byte-exact; the power-down check reads the bitmaps back and finds the same blocks.
TEST(Icera, PagesByteExactForFourSockets) {
    SchemeJob job(IceraGeometry(24, 4));
    job.host.SetValue("bad block detection", 2);
    job.Build(kIcera);
    job.PowerUp(BadArray(2048, {{}, {5}, {6, 17}, {4, 9, 1000, 2047}}));
    EXPECT_EQ(job.Program(), 0);
    EXPECT_TRUE(job.Verify().empty());
    const std::vector<u32> pointers[4] = {{4, 5, 6, 7}, {4, 6, 7, 8}, {4, 5, 7, 8}, {5, 6, 7, 8}};
    const std::map<u32, u8> bitmap[4] = {{}, {{0, 0x20}}, {{0, 0x40}, {2, 0x02}}, {{0, 0x10}, {1, 0x02}, {125, 0x01}, {255, 0x80}}};
    for (int s = 0; s < 4; ++s)
        for (u32 copy = 0; copy < 4; ++copy) {
            SCOPED_TRACE(std::to_string(s) + "/" + std::to_string(copy));
            EXPECT_EQ(job.Device(s).Page(copy, 0), HeaderPage(job.ImagePage(copy, 0), copy, pointers[s]));
            EXPECT_EQ(job.Device(s).Page(copy, 1), BitmapPage(bitmap[s]));
            EXPECT_EQ(job.Device(s).Page(copy, 2), job.ImagePage(copy, 2));
        }
    EXPECT_EQ(job.Device(3).Page(16, 0), job.ImagePage(16, 0));
    EXPECT_EQ(job.Device(2).Page(18, 0), job.ImagePage(17, 0));
    EXPECT_EQ(job.Device(2).Page(20, 3), job.ImagePage(19, 3));
    EXPECT_EQ(job.Device(3).Page(8, 0), job.ImagePage(7, 0));
    // Fresh devices at power-up; the power-down check takes the bitmaps.
    job.PowerDown();
    EXPECT_TRUE(LogWith(job, "Inconsistent").empty());
    EXPECT_EQ(LogWith(job, "error met").size(), 1u);
    EXPECT_TRUE(Failures(job).empty());
}

TEST(Icera, SecondJobReadsTheBitmapsBack) {
    const std::vector<bbmtest::DeviceImage> saved = FirstIceraJob(kIcera, 0xF, {{100}, {}, {7, 300}, {1500}});
    SchemeJob job(IceraGeometry(24, 4));
    job.host.SetValue("bad block detection", 1);
    job.Build(kIcera);
    for (int k = 0; k < 4; ++k) job.Device(k) = saved[static_cast<size_t>(k)];
    job.PowerUp(std::vector<u8>(2048, 0));
    EXPECT_EQ(skiptest::Listed(job, 0), std::vector<u32>{100});
    EXPECT_EQ(skiptest::Listed(job, 1), std::vector<u32>{});
    EXPECT_EQ(skiptest::Listed(job, 2), (std::vector<u32>{7, 300}));
    EXPECT_EQ(skiptest::Listed(job, 3), std::vector<u32>{1500});
    EXPECT_TRUE(Failures(job).empty());
}

TEST(Icera, OneMismatchingChunkRejectsTheTableForAll) {
    std::vector<bbmtest::DeviceImage> saved = FirstIceraJob(kIcera, 0xF, {{100}, {}, {}, {}});
    // Chunk 2 of DUT 1's bitmap in header copy 2.
    std::vector<u8> page = saved[1].Page(2, 1);
    page[1100] = 0x01;
    saved[1].EraseBlock(2);
    saved[1].Program(2, 1, page.data(), 2272);
    for (u32 detection : {2u, 1u}) {
        SchemeJob job(IceraGeometry(24, 4));
        job.host.SetValue("bad block detection", detection);
        job.Build(kIcera);
        for (int k = 0; k < 4; ++k) job.Device(k) = saved[static_cast<size_t>(k)];
        if (detection == 2) {
            job.PowerUp(BadArray(2048, {{}, {}, {50}}));
            EXPECT_EQ(skiptest::Listed(job, 0), std::vector<u32>{});  // DUT 0's bitmap was good but is not used
            EXPECT_EQ(skiptest::Listed(job, 2), std::vector<u32>{50});
            EXPECT_EQ(LogWith(job, "error met"), std::vector<std::string>{"Use BBMARK_DEFAULT BB mark style As error met\n"});
        } else {
            ExpectHostError([&] { job.PowerUp(std::vector<u8>(2048, 0)); });
            EXPECT_EQ(LogWith(job, "error met"), std::vector<std::string>{"BB mark style As error met\n"});
        }
        EXPECT_EQ(LogWith(job, "ECC mismatch"), std::vector<std::string>{"BB_TableAnalyzeResult ECC mismatch!\n"});
    }
}

TEST(Icera, FreshDeviceBesideTwoTabledOnesFails) {
    const std::vector<bbmtest::DeviceImage> saved = FirstIceraJob(kIcera, 0x3, {{100}, {200}});
    SchemeJob job(IceraGeometry(24, 4));
    job.host.SetValue("bad block detection", 2);
    job.SetActiveDuts(0x7);
    job.Build(kIcera);
    for (int k = 0; k < 4; ++k) job.Device(k) = saved[static_cast<size_t>(k)];
    job.PowerUp(BadArray(2048, {{}, {}, {300}}));
    // The tabled devices keep the bad blocks of their bitmaps.
    EXPECT_EQ(skiptest::Listed(job, 0), std::vector<u32>{100});
    EXPECT_EQ(skiptest::Listed(job, 1), std::vector<u32>{200});
    EXPECT_EQ(skiptest::Listed(job, 2), std::vector<u32>{});
    EXPECT_EQ(LogWith(job, "Fresh and Reprogram"), std::vector<std::string>{"Fresh and Reprogram devices are mixed 3"});
    EXPECT_EQ(Failures(job), std::vector<std::string>{"6 4 16962 value 1"});
    EXPECT_TRUE(LogWith(job, "error met").empty());
}

TEST(Icera, FreshDevicesOnlyFallBackToTheMarks) {
    SchemeJob job(IceraGeometry(24, 4));
    job.host.SetValue("bad block detection", 2);
    job.Build(kIcera);
    job.PowerUp(BadArray(2048, {{}, {}, {300}}));
    EXPECT_EQ(skiptest::Listed(job, 2), std::vector<u32>{300});
    EXPECT_EQ(LogWith(job, "error met"), std::vector<std::string>{"Use BBMARK_DEFAULT BB mark style As error met\n"});
    EXPECT_TRUE(LogWith(job, "ECC mismatch").empty());
    EXPECT_TRUE(Failures(job).empty());
}

TEST(Icera, SixteenBitBusPagesAreInTargetOrderAfterTheSwap) {
    SchemeGeometry g = IceraGeometry(24, 4);
    g.main_words = 1024;
    g.spare_words = 112;
    g.bus_bits = 16;
    SchemeJob job(g);
    job.host.SetValue("bad block detection", 2);
    job.Build(kIcera);
    job.PowerUp(BadArray(2048, {{}, {5}}));
    EXPECT_EQ(job.Program(), 0);
    auto swapped = [](std::vector<u8> p) {
        for (size_t i = 0; i + 1 < p.size(); i += 2) std::swap(p[i], p[i + 1]);
        return p;
    };
    const std::vector<u8> header = swapped(job.Device(1).Page(0, 0));
    EXPECT_EQ(HexAt(header, 0x10, 4), "00 08 00 00");
    EXPECT_EQ(Pointers(header), (std::vector<u32>{4, 6, 7, 8}));
    EXPECT_EQ(header, HeaderPage(swapped(job.ImagePage(0, 0)), 0, {4, 6, 7, 8}));
    EXPECT_EQ(swapped(job.Device(1).Page(3, 1)), BitmapPage({{0, 0x20}}));
    // Fresh devices at power-up; the power-down check takes the bitmaps.
    job.PowerDown();
    EXPECT_TRUE(LogWith(job, "Inconsistent").empty());
    EXPECT_EQ(LogWith(job, "error met").size(), 1u);
    EXPECT_TRUE(Failures(job).empty());
}

TEST(Icera, RefusedHostMemory) {
    struct Case {
        long fail_from;
        u32 code;
        std::string text;
    };
    const Case cases[] = {{1, 553, "Not enough memory for the page buffers."},
                          {12, 553, "Not enough memory for the page buffers."},
                          {13, 32, "assert failed: m_BadBlockInfo_p"}};
    for (const Case& c : cases) {
        SchemeJob job(IceraGeometry());
        job.host.FailAllocationsFrom(c.fail_from);
        const sim::HostError e = ExpectHostError([&] { job.Build(kIcera); });
        EXPECT_EQ(e.code, c.code) << c.fail_from;
        EXPECT_EQ(e.text, c.text) << c.fail_from;
    }
}

}  // namespace

namespace {

// 512 + 16-byte pages and larger devices: a second job finds each socket's bad blocks, the
// last ones of the bitmap and those beside a byte boundary, from the bitmap pages.
TEST(Icera, SecondJobReadsTheBitmapsOfOtherGeometriesBack) {
    struct Case {
        const char* what;
        u32 blocks, main_bytes, spare_bytes;
        std::vector<std::vector<u32>> bad;
    };
    const Case cases[] = {
        {"512 + 16-byte pages", 1024, 512, 16, {{1023}, {1022, 9}, {7, 8, 1016}, {}}},
        {"4096 blocks", 4096, 2048, 224, {{4095}, {4094, 9}, {2047, 2048, 4088}, {}}},
        {"8192 blocks", 8192, 2048, 224, {{8191}, {8190, 9}, {4095, 4096, 8184}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SchemeGeometry g = IceraGeometry(24, 4);
        g.dev_blocks = c.blocks;
        g.main_words = c.main_bytes;
        g.spare_words = c.spare_bytes;
        std::vector<bbmtest::DeviceImage> saved;
        {
            SchemeJob job(g);
            job.Build(kIcera);
            job.PowerUp(BadArray(c.blocks, c.bad));
            EXPECT_EQ(job.Program(), 0);
            EXPECT_TRUE(Failures(job).empty());
            for (int k = 0; k < 4; ++k) saved.push_back(job.Device(k));
        }
        SchemeJob job(g);
        job.host.SetValue("bad block detection", 1);
        job.Build(kIcera);
        for (int k = 0; k < 4; ++k) job.Device(k) = saved[static_cast<size_t>(k)];
        job.PowerUp(std::vector<u8>(c.blocks, 0));
        EXPECT_EQ(job.BadBlockArray(), BadArray(c.blocks, c.bad));
        EXPECT_TRUE(LogWith(job, "error met").empty());
        EXPECT_TRUE(Failures(job).empty());
    }
}

}  // namespace
