// "QMP with Special BB Mark" (0xdb): factory bad blocks found by a marker in the main area.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/bbm/PartitionTest.h"
#include "bbm/partition/BBMgr_QMP_spBBM.h"
#include "support/SimEnv.h"

using bbmtest::SchemeGeometry;
using bbmtest::SchemeJob;
using parttest::SetPartitions;
using testsupport::ExpectHostError;

namespace {

// Each test writes its settings on the simulated host, builds scheme 0xdb, programs marker bytes
// into the simulated devices and powers up, which runs the scan. What the scan found is then read
// from m_BBTable, the bad block array or the block translation. Settings have to be in place
// before Build, because the scheme takes them over there. In the table, bit k of a block's entry
// stands for DUT k, so 0x4 is DUT 2. Two tests call the page query or the result analysis
// directly.
const u32 kId = 0xdb;

// 64 blocks x 4 pages x 512+16 bytes (or 256+8 words on a 16-bit bus).
SchemeGeometry Small(u8 busBits = 8) {
    SchemeGeometry g;
    g.dev_blocks = 64;
    g.img_blocks = 64;
    g.pages_per_blk = 4;
    g.blk_bad_max = 8;
    // Halving the word counts keeps the page at 528 bytes on both buses: 512+16 single bytes, or
    // 256+8 words of two bytes.
    g.main_words = busBits == 8 ? 512 : 256;
    g.spare_words = busBits == 8 ? 16 : 8;
    g.bus_bits = busBits;
    return g;
}

// The cast is unchecked, so the scheme passed in must come from a job built with kId.
BBMgr_QMP_spBBM& Sp(BadBlockMgr& s) { return static_cast<BBMgr_QMP_spBBM&>(s); }

void Settings(SchemeJob& job) {
    // Each half of the device holds 28 data blocks in 32, which leaves 4 blocks per partition to
    // absorb bad ones.
    SetPartitions(job.host, {{0, 31, 28}, {32, 63, 28}}, 16);
    job.host.SetValue("bad block detection", 1);
}

TEST(QmpSpecialBBM, WithoutPlacementSettingsChecksByteZeroOfPagesZeroAndOne) {
    SchemeJob job(Small());
    Settings(job);
    job.Build(kId);
    EXPECT_EQ(job.MarkStyle(), BadBlockMgr::BBMARK_PAGECHECK);
    const std::vector<std::string> log = {
        "If use the BBM specified BBM detection, then:\n",
        "BB location in Main Area: #0(byte or word, depends on device, 0 based), takes #1 bytes\n",
        "In page #0 to #1, (0 based) of each block\n",
        "----------------------------------------------\n",
    };
    EXPECT_EQ(parttest::SchemeLogLines(job.host), log);

    const u8 zero = 0;
    const u8 page_bytes_ff[2] = {0xFF, 0x00};
    job.Device(2).Program(7, 1, &zero, 1);           // byte 0 of page 1 on DUT 2
    job.Device(1).Program(9, 2, &zero, 1);           // page 2 is not checked
    job.Device(0).Program(11, 0, page_bytes_ff, 2);  // byte 1 is not the marker
    // The zero array reports no bad block, so whatever turns up in the table must come from the
    // main area check.
    job.PowerUp(std::vector<u8>(64, 0));
    EXPECT_EQ(Sp(job.Scheme()).m_BBTable[7], 0x4);
    EXPECT_EQ(job.BadBlockArray(), parttest::BadArray(64, {{}, {}, {7}}));
    // Logical block 7 moves on to 8 on DUT 2, while the other three sockets keep 7.
    EXPECT_EQ(job.Translate(7), (std::vector<u32>{7, 7, 8, 7}));
}

TEST(QmpSpecialBBM, EveryScanStartsFromAClearedTable) {
    SchemeJob job(Small());
    Settings(job);
    job.Build(kId);
    const u8 zero = 0;
    job.Device(3).Program(5, 0, &zero, 1);
    job.PowerUp(std::vector<u8>(64, 0));
    EXPECT_EQ(Sp(job.Scheme()).m_BBTable[5], 0x8);
    // Erasing removes the marker byte; a scan that merely added bits to the old table would still
    // show 0x8 afterwards.
    job.Device(3).EraseBlock(5);
    job.PowerUp(std::vector<u8>(64, 0));
    EXPECT_EQ(Sp(job.Scheme()).m_BBTable[5], 0);
    EXPECT_EQ(job.Translate(5)[3], 5u);
}

// Each setting is taken only inside the bound left by those before it.
TEST(QmpSpecialBBM, PlacementSettingsOutsideTheirBoundsAreIgnored) {
    struct Case {
        std::vector<std::pair<const char*, u32>> settings;
        u16 page, pages, loc, bytes;
    };
    // Blocks have pages 0 to 3, so start page 4 is refused, and start page 1 leaves room for 3
    // pages but not 4. The main area has bytes 0 to 511, so a marker at 500 may take 12 bytes but
    // not 13. A refused value leaves the default in force.
    const Case cases[] = {
        {{{"BBM location Page within Block", 4}}, 0, 2, 0, 1},
        {{{"BBM location Page within Block", 3}}, 3, 1, 0, 1},  // the default 2 would run past the block
        {{{"BBM location Page within Block", 1}, {"BBM location Pages", 4}}, 1, 2, 0, 1},
        {{{"BBM location Page within Block", 1}, {"BBM location Pages", 3}}, 1, 3, 0, 1},
        {{{"BBM location in Main Area", 512}}, 0, 2, 0, 1},
        {{{"BBM location in Main Area", 500}, {"BBM bytes in Main Area", 13}}, 0, 2, 500, 1},
        {{{"BBM location in Main Area", 500}, {"BBM bytes in Main Area", 12}}, 0, 2, 500, 12},
    };
    for (const Case& c : cases) {
        // A new job per case keeps the settings of one case out of the next.
        SchemeJob job(Small());
        Settings(job);
        for (const auto& [name, v] : c.settings) job.host.SetValue(name, v);
        auto& s = Sp(job.Build(kId));
        EXPECT_EQ((std::vector<u16>{s.m_bbm_page, s.m_bbm_pages, s.m_bbm_main_loc, s.m_bbm_main_bytes}),
                  (std::vector<u16>{c.page, c.pages, c.loc, c.bytes}))
            << c.settings[0].first;
    }
}

TEST(QmpSpecialBBM, MarkerBytesAreComparedWordByWordOnASixteenBitBus) {
    SchemeJob job(Small(16));
    Settings(job);
    job.host.SetValue("BBM location in Main Area", 10);
    job.host.SetValue("BBM bytes in Main Area", 3);
    auto& s = Sp(job.Build(kId));
    EXPECT_EQ(s.m_bbm_main_bytes, 3);
    // The filler 0x1234 shows which words the query writes; 264 is 256 main plus 8 spare words.
    std::vector<u16> expected(264, 0x1234), mask(264, 0x1234);
    int page = -1;
    EXPECT_EQ(s.BB_MarkQueryPage(1, 0, page, expected.data(), mask.data()), 1);
    EXPECT_EQ(page, 1);
    for (u32 w = 0; w < 256; ++w) {
        EXPECT_EQ(expected[w], 0xFFFF) << w;
        // The location counts words and the length counts bytes. Three bytes from word 10 cover
        // all of word 10 and the low byte of word 11. Clear mask bits mark what is compared, hence
        // 0x0000 and 0xFF00.
        EXPECT_EQ(mask[w], w == 10 ? 0x0000 : w == 11 ? 0xFF00 : 0xFFFF) << w;
    }
    EXPECT_EQ(mask[256], 0x1234);  // the spare area is not touched
    std::vector<u16> miss(264, 0);
    // Each word carries one bit per DUT that missed. Word 11 belongs to the marker and word 12
    // does not, so the result is 0x2 and not 0x3.
    miss[11] = 0x2;
    miss[12] = 0x1;  // past the marker
    EXPECT_EQ(s.BB_MarkAnalyzePageResult(1, 3, miss.data()), 0x2);
    EXPECT_EQ(s.m_BBTable[3], 0x2);
}

TEST(QmpSpecialBBM, ZeroPagesChecksNothing) {
    SchemeJob job(Small());
    Settings(job);
    job.host.SetValue("BBM location Pages", 0);
    job.Build(kId);
    // The last page is printed as start plus count minus one, which is -1 for 0 + 0 - 1.
    EXPECT_EQ(parttest::SchemeLogLines(job.host)[2], "In page #0 to #-1, (0 based) of each block\n");
    const u8 zero = 0;
    // With the default of two pages this byte would mark block 4 bad.
    job.Device(0).Program(4, 0, &zero, 1);
    job.PowerUp(std::vector<u8>(64, 0));
    EXPECT_EQ(job.BadBlockArray(), std::vector<u8>(64, 0));
}

// Without "bad block detection" the ordinary mark scan runs with the engine's mark array.
TEST(QmpSpecialBBM, WithoutDetectionTheMarkScanAndTheEnginesArrayServe) {
    SchemeJob job(Small());
    SetPartitions(job.host, {{0, 31, 28}, {32, 63, 28}}, 16);
    BadBlockMgr& s = job.Build(kId);
    EXPECT_EQ(job.MarkStyle(), BadBlockMgr::BBMARK_DEFAULT);
    EXPECT_EQ(s.HasSpecialBBmark(), 1);
    EXPECT_EQ(parttest::MarkEntries(s.GetSpecialBBmark(), 16), (std::vector<std::pair<u32, u16>>{{0, 3}, {5, 3}, {15, 15}}));
    // Here the bad block comes from the array handed to PowerUp, not from the main area of a
    // device.
    job.PowerUp(parttest::BadArray(64, {{3}}));
    EXPECT_EQ(job.Translate(3)[0], 4u);
}

// The text goes where the file name goes, and as the message, so the host shows it.
TEST(QmpSpecialBBM, APageCheckOnABusOfNeitherWidthStopsWithItsText) {
    SchemeGeometry g = Small();
    g.bus_bits = 32;
    SchemeJob job(g);
    BadBlockMgr::BB_SCHEME_PARAMS p = g.Params(&job.host);
    // The scheme is constructed straight from the parameters instead of through job.Build, so the
    // page query is the call that meets the 32-bit bus.
    BadBlockMgr* s = BadBlockMgr::ConstructScheme<BBMgr_QMP_spBBM, 0>(&p);
    std::vector<u16> expected(1024), mask(1024);
    int page = 0;
    auto e = ExpectHostError([&] { s->BB_MarkQueryPage(0, 0, page, expected.data(), mask.data()); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.file, "DEVICE WIDTH not supported!\n");
    EXPECT_EQ(e.text, "DEVICE WIDTH not supported!\n");
    // The job did not build this object, so the test has to release it itself.
    s->DeleteObj();
}

}  // namespace
