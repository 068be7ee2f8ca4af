// "Generic MPF NFC IMX25 BBT" (0xfc): selection, the four table blocks, the table pages,
// the read-back and a whole job with four sockets.
#include <gtest/gtest.h>

#include "ImxTest.h"
#include "bbm/codes/NfcSpareCode.h"

using namespace imxt;
using parttest::BadArray;
using parttest::SelectionCalls;

namespace {

// Tests a scheme that keeps a main and a mirror bad-block table, followed by two image blocks, in
// the top good blocks of the last partition. Partitions are set before the build, and power-up
// takes its bad lists from the caller or from tables already on the devices. The tests then follow
// logical blocks through translation, page creation, programming and reading back. The table is a
// bitmap with two bits per block, four blocks to a byte, where cleared bits mean bad: block 5
// clears bits 2 and 3 of byte 1, which gives F3h.
const std::vector<u8> kMainArea = {0x42, 0x62, 0x74, 0x30, 0x01, 0xFF, 0xFF, 0xC8,
                                   0x7C, 0xA1, 0xAC, 0xF5, 0xD9, 0x62, 0xB7, 0xEB};
// Both areas go at byte 512 of the table page. Their last nine bytes, from 519 on, are the spare
// code that fits an erased bitmap, so a page with bad blocks needs them calculated again.
const std::vector<u8> kMirrorArea = {0x31, 0x74, 0x62, 0x42, 0x01, 0xFF, 0xFF, 0xC8,
                                     0x2B, 0x8B, 0xC6, 0x30, 0x9A, 0xEB, 0x9B, 0x35};

// Has to run before Build, which selects blocks by the partitions. A Part gives the first block,
// the last block and the number of data blocks: {0, 4, 3} selects 0 to 2 and leaves 3 and 4 as
// reserve.
void Parts(SchemeJob& job, const std::vector<Part>& parts) {
    parttest::SetPartitions(job.host, parts, 16);
    job.host.SetValue("bad block detection", 2);
}

TEST(Imx25, SelectsTheDataAndTheTablePartitionsTopFourBlocks) {
    SchemeGeometry g = Pages2112(16);
    SchemeJob job(g);
    Parts(job, {{0, 4, 3}, {5, 9, 2}, {10, 15, 1}});
    job.host.ClearCalls();
    job.Build(kImx25);
    std::vector<std::string> want;
    for (u32 b = 0; b < 16; ++b) want.push_back("-" + std::to_string(b));
    // After the whole device is switched off, the data partitions are switched on from their
    // start. The last partition, {10, 15, 1}, gets its top four blocks from 15 down, although its
    // data count is only 1.
    for (const char* b : {"+0", "+1", "+2", "+5", "+6", "+15", "+14", "+13", "+12", "A"}) want.push_back(b);
    EXPECT_EQ(SelectionCalls(job.host), want);
    // Neither "BBT Enabled" nor the debug level is read.
    for (const auto& c : job.host.CallsOf("SFValueGet")) {
        EXPECT_NE(c.text, "BBT Enabled");
        EXPECT_NE(c.text, "Debug Messages in Eventlog");
    }
}

TEST(Imx25, AllGoodTablePagesOfA2048BlockDevice) {
    SchemeJob job(Pages2112());
    Parts(job, {{0, 2039, 2000}, {2040, 2047, 4}});
    job.Build(kImx25);
    job.PowerUp(std::vector<u8>(2048, 0));
    const HandedPage main = PageOf(job, 2047, 0);
    const HandedPage mirror = PageOf(job, 2046, 0);
    // SET mode hands out a separate page per socket, which the tables need because the bad lists
    // can differ.
    ASSERT_EQ(main.mode, BadBlockMgr::DATA_MODE_SET);
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(main.socket[s], PageWith(2112, {{512, kMainArea}})) << s;
        EXPECT_EQ(mirror.socket[s], PageWith(2112, {{512, kMirrorArea}})) << s;
    }
    EXPECT_TRUE(LogWith(job, "Added BB-TABLE").empty());  // trace lines go to the debug console
}

TEST(Imx25, A4096BlockDeviceCodesSubPageOne) {
    SchemeJob job(Pages2112(4096));
    Parts(job, {{0, 4087, 4000}, {4088, 4095, 4}});
    job.Build(kImx25);
    job.PowerUp(BadArray(4096, {{}, {2050}}));
    // 4096 blocks need 1024 bitmap bytes, spread over two sub-pages of 512 + 16 bytes. Block 2050
    // belongs to bitmap byte 512, which lies past the first sub-page's 16 spare bytes, at 528.
    const HandedPage p = PageOf(job, 2047 + 2048, 0);
    // With no bad block from 2048 up, the second sub-page stays erased, its spare bytes included.
    EXPECT_EQ(p.socket[0], PageWith(2112, {{512, kMainArea}}));
    std::vector<u8> want = PageWith(2112, {{512, kMainArea}, {528, {0xCF}}});
    // The second sub-page has a code of its own at 528 + 519 = 1047. The first one keeps the code
    // of an erased bitmap.
    ImxNfcSpareCode(want.data() + 528, want.data() + 1047);
    EXPECT_EQ(p.socket[1], want);
    // Guards the expectation itself: nine FFh bytes here would not tell a calculated code from an
    // erased area.
    EXPECT_NE(Bytes(want, 1047, 9), std::vector<u8>(9, 0xFF));
}

// Bad blocks 2, 3, 4, 5 of the bitmap's first byte and a byte past the gap.
TEST(Imx25, BitmapBytesSitBelowAndPastTheGap) {
    SchemeJob job(Pages2112(4096));
    Parts(job, {{0, 4087, 4000}, {4088, 4095, 4}});
    job.Build(kImx25);
    job.PowerUp(BadArray(4096, {{2, 3, 5, 4094}}));
    const std::vector<u8> p = PageOf(job, 4095, 0).socket[0];
    // Blocks 2 and 3 clear the upper half of byte 0, and block 5 clears bits 2 and 3 of byte 1.
    EXPECT_EQ(Bytes(p, 0, 2), (std::vector<u8>{0x0F, 0xF3}));
    EXPECT_EQ(p[511 + 512 + 16], 0xCF);  // bitmap byte 1023 at 1039
    // Because of the gap, offset 1023 holds bitmap byte 1007, so the mark for block 4094 must not
    // appear here.
    EXPECT_EQ(p[1023], 0xFF);
}

// Pages 1 and up of the two table blocks: one erased page for every socket.
TEST(Imx25, OtherPagesOfTheTableBlocksAreErased) {
    SchemeJob job(Pages2112());
    Parts(job, {{0, 2039, 2000}, {2040, 2047, 4}});
    job.Build(kImx25);
    job.PowerUp(std::vector<u8>(2048, 0));
    for (u32 blk : {2046u, 2047u}) {
        const HandedPage p = PageOf(job, blk, 5);
        // GANG mode gives one page for the sockets together, so looking at socket 0 is enough.
        EXPECT_EQ(p.mode, BadBlockMgr::DATA_MODE_GANG);
        EXPECT_EQ(p.socket[0], std::vector<u8>(2112, 0xFF)) << blk;
    }
    const HandedPage data = PageOf(job, 2045, 0);  // the other two table blocks carry the image
    EXPECT_EQ(data.socket[0], data.image);
}

// Entry j of map and data belongs to logical block 2047 - j: the main table, the mirror, then the
// two image blocks.
struct TableBlocksCase {
    std::string name;
    Part table;
    std::vector<u32> bad;  // on DUT 2
    std::vector<u32> map;  // logical 2047, 2046, 2045, 2044 on DUT 2
    std::vector<bool> data;  // whether each of them gets data (page 1) on DUT 2
    bool others_fail;        // the other sockets fail the same way (no bad blocks needed)
    std::vector<std::string> failures;
};

class Imx25TableBlocks : public ::testing::TestWithParam<TableBlocksCase> {};

TEST_P(Imx25TableBlocks, OnTheHighestGoodBlocks) {
    const TableBlocksCase& c = GetParam();
    SchemeJob job(Pages2112());
    // The data partition ends right below the table partition and has ten spare blocks, so it adds
    // no failures of its own.
    Parts(job, {{0, c.table.start - 1, c.table.start - 10}, c.table});
    job.Build(kImx25);
    job.host.ClearCalls();
    job.PowerUp(BadArray(2048, {{}, {}, c.bad}));
    for (u32 j = 0; j < 4; ++j) {
        const u32 logical = 2047 - j;
        SCOPED_TRACE(logical);
        EXPECT_EQ(job.Translate(logical), (std::vector<u32>{logical, logical, c.map[j], logical}));
        // An empty page means that the socket is left out for this block. Page 1 is used because
        // only the presence of data matters here, not the table contents of page 0.
        const HandedPage p = PageOf(job, logical, 1);
        EXPECT_EQ(!p.socket[2].empty(), c.data[j]);
        EXPECT_EQ(!p.socket[1].empty(), c.others_fail ? c.data[j] : true);
    }
    EXPECT_EQ(Failures(job), c.failures);
}

// In the failure strings the second number is the socket's bit (1, 2, 4, 8) and the third the bad
// blocks passed over. In the two-block partition 2047 and 2046 take the tables, but nothing is
// left for logical 2045 and 2044, so the sockets fail without a single bad block.
INSTANTIATE_TEST_SUITE_P(
    Cases, Imx25TableBlocks,
    ::testing::Values(
        TableBlocksCase{"LastBlockBad", {2040, 2047, 2}, {2047}, {2046, 2045, 2044, 2043}, {true, true, true, true}, false, {}},
        // Five bad blocks passed: a failure after each placed block, and one for the block
        // that finds none inside the partition (it keeps its number and gets no data).
        TableBlocksCase{"FiveTopBlocksBad",
                        {2040, 2047, 2},
                        {2043, 2044, 2045, 2046, 2047},
                        {2042, 2041, 2040, 2044},
                        {true, true, true, false},
                        false,
                        {"6 4 5 value 17476", "6 4 5 value 17476", "6 4 5 value 17476", "6 4 5 value 17476"}},
        TableBlocksCase{"TwoBlockPartition",
                        {2046, 2047, 2},
                        {},
                        {2047, 2046, 2045, 2044},
                        {true, true, false, false},
                        true,
                        {"6 1 0 value 17476", "6 2 0 value 17476", "6 4 0 value 17476", "6 8 0 value 17476"}}),
    [](const auto& info) { return info.param.name; });

TEST(Imx25, TableFailureLinesNameThePartAndTheSocket) {
    SchemeJob job(Pages2112());
    Parts(job, {{0, 2045, 2000}, {2046, 2047, 2}});
    job.Build(kImx25);
    job.host.ClearEventLog();
    job.PowerUp(BadArray(2048, {{}, {100}}));
    // Log lines number the sockets downwards: socket 0 is DUT4 and socket 3 is DUT1. Bad block 100
    // lies in the data partition, so the count in these lines stays 0.
    EXPECT_EQ(LogWith(job, "Too many"),
              (std::vector<std::string>{"Too many bad (0) blocks in part 1 on DUT4", "Too many bad (0) blocks in part 1 on DUT3",
                                        "Too many bad (0) blocks in part 1 on DUT2", "Too many bad (0) blocks in part 1 on DUT1"}));
    EXPECT_TRUE(LogWith(job, "Skt P StartB").empty());  // no partition listing
}

TEST(Imx25, AShortDataPartitionFailsWithItsOwnLine) {
    SchemeJob job(Pages2112());
    Parts(job, {{0, 99, 98}, {2040, 2047, 4}});
    job.Build(kImx25);
    job.host.ClearEventLog();
    // The data partition has 100 blocks for 98 of data, so three bad blocks leave only 97. Socket
    // 1 appears as DUT3 in the log and as bit 2 in the failure.
    job.PowerUp(BadArray(2048, {{}, {3, 4, 5}}));
    EXPECT_EQ(LogWith(job, "Not enough"), std::vector<std::string>{"Not enough blocks in part 0 on DUT3 \n"});
    EXPECT_EQ(Failures(job), std::vector<std::string>{"6 2 0 value 1"});
}

TEST(Imx25, SpecialMarkArray) {
    struct Case {
        u32 main_words, spare_words;
        u8 bus;
        long offset;  // -1: absent
        std::vector<std::pair<u32, u16>> entries;
    };
    // The pairs are index and value; index 63 holds 15 in each row. A set offset adds an entry
    // beside the default one, which is at 0, or at 5 for 512-byte pages. On the 16-bit bus offset
    // 10 appears at index 5, and the marks have the value 1 instead of 3.
    const Case cases[] = {
        {2048, 64, 8, -1, {{0, 3}, {63, 15}}},
        {2048, 64, 8, 40, {{0, 3}, {40, 3}, {63, 15}}},
        {512, 16, 8, -1, {{5, 3}, {63, 15}}},
        {512, 16, 8, 0, {{0, 3}, {5, 3}, {63, 15}}},
        {1024, 32, 16, 10, {{0, 1}, {5, 1}, {63, 15}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        SchemeGeometry g;
        g.main_words = c.main_words;
        g.spare_words = c.spare_words;
        g.bus_bits = c.bus;
        SchemeJob job(g);
        Parts(job, {{0, 2039, 2000}, {2040, 2047, 4}});
        if (c.offset >= 0) job.host.SetValue("Bad Block Marker Offset", static_cast<u32>(c.offset));
        BadBlockMgr& s = job.Build(kImx25);
        ASSERT_EQ(s.HasSpecialBBmark(), 1);
        EXPECT_EQ(parttest::MarkEntries(s.GetSpecialBBmark(), 64), c.entries);
    }
}

// A table that marks its own block bad: that block is erased and programmed again, and it
// stays out of the array.
TEST(Imx25, ATableMarkingItsOwnBlockReEnablesIt) {
    SchemeJob job(Pages2112());
    Parts(job, {{0, 2039, 2000}, {2040, 2047, 4}});
    job.Build(kImx25);
    std::vector<u8> page = PageWith(2112, {{512, kMainArea}, {511, {0x3F}}, {1, {0xF3}}});  // 2047 and 5
    for (int d = 0; d < 4; ++d) job.Device(d).Program(2047, 0, page.data(), 2112);
    // Drops the calls made during the build, so that the comparison below starts with those of the
    // power-up.
    job.host.ClearCalls();
    job.PowerUp(std::vector<u8>(2048, 0));
    EXPECT_EQ(job.BadBlockArray(), BadArray(2048, {{5}, {5}, {5}, {5}}));
    // The sockets are handled one after the other, and the change for one is applied before the
    // next begins.
    std::vector<std::string> want;
    for (int d = 0; d < 4; ++d)
        for (const char* c : {"0,2047,1", "1,2047,1", "A"}) want.push_back(c);
    std::vector<std::string> got = SelectCalls(job);
    // Further selection calls may follow, so only the first twelve are compared. The min keeps a
    // shorter list from being padded with empty strings.
    got.resize(std::min(got.size(), want.size()));
    EXPECT_EQ(got, want);
}

TEST(Imx25, PreProgramsNothing) {
    SchemeJob job(Pages2112());
    Parts(job, {{0, 2039, 2000}, {2040, 2047, 4}});
    BadBlockMgr& s = job.Build(kImx25);
    // The tables go out with the ordinary blocks instead, as the job test below shows by calling
    // Program alone.
    EXPECT_EQ(s.GetNumBlocksPreProg(), 0u);
}

// ---- a whole job: four sockets, each with its own bad blocks, 64 blocks of 2 pages

SchemeGeometry Small() {
    SchemeGeometry g = Pages2112(64);
    g.pages_per_blk = 2;
    return g;
}

void SmallParts(SchemeJob& job) { Parts(job, {{0, 49, 40}, {56, 63, 4}}); }

// Builds the expected table page. The area brings the code of an erased bitmap along, so
// ImxNfcSpareCode has to run last and overwrite the nine bytes from 519 with the code of the real
// bitmap.
std::vector<u8> TablePage(bool main, const std::map<u32, std::vector<u8>>& bitmap) {
    auto at = bitmap;
    at[512] = main ? kMainArea : kMirrorArea;
    std::vector<u8> p = PageWith(2112, at);
    ImxNfcSpareCode(p.data(), p.data() + 519);
    return p;
}

const std::vector<u8> kSmallBad = BadArray(64, {{10, 60}, {63}, {62}, {61, 62, 63}});

TEST(Imx25Job, WritesEachSocketsTablesByteExactAndReadsThemBack) {
    const SchemeGeometry g = Small();
    // Declared outside the block because the device contents must outlive the first job.
    std::vector<bbmtest::DeviceImage> saved;
    {
        SchemeJob job(g);
        SmallParts(job);
        job.Build(kImx25);
        job.PowerUp(kSmallBad);
        ASSERT_EQ(job.Program(), 0);
        EXPECT_TRUE(job.Verify().empty());
        // Bitmap byte 2 (block 10) and byte 15 (blocks 60-63).
        const std::vector<std::map<u32, std::vector<u8>>> bitmaps = {
            {{2, {0xCF}}, {15, {0xFC}}}, {{15, {0x3F}}}, {{15, {0xCF}}}, {{15, {0x03}}}};
        // The highest good block takes the main table and the next good one the mirror. Socket 3
        // has 61 to 63 bad, so its tables land on 60 and 59.
        const u32 main_at[4] = {63, 62, 63, 60}, mirror_at[4] = {62, 61, 61, 59};
        for (int d = 0; d < 4; ++d) {
            SCOPED_TRACE(d);
            const auto& bm = bitmaps[static_cast<size_t>(d)];
            EXPECT_EQ(job.Device(d).Page(main_at[d], 0), TablePage(true, bm));
            EXPECT_EQ(job.Device(d).Page(mirror_at[d], 0), TablePage(false, bm));
            EXPECT_EQ(job.Device(d).Page(main_at[d], 1), std::vector<u8>(2112, 0xFF));
        }
        EXPECT_EQ(job.Device(0).Page(63, 0)[2], 0xCF);
        EXPECT_EQ(Bytes(job.Device(0).Page(63, 0), 512, 7), (std::vector<u8>{0x42, 0x62, 0x74, 0x30, 0x01, 0xFF, 0xFF}));
        EXPECT_EQ(Failures(job), std::vector<std::string>{});
        job.PowerDown();
        EXPECT_TRUE(LogWith(job, "Inconsistent").empty());
        for (int d = 0; d < 4; ++d) saved.push_back(job.Device(d));
    }
    SchemeJob job(g);
    SmallParts(job);
    job.Build(kImx25);
    // The saved contents go in before power-up, which reads the tables. Since the array passed
    // there marks nothing bad, the lists found can come only from the devices.
    for (int d = 0; d < 4; ++d) job.Device(d) = saved[static_cast<size_t>(d)];
    job.PowerUp(std::vector<u8>(64, 0));
    EXPECT_EQ(job.BadBlockArray(), kSmallBad);
    EXPECT_EQ(job.Translate(63), (std::vector<u32>{63, 62, 63, 60}));
    EXPECT_TRUE(Failures(job).empty());
}

}  // namespace

namespace {

// 512 + 16-byte pages and larger and smaller devices: a second job finds each socket's bad
// blocks, with the table blocks themselves bad and the bitmap split across sub-pages.
TEST(Imx25Job, ASecondJobOfOtherGeometriesFindsTheSameBadBlocksAndTables) {
    struct Case {
        const char* what;
        u32 blocks, pages, main_bytes, spare_bytes;
        std::vector<std::vector<u32>> bad;
    };
    // The bad blocks lie in the table partition, where they move the tables, or on both sides of a
    // bitmap byte border. Of these, 2047 and 2048 use bytes 511 and 512, which belong to different
    // sub-pages.
    const Case cases[] = {
        {"512 + 16-byte pages", 256, 32, 512, 16, {{255}, {254, 255}, {253, 254, 255}, {127, 128, 250}}},
        {"4096 blocks", 4096, 1, 2048, 64, {{4095}, {4094, 4095}, {2047, 2048, 4094}, {4088}}},
        {"1024 blocks", 1024, 1, 2048, 64, {{1023}, {1022, 1023}, {511, 512}, {1016}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SchemeGeometry g = Sized(c.blocks, c.pages, c.main_bytes, c.spare_bytes);
        const u32 n = c.blocks;
        // The first partition has n - 8 blocks for n - 20 of data, so twelve are in reserve for
        // bad blocks.
        const std::vector<Part> parts = {{0, n - 9, n - 20}, {n - 8, n - 1, 4}};
        ExpectSecondJobFindsTheTables(g, kImx25, [&parts](SchemeJob& job) { Parts(job, parts); }, BadArray(n, c.bad));
    }
}

}  // namespace
