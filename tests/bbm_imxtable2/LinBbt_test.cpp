// "Multi-Partition w NFC an BBT" (0xa0): the one-sub-page table in page 0 of the last used
// partition's blocks, the placement, the mark array and what it refuses.
#include <gtest/gtest.h>

#include "ImxTest.h"
#include "bbm/codes/NfcSpareCode.h"
#include "support/SimEnv.h"

using namespace imxt;
using parttest::BadArray;
using parttest::SelectionCalls;
using testsupport::ExpectHostError;

namespace {

const std::vector<u8> kSubPage0 = {0x42, 0x62, 0x74, 0x30, 0x01, 0xFF, 0xFF, 0xC8, 0x7C,
                                   0xA1, 0xAC, 0xF5, 0xD9, 0x62, 0xB7, 0xEB};

const std::vector<Part> kParts = {{0, 999, 990}, {1000, 1999, 990}, {2000, 2047, 40}};

SchemeJob& Configured(SchemeJob& job, const std::vector<Part>& parts) {
    parttest::SetPartitions(job.host, parts, 16);
    return job;
}

// The expected page: bitmap bytes, the signature area of the bus width, the code over 0-518.
std::vector<u8> LinPage(const std::map<u32, std::vector<u8>>& bitmap, bool sixteen = false) {
    auto at = bitmap;
    at[512] = sixteen ? std::vector<u8>{0x62, 0x42, 0x30, 0x74, 0xFF, 0x01, 0xFF}
                      : std::vector<u8>{0x42, 0x62, 0x74, 0x30, 0x01, 0xFF, 0xFF};
    std::vector<u8> p = PageWith(2112, at);
    ImxNfcSpareCode(p.data(), p.data() + 519);
    return p;
}

TEST(LinBbt, AllGoodTablePageOfA2048BlockDevice) {
    SchemeJob job(Pages2112());
    Configured(job, kParts).Build(kLinBbt);
    job.PowerUp(std::vector<u8>(2048, 0));
    const HandedPage p = PageOf(job, 2000, 0);
    ASSERT_EQ(p.mode, BadBlockMgr::DATA_MODE_SET);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(p.socket[s], PageWith(2112, {{512, kSubPage0}})) << s;
}

struct BitmapCase {
    std::string name;
    std::vector<u32> bad;
    std::map<u32, std::vector<u8>> bitmap;
};

class LinBitmap : public ::testing::TestWithParam<BitmapCase> {};

TEST_P(LinBitmap, BytesOfTheListedBlocks) {
    SchemeJob job(Pages2112());
    Configured(job, kParts).Build(kLinBbt);
    job.PowerUp(BadArray(2048, {{}, GetParam().bad}));
    const HandedPage p = PageOf(job, 2047, 0);
    EXPECT_EQ(p.socket[1], LinPage(GetParam().bitmap));
    EXPECT_EQ(p.socket[0], PageWith(2112, {{512, kSubPage0}}));
}

INSTANTIATE_TEST_SUITE_P(Cases, LinBitmap,
                         ::testing::Values(BitmapCase{"Block0", {0}, {{0, {0xFC}}}},
                                           BitmapCase{"Blocks1To3", {1, 2, 3}, {{0, {0x03}}}},
                                           BitmapCase{"Blocks5And6", {5, 6}, {{1, {0xC3}}}},
                                           BitmapCase{"Block2047", {2047}, {{511, {0x3F}}}}),
                         [](const auto& info) { return info.param.name; });

TEST(LinBbt, SixteenBitSignatureReadsInBusOrder) {
    SchemeGeometry g = Pages2112();
    g.main_words = 1024;
    g.spare_words = 32;
    g.bus_bits = 16;
    SchemeJob job(g);
    Configured(job, kParts).Build(kLinBbt);
    job.PowerUp(BadArray(2048, {{5}}));
    const std::vector<u8> p = PageOf(job, 2047, 0).socket[0];
    EXPECT_EQ(Bytes(p, 512, 7), (std::vector<u8>{0x62, 0x42, 0x30, 0x74, 0xFF, 0x01, 0xFF}));
    EXPECT_EQ(p, LinPage({{1, {0xF3}}}, true));
}

// Page 0 of every logical block from the last used partition's Start on, for every socket.
TEST(LinBbt, WhichPagesCarryTheTable) {
    SchemeJob job(Pages2112());
    Configured(job, {{0, 999, 990}, {kNo, kNo, kNo}, {2000, 2047, 40}});
    job.SetActiveDuts(0x5);
    job.Build(kLinBbt);
    job.PowerUp(BadArray(2048, {{5}, {6}, {7}, {8}}));
    for (u32 blk : {2000u, 2023u, 2047u}) {
        const HandedPage p = PageOf(job, blk, 0);
        ASSERT_EQ(p.mode, BadBlockMgr::DATA_MODE_SET) << blk;
        EXPECT_EQ(p.socket[1], LinPage({{1, {0xCF}}})) << blk;  // inactive: still its table
        EXPECT_EQ(p.socket[3], LinPage({{2, {0xFC}}})) << blk;
    }
    for (auto [blk, page] : {std::pair<u32, u32>{1999, 0}, {2000, 1}, {0, 0}}) {
        const HandedPage p = PageOf(job, blk, page);
        EXPECT_EQ(p.mode, BadBlockMgr::DATA_MODE_GANG);
        EXPECT_EQ(p.socket[0], p.image) << blk << " " << page;
    }
}

TEST(LinBbt, NoTableWithOnlyTheFirstOrNoPartitionUsed) {
    for (const auto& parts : {std::vector<Part>{{0, 2047, 2000}}, std::vector<Part>{}}) {
        SchemeJob job(Pages2112(4096));  // past 2048 blocks only without a table
        Configured(job, parts).Build(kLinBbt);
        job.PowerUp(BadArray(4096, {{5}}));
        for (u32 blk : {0u, 2047u, 4095u}) {
            const HandedPage p = PageOf(job, blk, 0);
            EXPECT_EQ(p.mode, BadBlockMgr::DATA_MODE_GANG);
            EXPECT_EQ(p.socket[0], p.image) << blk;
        }
    }
}

TEST(LinBbt, SelectsEachPartitionsDataWithOneApply) {
    SchemeJob job(Pages2112(16));
    Configured(job, {{0, 4, 3}, {6, 9, 2}, {10, 15, 1}});
    job.host.ClearCalls();
    job.Build(kLinBbt);
    std::vector<std::string> want;
    for (u32 b = 0; b < 16; ++b) want.push_back("-" + std::to_string(b));
    for (const char* b : {"+0", "+1", "+2", "+6", "+7", "+10", "A"}) want.push_back(b);
    EXPECT_EQ(SelectionCalls(job.host), want);
}

// A block outside every partition has no device block: all ones, no error; a page beyond
// the device or the block is error 40.
TEST(LinBbt, UnmappedBlocksAndPagesOutOfRange) {
    SchemeJob job(Pages2112());
    Configured(job, {{0, 999, 990}, {2000, 2047, 40}}).Build(kLinBbt);
    job.PowerUp(BadArray(2048, {{3}}));
    EXPECT_EQ(job.Translate(1500), (std::vector<u32>{kNo, kNo, kNo, kNo}));
    EXPECT_EQ(job.Translate(3), (std::vector<u32>{4, 3, 3, 3}));
    const HandedPage p = PageOf(job, 1500, 0);
    EXPECT_EQ(p.socket[0], p.image);
    for (auto [blk, page] : {std::pair<u32, u32>{2048, 0}, {5, 64}}) {
        auto e = ExpectHostError([&] { PageOf(job, blk, page); });
        EXPECT_EQ(e.code, 40u);
        EXPECT_EQ(e.file, "..\\BBMgr_NFC_GMPF_LinBBT");
    }
}

TEST(LinBbt, FillsBadBlocksWithZerosAndScansTheFixedMarks) {
    struct Case {
        u32 main_words, spare_words;
        u8 bus;
        std::vector<std::pair<u32, u16>> entries;
    };
    const Case cases[] = {{2048, 64, 8, {{0, 3}, {53, 3}, {54, 15}}}, {1024, 32, 16, {{0, 1}, {5, 1}, {6, 15}}}};
    for (const Case& c : cases) {
        SchemeGeometry g = Pages2112();
        g.main_words = c.main_words;
        g.spare_words = c.spare_words;
        g.bus_bits = c.bus;
        SchemeJob job(g);
        BadBlockMgr& s = Configured(job, kParts).Build(kLinBbt);
        EXPECT_EQ(s.FillBadBlocksWithZeros(), 1);
        EXPECT_EQ(s.BB_QueryStyle(), 0);
        ASSERT_EQ(s.HasSpecialBBmark(), 1);
        EXPECT_EQ(parttest::MarkEntries(s.GetSpecialBBmark(), 64), c.entries);
    }
}

TEST(LinBbt, AShortPartitionFailsTheSocketWhichStillGetsItsTable) {
    SchemeJob job(Pages2112());
    Configured(job, {{0, 99, 98}, {2000, 2047, 40}}).Build(kLinBbt);
    job.host.ClearEventLog();
    job.PowerUp(BadArray(2048, {{}, {3, 4, 5}}));
    EXPECT_EQ(LogWith(job, "Not enough"), std::vector<std::string>{"Not enough blocks in partition 0 on DUT3 \n"});
    EXPECT_EQ(Failures(job), std::vector<std::string>{"6 2 0 value 1"});
    EXPECT_EQ(PageOf(job, 2047, 0).socket[1], LinPage({{0, {0x3F, 0xF0}}}));
}

struct LinRefusal {
    std::string name;
    u32 blocks;
    std::vector<Part> parts;
    const char* text;
};

class LinRefuses : public ::testing::TestWithParam<LinRefusal> {};

TEST_P(LinRefuses, AtInitialize) {
    SchemeJob job(Pages2112(GetParam().blocks));
    Configured(job, GetParam().parts);
    auto e = ExpectHostError([&] { job.Build(kLinBbt); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, GetParam().text);
    EXPECT_EQ(e.file, "..\\BBMgr_NFC_GMPF_LinBBT");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinRefuses,
    ::testing::Values(
        // The bitmap of blocks past 2047 would run onto the signature.
        LinRefusal{"TableOn4096Blocks", 4096, {{0, 999, 990}, {4000, 4095, 40}}, "BB table holds at most 2048 blocks."},
        LinRefusal{"EndPastTheDevice", 2048, {{0, 2049, 990}}, "Partition End Address exceeds device size."},
        LinRefusal{"StartPastTheDevice", 2048, {{2049, 2048, 0}}, "Partition Start Address is invalid value."},
        LinRefusal{"LengthPastTheDevice", 2048, {{2000, 2047, 49}}, "Partition Length is invalid value."}),
    [](const auto& info) { return info.param.name; });

TEST(LinBbt, NoMemoryForTheTablePages) {
    SchemeJob job(Pages2112());
    Configured(job, kParts);
    job.host.FailAllocationsFrom(1);  // the first table page
    auto e = ExpectHostError([&] { job.Build(kLinBbt); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, "No Enough memory allocated\n");
}

// ---- a whole job: four sockets with their own bad blocks, 64 blocks of 2 pages

TEST(LinBbtJob, WritesEachSocketsTableByteExact) {
    SchemeGeometry g = Pages2112(64);
    g.pages_per_blk = 2;
    SchemeJob job(g);
    Configured(job, {{0, 29, 25}, {40, 63, 20}}).Build(kLinBbt);
    const std::vector<u8> bad = BadArray(64, {{45}, {40, 41}, {}, {3, 63}});
    job.PowerUp(bad);
    ASSERT_EQ(job.Program(), 0);
    EXPECT_TRUE(job.Verify().empty());
    const std::vector<std::map<u32, std::vector<u8>>> bitmaps = {
        {{11, {0xF3}}}, {{10, {0xF0}}}, {}, {{0, {0x3F}}, {15, {0x3F}}}};
    const u32 first[4] = {40, 42, 40, 40};  // logical 40's device block
    for (int d = 0; d < 4; ++d) {
        SCOPED_TRACE(d);
        const std::vector<u8> want = LinPage(bitmaps[static_cast<size_t>(d)]);
        EXPECT_EQ(job.Device(d).Page(first[d], 0), want);
        EXPECT_EQ(job.Device(d).Page(job.Translate(50)[static_cast<size_t>(d)], 0), want);
        EXPECT_EQ(job.Device(d).Page(first[d], 1), job.ImagePage(40, 1));
    }
    EXPECT_EQ(job.Device(0).Page(46, 0), LinPage(bitmaps[0]));  // logical 45 moved past bad 45
    EXPECT_EQ(job.Device(0).Page(30, 0), std::vector<u8>(2112, 0xFF));  // no data, no table
    EXPECT_TRUE(Failures(job).empty());
}

}  // namespace
