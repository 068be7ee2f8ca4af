// "BBM ICERA 4bit ECC" (0xf0) in the scheme harness: the header and bitmap pages with their
// 8-byte chunk codes, the last boot block at byte 56, the setting order, the refusals and the
// read-back of the bitmaps by a second job.
#include "bbm/codes/Bch4Gf13.h"
#include "bbm/codes/Checksums.h"
#include "bbm/table/BBMgr_ICERA.h"
#include "tests/bbm_icera/IceraTestUtil.h"
#include "tests/bbm_skip/SkipTestUtil.h"

namespace {

using namespace iceratest;

const u32 k4bit = 0xf0;

// Chunks of 528 bytes from byte 0, the last of 520; their 8-byte codes at 2056, 2072, 2088, 2104.
std::vector<u8> WithChunkCodes(std::vector<u8> p) {
    const u32 at[4] = {2056, 2072, 2088, 2104};
    for (u32 i = 0; i < 4; ++i) {
        const u32 len = i == 3 ? 520 : 528;
        std::vector<u32> w(len / 4);
        for (u32 k = 0; k < len / 4; ++k) {
            const u8* b = p.data() + 528 * i + 4 * k;
            w[k] = b[0] | b[1] << 8 | b[2] << 16 | static_cast<u32>(b[3]) << 24;
        }
        u32 parity[2];
        CalculateParity(w.data(), static_cast<int>(len), parity);
        PutLE32(p, at[i], parity[0]);
        PutLE32(p, at[i] + 4, parity[1]);
    }
    return p;
}

std::vector<u8> HeaderPage(std::vector<u8> image, u32 copy, const std::vector<u32>& pointers, u32 last) {
    PutLE32(image, 16, 2048);
    PutLE32(image, 20, copy);
    for (u32 k = 0; k < 4; ++k) PutLE32(image, 24 + 4 * k, pointers[k]);
    PutLE32(image, 56, last);
    PutLE32(image, 0, CalculateChecksumI4(image.data() + 4, 56));
    return WithChunkCodes(image);
}

std::vector<u8> BitmapPage(const std::map<u32, u8>& bytes) { return WithChunkCodes(BitmapBytes(bytes)); }

TEST(Icera4bitEcc, DefaultsAndSettingOrder) {
    SchemeJob job(IceraGeometry());
    BadBlockMgr& s = job.Build(k4bit);
    std::vector<std::string> icera;
    for (const std::string& n : parttest::SettingReads(job.host))
        if (n.rfind("ICERA: ", 0) == 0) icera.push_back(n);
    ASSERT_GE(icera.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(icera.begin(), icera.begin() + 5),
              (std::vector<std::string>{"ICERA: Header Copies", "ICERA: Boot Code Blocks", "ICERA: Boot Code Copies",
                                        "ICERA: Filesystem Start Block", "ICERA: Max BB in Header Area"}));
    EXPECT_EQ(s.NumBlocksProgGet(), 2008u);
    EXPECT_EQ(s.BB_QueryStyle(), 2);
    EXPECT_EQ(parttest::Deselected(job.host, 2048), parttest::Range(8, 15));
    const auto& icera_s = static_cast<const BBMgr_ICERA&>(s);
    EXPECT_EQ(icera_s.m_dwFSPartMaxBB[0], 40u);
    EXPECT_EQ(icera_s.m_dwBootCodeSpareBlocks, 8u);
}

// A header of zeros but its fields: device blocks 2048, copy 0, copies at 4, 5, 6, 7, last 7.
TEST(Icera4bitEcc, ChecksumOfAZeroHeader) {
    const SchemeGeometry g = IceraGeometry(24, 4);
    SchemeJob job(g);
    job.SetImage(std::vector<u8>(static_cast<size_t>(24) * g.BlockBytes(), 0));
    job.Build(k4bit);
    job.PowerUp(std::vector<u8>(2048, 0));
    EXPECT_EQ(job.Program(), 0);
    const std::vector<u8> h = job.Device(0).Page(0, 0);
    EXPECT_EQ(HexAt(h, 0, 4), "F7 E2 FF FF");
    EXPECT_EQ(HexAt(h, 16, 28), "00 08 00 00 00 00 00 00 04 00 00 00 05 00 00 00 06 00 00 00 07 00 00 00 00 00 00 00");
    EXPECT_EQ(HexAt(h, 56, 4), "07 00 00 00");
}

TEST(Icera4bitEcc, BadBlock5MovesCopiesAndTheLastBootBlock) {
    SchemeJob job(IceraGeometry());
    job.Build(k4bit);
    job.PowerUp(BadArray(2048, {{}, {}, {5}}));
    for (u32 copy = 0; copy < 4; ++copy) {
        const tbt::HandedPage h = PageOf(job, copy, 0);
        EXPECT_EQ(h.mode, BadBlockMgr::DATA_MODE_SET);
        EXPECT_EQ(HexAt(h.socket[2], 24, 16), "04 00 00 00 06 00 00 00 07 00 00 00 08 00 00 00");
        EXPECT_EQ(HexAt(h.socket[2], 56, 4), "08 00 00 00");
        EXPECT_EQ(HexAt(h.socket[0], 56, 4), "07 00 00 00");
        EXPECT_EQ(h.socket[2], HeaderPage(h.image, copy, {4, 6, 7, 8}, 8)) << copy;
        EXPECT_EQ(h.socket[1], HeaderPage(h.image, copy, {4, 5, 6, 7}, 7)) << copy;
        // Bytes 40 to 55 keep the image.
        EXPECT_EQ(HexAt(h.socket[2], 40, 16), HexAt(h.image, 40, 16));
    }
    EXPECT_EQ(PageOf(job, 2, 1).socket[2], BitmapPage({{0, 0x20}}));
    EXPECT_EQ(PageOf(job, 2, 1).socket[0], BitmapPage({}));
    EXPECT_EQ(HexAt(PageOf(job, 2, 1).socket[0], 2048, 8), "FF FF FF FF FF FF FF FF");
}

TEST(Icera4bitEcc, BadHeaderBlockWithToleranceZeroAndOne) {
    for (u32 tolerance : {0u, 1u}) {
        SchemeJob job(IceraGeometry());
        job.host.SetValue("ICERA: Max BB in Header Area", tolerance);
        job.Build(k4bit);
        job.PowerUp(BadArray(2048, {{}, {2}}));
        if (tolerance == 0) {
            EXPECT_EQ(parttest::SchemeLogLines(job.host),
                      std::vector<std::string>{"There are too many bad blocks(1) within header copy area on DUT3, only #0 BB allowed\n"});
            EXPECT_EQ(Failures(job), std::vector<std::string>{"6 2 0 value 1"});
            continue;
        }
        EXPECT_TRUE(Failures(job).empty());
        EXPECT_EQ(job.Scheme().BBMDisturbBlankCheck(), 1);
        const tbt::HandedPage p = PageOf(job, 2, 0);
        EXPECT_TRUE(p.socket[1].empty());
        EXPECT_FALSE(p.socket[0].empty());
    }
}

TEST(Icera4bitEcc, Refusals) {
    struct Case {
        std::map<std::string, u32> settings;
        std::string text;
    };
    const Case cases[] = {
        {{{"ICERA: Filesystem 2nd Partition Start Block", 100}, {"ICERA: Filesystem 1st Partition Blocks", 90}},
         "FS partition settings overlapped!"},
        {{{"ICERA: Max BB in Header Area", 3}}, "Too many BB allowed in header area!"},
        {{{"ICERA: Filesystem Start Block", 7}}, "Filesystem start block error"},
    };
    for (const Case& c : cases) {
        SchemeJob job(IceraGeometry());
        for (const auto& [name, v] : c.settings) job.host.SetValue(name, v);
        const sim::HostError e = ExpectHostError([&] { job.Build(k4bit); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.text, c.text);
    }
    SchemeJob job(IceraGeometry());
    job.host.FailAllocationsFrom(1);
    const sim::HostError e = ExpectHostError([&] { job.Build(k4bit); });
    EXPECT_EQ(e.code, 545u);
    EXPECT_EQ(e.text, "Not enough memory for the page buffers.");
}

// Copy `copy`'s bitmap of DUT dut rewritten with block b set, its codes recomputed.
void AddToBitmap(bbmtest::DeviceImage& d, u32 copy, u32 b, bool recode) {
    std::vector<u8> page = d.Page(copy, 1);
    page[b / 8] = static_cast<u8>(page[b / 8] | (1u << (b % 8)));
    if (recode) page = WithChunkCodes(page);
    std::vector<std::vector<u8>> pages;
    for (u32 p = 0; p < 4; ++p) pages.push_back(d.Page(copy, p));
    pages[1] = page;
    d.EraseBlock(copy);
    for (u32 p = 0; p < 4; ++p) d.Program(copy, p, pages[p].data(), 2272);
}

TEST(Icera4bitEcc, ReadBackTakesTheUnionOfFourGoodCopiesAndNoneWithADamagedOne) {
    for (bool damaged : {false, true}) {
        std::vector<bbmtest::DeviceImage> saved = FirstIceraJob(k4bit, 0xF, {{100}, {}, {5, 1500}, {}});
        AddToBitmap(saved[0], 2, 300, !damaged);
        SchemeJob job(IceraGeometry(24, 4));
        job.host.SetValue("bad block detection", 1);
        job.Build(k4bit);
        for (int k = 0; k < 4; ++k) job.Device(k) = saved[static_cast<size_t>(k)];
        if (damaged) {
            ExpectHostError([&] { job.PowerUp(std::vector<u8>(2048, 0)); });
            EXPECT_EQ(LogWith(job, "ECC mismatch"), std::vector<std::string>{"BB_TableAnalyzeResult ECC mismatch!\n"});
            EXPECT_EQ(LogWith(job, "error met"), std::vector<std::string>{"BB mark style As error met\n"});
            continue;
        }
        job.PowerUp(std::vector<u8>(2048, 0));
        EXPECT_EQ(skiptest::Listed(job, 0), (std::vector<u32>{100, 300}));
        EXPECT_EQ(skiptest::Listed(job, 1), std::vector<u32>{});
        EXPECT_EQ(skiptest::Listed(job, 2), (std::vector<u32>{5, 1500}));
        EXPECT_TRUE(LogWith(job, "error met").empty());
        EXPECT_TRUE(Failures(job).empty());
    }
}

// On a 16-bit bus the pages are coded in target order and go out with the bytes of every
// word exchanged; the read-back exchanges them back, so a second job takes the bitmaps.
TEST(Icera4bitEcc, ASecondJobOnA16BitBusReadsTheBitmapsBack) {
    SchemeGeometry g = IceraGeometry(24, 4);
    g.main_words = 1024;
    g.spare_words = 112;
    g.bus_bits = 16;
    const std::vector<std::vector<u32>> bad = {{100}, {}, {5, 1500}, {}};
    const std::vector<bbmtest::DeviceImage> saved = FirstIceraJob(k4bit, 0xF, bad, g);
    // DUT 2: block 5 in bitmap byte 0 (20h), at byte 1 on the device.
    EXPECT_EQ(HexAt(saved[2].Page(3, 1), 0, 2), "00 20");
    SchemeJob job(g);
    job.host.SetValue("bad block detection", 1);
    job.Build(k4bit);
    for (int k = 0; k < 4; ++k) job.Device(k) = saved[static_cast<size_t>(k)];
    job.PowerUp(std::vector<u8>(2048, 0));
    EXPECT_EQ(job.BadBlockArray(), BadArray(2048, bad));
    EXPECT_TRUE(LogWith(job, "error met").empty());
    EXPECT_TRUE(Failures(job).empty());
}

// On a device of 2044 blocks the last bitmap byte names blocks 2044-2047 too: bits set there
// are not taken.
TEST(Icera4bitEcc, BitmapBitsPastTheDeviceAreIgnored) {
    SchemeGeometry g = IceraGeometry(24, 4);
    g.dev_blocks = 2044;
    std::vector<bbmtest::DeviceImage> saved;
    {
        SchemeJob job(g);
        job.Build(k4bit);
        job.PowerUp(BadArray(2044, {{2043}}));
        EXPECT_EQ(job.Program(), 0);
        for (int k = 0; k < 4; ++k) saved.push_back(job.Device(k));
    }
    EXPECT_EQ(saved[0].Page(1, 1)[255], 0x08);
    for (u32 copy = 0; copy < 4; ++copy) {
        std::vector<u8> page = saved[0].Page(copy, 1);
        page[255] = 0xF8;
        page = WithChunkCodes(page);
        std::vector<std::vector<u8>> pages;
        for (u32 p = 0; p < 4; ++p) pages.push_back(p == 1 ? page : saved[0].Page(copy, p));
        saved[0].EraseBlock(copy);
        for (u32 p = 0; p < 4; ++p) saved[0].Program(copy, p, pages[p].data(), 2272);
    }
    SchemeJob job(g);
    job.host.SetValue("bad block detection", 1);
    job.Build(k4bit);
    for (int k = 0; k < 4; ++k) job.Device(k) = saved[static_cast<size_t>(k)];
    job.PowerUp(std::vector<u8>(2044, 0));
    EXPECT_EQ(skiptest::Listed(job, 0), std::vector<u32>{2043});
    EXPECT_TRUE(LogWith(job, "error met").empty());
}

}  // namespace
