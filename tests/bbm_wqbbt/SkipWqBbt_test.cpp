// "Skip_WQ_BBT" (0xe3): the image by plain skipping, two table copies in the top good
// blocks of every socket, the check values unless "Hardware ECC", and its refusals.
#include <gtest/gtest.h>

#include "support/bbm/RegistryEntries.h"
#include "tests/bbm_wqbbt/WqBbtTest.h"

using namespace wqtest;

namespace {

TEST(WqBbtRegistry, ListsTheFourSchemesWithTheirFileNames) {
    bbmtest::ExpectRegistryEntries({
        {0xe3, "Skip_WQ_BBT", "..\\BBMgr_Skip_WQ_BBT"},
        {0xf4, "Skip_WQ_BBT_MPF", "..\\BBMgr_Skip_WQ_BBT_MPF"},
        {0x110, "Skip WQ BBT MPF V2", "..\\BBMgr_Skip_WQ_BBT_MPF_V2"},
        {0x12f, "Skip WQ BBT MPF V2 2PBBT", "..\\BBMgr_Skip_WQ_BBT_MPF_V2_2PBBT"},
    });
}

struct SocketCase {
    int dut;
    std::vector<u32> bad;
    u32 bbt0, bbt1;                         // device blocks of the copies
    const char* header0;                    // BBT0 header bytes 0-19
    const char* check0;                     // its spare bytes 0-15 (2048-2063)
    const char* header1;
    const char* check1;
    std::vector<std::pair<u32, std::string>> bitmap;  // bitmap bytes that are not FFh
    const char* bitmap_check;               // spare bytes 0-15 of both bitmap pages
};

// N = 64, "Hardware ECC" 0: four sockets with different bad blocks, page for page.
void ExpectFourSocketTables(u32 spare) {
    const char* none = "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";
    const SocketCase cases[] = {
        {0, {}, 63, 62,
         "42 42 54 00 00 00 00 00 00 00 00 00 00 02 00 00 00 00 00 00", "79 10 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
         "42 42 54 00 00 00 00 00 01 00 00 00 00 02 00 00 00 00 00 00", "39 20 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
         {}, none},
        {1, {5, 6}, 63, 62,
         "42 42 54 00 00 00 00 00 00 00 00 00 00 02 00 00 02 00 00 00", "F8 30 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
         "42 42 54 00 00 00 00 00 01 00 00 00 00 02 00 00 02 00 00 00", "B8 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
         {{1, "C3"}}, none},
        {2, {63}, 62, 61,
         "42 42 54 00 00 00 00 00 00 00 00 00 00 02 00 00 01 00 00 00", "F9 20 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
         "42 42 54 00 00 00 00 00 01 00 00 00 00 02 00 00 01 00 00 00", "B9 10 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
         {{15, "3F"}}, "01 10 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
        {3, {9, 40, 62}, 63, 61,
         "42 42 54 00 00 00 00 00 00 00 00 00 00 02 00 00 03 00 00 00", "78 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
         "42 42 54 00 00 00 00 00 01 00 00 00 00 02 00 00 03 00 00 00", "38 30 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
         {{2, "F3"}, {10, "FC"}, {15, "CF"}}, "01 10 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    };
    const SchemeGeometry g = Geometry(spare);
    const u32 P = g.PageBytes();
    SchemeJob job(g);
    Prepare(job, 0);
    job.Build(kSkip);
    std::vector<u8> bad(g.dev_blocks, 0);
    for (const SocketCase& c : cases)
        for (u32 b : c.bad) bad[b] |= static_cast<u8>(1u << c.dut);
    job.PowerUp(bad);
    EXPECT_EQ(job.Program(), 0);
    EXPECT_TRUE(job.Verify().empty());
    EXPECT_TRUE(Failures(job).empty());
    for (const SocketCase& c : cases) {
        SCOPED_TRACE("DUT " + std::to_string(c.dut));
        const bbmtest::DeviceImage& dev = job.Device(c.dut);
        EXPECT_EQ(job.Translate(63)[c.dut], c.bbt0);
        EXPECT_EQ(job.Translate(62)[c.dut], c.bbt1);
        const std::vector<u8> h0 = PageOfHex(P, {{0, c.header0}, {20, "00 00 00 00 00 00 00 00 00 00 00"}, {2048, c.check0}});
        const std::vector<u8> h1 = PageOfHex(P, {{0, c.header1}, {20, "00 00 00 00 00 00 00 00 00 00 00"}, {2048, c.check1}});
        auto bitmapAt = c.bitmap;
        bitmapAt.push_back({2048, c.bitmap_check});
        const std::vector<u8> bm = PageOfHex(P, bitmapAt);
        EXPECT_EQ(HexAt(dev.Page(c.bbt0, 0), 0, 32), HexAt(h0, 0, 32));
        EXPECT_TRUE(dev.Page(c.bbt0, 0) == h0);
        EXPECT_TRUE(dev.Page(c.bbt0, 1) == bm);
        EXPECT_TRUE(dev.Page(c.bbt1, 0) == h1);
        EXPECT_TRUE(dev.Page(c.bbt1, 1) == bm);
        // Pages 2 onwards of a table block are the image's for that logical block.
        EXPECT_EQ(dev.Page(c.bbt0, 2), job.ImagePage(63, 2));
        EXPECT_EQ(dev.Page(c.bbt1, 3), job.ImagePage(62, 3));
    }
}

TEST(SkipWqBbt, FourSocketsGetTheirOwnTablePagesOnThisPart) { ExpectFourSocketTables(224); }

TEST(SkipWqBbt, FourSocketsGetTheirOwnTablePagesOn2048Plus64) { ExpectFourSocketTables(64); }

TEST(SkipWqBbt, HardwareEccLeavesTheSpareAreaErased) {
    const SchemeGeometry g = Geometry();
    SchemeJob job(g);
    Prepare(job, 1);
    job.Build(kSkip);
    job.PowerUp(Bad(g.dev_blocks, {{5, 1}, {6, 1}}));
    const std::vector<u8> header = PageOfHex(
        g.PageBytes(), {{0, "42 42 54 00 00 00 00 00 00 00 00 00 00 02 00 00 02 00 00 00 00 00 00 00 00 00 00 00 00 00 00"}});
    EXPECT_TRUE(PageOf(job, 63, 0).socket[0] == header);
    EXPECT_TRUE(PageOf(job, 63, 1).socket[0] == PageOfHex(g.PageBytes(), {{1, "C3"}}));
    EXPECT_EQ(parttest::SchemeLogLines(job.host).front(), "ECC config for BBT 1 \n");
}

TEST(SkipWqBbt, HeaderSays512BytesOnA4096BlockDevice) {
    const SchemeGeometry g = Geometry(224, 4096, 40);
    SchemeJob job(g);
    Prepare(job, 1);
    job.Build(kSkip);
    job.PowerUp(Bad(g.dev_blocks, {{4093, 1}}));
    const tbt::HandedPage header = PageOf(job, 4095, 0);
    const tbt::HandedPage bitmap = PageOf(job, 4095, 1);
    EXPECT_EQ(HexAt(header.socket[0], 12, 8), "00 02 00 00 01 00 00 00");
    EXPECT_EQ(HexAt(bitmap.socket[0], 1020, 5), "FF FF FF F3 FF");
    EXPECT_EQ(HexAt(bitmap.socket[1], 1023, 1), "FF");
}

// Logical N - max .. N - 3 have no device block: they leave the job and get no data, so a
// job on the default selection programs every other block.
TEST(SkipWqBbt, BlocksBelowTheTablesLeaveTheJob) {
    const SchemeGeometry g = Geometry();
    SchemeJob job(g);
    Prepare(job, 0);
    job.Build(kSkip);
    EXPECT_EQ(parttest::Deselected(job.host, 64), parttest::Range(56, 61));
    job.PowerUp(Bad(g.dev_blocks, {{3, 2}}));
    for (u32 b = 56; b <= 61; ++b) {
        EXPECT_EQ(job.Translate(b), (std::vector<u32>{kNo, kNo, kNo, kNo})) << b;
        const tbt::HandedPage p = PageOf(job, b, 2);
        for (int s = 0; s < 4; ++s) EXPECT_TRUE(p.socket[s].empty()) << b;
    }
    EXPECT_EQ(job.Translate(55), (std::vector<u32>{55, 56, 55, 55}));
    EXPECT_EQ(job.Translate(2), (std::vector<u32>{2, 2, 2, 2}));
    EXPECT_EQ(job.Translate(3), (std::vector<u32>{3, 4, 3, 3}));
    EXPECT_EQ(job.Program(), 0);
    EXPECT_TRUE(job.Verify().empty());
    EXPECT_EQ(job.Device(1).Page(56, 2), job.ImagePage(55, 2));
    EXPECT_FALSE(job.Device(0).Written(56, 0));
    EXPECT_EQ(parttest::SelectionCalls(job.host),
              (std::vector<std::string>{"-56", "-57", "-58", "-59", "-60", "-61", "+63", "+62", "A"}));
}

// Close to the most bad blocks a device may have, the top skip blocks reach the table
// blocks: a selected one fails its socket, and a stop answer ends the scan.
TEST(SkipWqBbt, DataReachingATableBlockFailsTheSocket) {
    struct Case {
        const char* what;
        u32 bad;              // bad blocks 10 .. 10 + bad - 1 on DUT 1
        bool deselect_top;    // the host leaves logical 50-55 out
        std::vector<u8> answers;
        std::vector<std::string> failures;
        std::vector<std::string> lines;
        bool stops;
    };
    const Case cases[] = {
        {"six bad blocks", 6, false, {}, {}, {}, false},
        {"seven reach N-2", 7, false, {1}, {"6 2 0 value 1"}, {"Logical block 55 lands on BBT block 62 on DUT3 \n"}, false},
        {"eight reach both", 8, false, {1}, {"6 2 0 value 1"}, {"Logical block 54 lands on BBT block 62 on DUT3 \n"}, false},
        {"not selected", 8, true, {}, {}, {}, false},
        {"stop answer", 7, false, {0}, {"6 2 0 value 1"}, {"Logical block 55 lands on BBT block 62 on DUT3 \n"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SchemeGeometry g = Geometry();
        SchemeJob job(g);
        Prepare(job, 0);
        job.Build(kSkip);
        if (c.deselect_top) job.host.SelectRange(1, 50, 6, false);
        std::vector<u8> bad(g.dev_blocks, 0);
        skiptest::BadRun(bad, 10, c.bad, 2);
        job.host.ClearCalls();
        job.host.AnswerMisCompares(c.answers);
        if (c.stops) {
            const sim::HostError e = ExpectHostError([&] { job.PowerUp(bad); });
            EXPECT_EQ(e.code, 553u);
            EXPECT_EQ(e.text, "unexpected number or position of bad blocks see eventlog");
        } else {
            job.PowerUp(bad);
        }
        EXPECT_EQ(Failures(job), c.failures);
        EXPECT_EQ(LogWith(job, "lands on BBT block"), c.lines);
    }
}

TEST(SkipWqBbt, MarkIsReadAtSpareByte48) {
    SchemeJob job(Geometry());
    Prepare(job, 0);
    BadBlockMgr& s = job.Build(kSkip);
    EXPECT_EQ(s.GetBadBlockMarkOffset(), 48u);
    EXPECT_EQ(parttest::SchemeLogLines(job.host),
              (std::vector<std::string>{"ECC config for BBT 0 \n", "Bad block mark read at column 2096\n"}));
}

TEST(SkipWqBbt, RefusesWhatItCannotServe) {
    struct Case {
        const char* what;
        u32 main_words, spare;
        long hardware_ecc;
        long work_space;   // -1: the 16 pages
        long fail_alloc;   // host allocation that fails (-1: none)
        u32 code;
        const char* text;
    };
    const Case cases[] = {
        {"small page", 512, 16, 0, -1, -1, 553, "Not supported NAND GEOMETRY "},
        {"4 KB page", 4096, 224, 0, -1, -1, 553, "Not supported NAND GEOMETRY "},
        {"no Hardware ECC", 2048, 224, -1, -1, -1, 553, "Missing parameter: Hardware ECC"},
        {"work space 0x8400 on 2272-byte pages", 2048, 224, 0, 0x8400, -1, 545,
         "ECC config for BBT 0 \nWork Space not large enough, check Database !!!"},
        {"one byte short", 2048, 224, 3, 0x8DFF, -1, 545,
         "ECC config for BBT 3 \nWork Space not large enough, check Database !!!"},
        {"one byte short on 2112-byte pages", 2048, 64, 0, 0x83FF, -1, 545,
         "ECC config for BBT 0 \nWork Space not large enough, check Database !!!"},
        {"no work space", 2048, 224, 0, 0, -1, 545, "ECC config for BBT 0 \nWork Space not large enough, check Database !!!"},
        {"no map memory", 2048, 224, 0, -1, 1, 545, "No engoht memory for m_dwBlockMap\n"},
        {"no memory for the last map", 2048, 224, 0, -1, 4, 545, "No engoht memory for m_dwBlockMap\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SchemeGeometry g = Geometry(c.spare);
        g.main_words = c.main_words;
        SchemeJob job(g);
        Prepare(job, c.hardware_ecc);
        if (c.work_space >= 0) job.host.SetWorkSpace(static_cast<u32>(c.work_space));
        if (c.fail_alloc >= 0) job.host.FailAllocationsFrom(c.fail_alloc);
        const sim::HostError e = BuildError(job, kSkip);
        EXPECT_EQ(e.code, c.code);
        EXPECT_EQ(e.text, c.text);
        EXPECT_EQ(e.file, "..\\BBMgr_Skip_WQ_BBT");
    }
    // The boundaries pass.
    for (u32 spare : {224u, 64u}) {
        SchemeJob job(Geometry(spare));
        Prepare(job, 0);
        job.host.SetWorkSpace(16 * job.Geometry().PageBytes());
        job.Build(kSkip);
        job.PowerUp(std::vector<u8>(64, 0));
        EXPECT_EQ(job.Program(), 0);
        EXPECT_TRUE(job.Verify().empty());
    }
}

TEST(SkipWqBbt, DestroyReturnsTheMaps) {
    SchemeJob job(Geometry());
    Prepare(job, 0);
    job.Build(kSkip);
    job.PowerUp(std::vector<u8>(64, 0));
    EXPECT_EQ(job.host.LiveAllocations(), 4u);
    job.Destroy();
    EXPECT_EQ(job.host.LiveAllocations(), 0u);
    EXPECT_TRUE(job.host.MemoryFaults().empty());
}

}  // namespace
