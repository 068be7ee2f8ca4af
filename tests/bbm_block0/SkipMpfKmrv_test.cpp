// "Skip MPF KMRV" (0xed): per socket its bad-block list in block 0 pages 0-2 and the
// status page in page 3, each with a CRC-16 and the BCH-8 parity of its four sectors.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Block0Test.h"
#include "bbm/codes/Bch8Gf13.h"
#include "bbm/codes/Crc16.h"
#include "bbm/partition/BBMgr_Skip_MPF_KMRV.h"
#include "sim/os/DebugConsole.h"
#include "support/SimEnv.h"

using bbmtest::RecordingHost;
using bbmtest::SchemeGeometry;
using bbmtest::SchemeJob;
using block0test::Differences;
using block0test::ErasedPage;
using block0test::HexAt;
using block0test::kErasedSectorParity;
using codetest::Bytes;
using codetest::Hex;
using parttest::BadArray;
using parttest::Part;
using testsupport::ExpectHostError;

namespace {

const u32 kKmrv = 0xed;
const u32 kMain = 2048;
const u32 kPage = 2048 + 224;
const char* const kFile = "..\\BBMgr_Skip_MPF_KMRV";

// Block 0 is in no partition: the scheme writes it all the same.
const std::vector<Part> kParts = {{1, 99, 3}, {100, 2047, 10}};

void SetTable(RecordingHost& host, const std::vector<Part>& parts = kParts) {
    parttest::SetPartitions(host, parts, 16);
    for (int n = 1; n <= 16; ++n) host.SetValue("QMP Partition " + std::to_string(n) + " Attribute", 0x10u * n);
}

BBMgr_MPF_KMVR& Kmrv(BadBlockMgr& s) { return static_cast<BBMgr_MPF_KMVR&>(s); }

// The spare area's four parity fields over the page's sectors, the rest FFh.
void AddParity(std::vector<u8>& page) {
    for (u32 i = 0; i < 4; ++i) Bch8Gf13Sector(page.data() + 512 * i, page.data() + kMain + 4 + 14 * i);
}

void PutCrc(std::vector<u8>& page, u32 at) {
    const u16 crc = Crc16_4F4E(page.data(), at);
    page[at] = static_cast<u8>(crc);
    page[at + 1] = static_cast<u8>(crc >> 8);
}

std::vector<u8> ListPage(const std::vector<u32>& bad) {
    std::vector<u8> page = ErasedPage(kPage, "BA DD B1 0C");
    page[4] = static_cast<u8>(bad.size() >> 8);
    page[5] = static_cast<u8>(bad.size());
    for (size_t i = 0; i < bad.size(); ++i) {
        page[6 + 2 * i] = static_cast<u8>(bad[i] >> 8);
        page[7 + 2 * i] = static_cast<u8>(bad[i]);
    }
    PutCrc(page, static_cast<u32>(6 + 2 * bad.size()));
    AddParity(page);
    return page;
}

std::vector<u8> StatusPage(u32 count) {
    std::vector<u8> page = ErasedPage(kPage, "53 54 41 54 00 00 00 01 00 01 00 00 00 00 00 00");
    page[5] = static_cast<u8>(count);
    std::memset(page.data() + 1266, 0, 4);
    PutCrc(page, 2020);
    AddParity(page);
    return page;
}

TEST(SkipMpfKmrv, WritesEachSocketsListAndStatusPagesIntoBlockZero) {
    SchemeGeometry g;
    g.img_blocks = 4;
    SchemeJob job(g);
    SetTable(job.host);
    job.Build(kKmrv);
    const std::vector<std::vector<u32>> bad = {{}, {5, 300}, {7}, {1, 2, 1500}};
    job.PowerUp(BadArray(2048, bad));
    EXPECT_EQ(job.Translate(0), (std::vector<u32>{0, 0, 0, 0}));
    EXPECT_EQ(job.Program(), 0);

    // The recorded lists and their CRCs.
    EXPECT_EQ(HexAt(job.Device(0).Page(0, 0), 0, 10), "BA DD B1 0C 00 00 34 F7 FF FF");
    EXPECT_EQ(HexAt(job.Device(1).Page(0, 0), 0, 14), "BA DD B1 0C 00 02 00 05 01 2C E7 29 FF FF");
    for (int k = 0; k < 4; ++k) {
        const std::vector<u8> list = ListPage(bad[static_cast<size_t>(k)]);
        for (u32 p = 0; p < 3; ++p) EXPECT_EQ(Differences(job.Device(k).Page(0, p), list), std::vector<u32>{}) << k << " " << p;
        const std::vector<u8> status = job.Device(k).Page(0, 3);
        EXPECT_EQ(Differences(status, StatusPage(static_cast<u32>(bad[static_cast<size_t>(k)].size()))), std::vector<u32>{}) << k;
        // Spare byte 0, where the factory mark sits, reads good; sector 1 of the status page is erased.
        EXPECT_EQ(status[kMain], 0xFF);
        EXPECT_EQ(HexAt(status, kMain + 18, 13), kErasedSectorParity);
        EXPECT_EQ(job.Device(k).Page(0, 4), job.ImagePage(0, 4)) << k;  // the image's own from page 4 on
    }
    EXPECT_EQ(job.Device(3).Page(3, 0), job.ImagePage(1, 0));  // logical 1 past bad blocks 1 and 2
    EXPECT_TRUE(job.Verify().empty());
}

TEST(SkipMpfKmrv, RebuildsThePagesAfterEveryScan) {
    SchemeGeometry g;
    g.img_blocks = 4;
    SchemeJob job(g);
    SetTable(job.host);
    BadBlockMgr& s = job.Build(kKmrv);
    job.PowerUp(BadArray(2048, {{9}}));
    job.PowerUp(BadArray(2048, {{}, {}, {20, 21, 22}}));
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
    u8* data[4] = {};
    ImagePageInfo w{};
    s.PageDataGet(0, 3, mode, data, w);
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_SET);
    for (int k = 0; k < 4; ++k) {
        const std::vector<u8> status(data[k], data[k] + kPage);
        EXPECT_EQ(status, StatusPage(k == 2 ? 3 : 0)) << k;
    }
    s.PageDataGet(0, 1, mode, data, w);
    EXPECT_EQ(std::vector<u8>(data[0], data[0] + kPage), ListPage({}));
    EXPECT_EQ(std::vector<u8>(data[2], data[2] + kPage), ListPage({20, 21, 22}));
}

TEST(SkipMpfKmrv, StoresTheLowSixteenBitsOfEachBlock) {
    SchemeGeometry g;
    g.dev_blocks = 70000;
    g.img_blocks = 2;
    g.pages_per_blk = 4;
    SchemeJob job(g);
    SetTable(job.host, {{1, 10, 1}});
    BadBlockMgr& s = job.Build(kKmrv);
    job.PowerUp(BadArray(70000, {{65541, 69999}}));
    EXPECT_EQ(HexAt(std::vector<u8>(Kmrv(s).ListPage(0), Kmrv(s).ListPage(0) + 10), 0, 10),
              "BA DD B1 0C 00 02 00 05 11 6F");
}

TEST(SkipMpfKmrv, SelectsBlockZeroThenEachPartitionsDataAndReadsTheAttributes) {
    SchemeJob job;
    SetTable(job.host);
    BadBlockMgr& s = job.Build(kKmrv);
    std::vector<std::string> want;
    for (u32 b = 0; b < 2048; ++b) want.push_back("-" + std::to_string(b));
    for (u32 b : {0u, 1u, 2u, 3u}) want.push_back("+" + std::to_string(b));
    for (u32 b = 100; b < 110; ++b) want.push_back("+" + std::to_string(b));
    want.push_back("A");
    EXPECT_EQ(parttest::SelectionCalls(job.host), want);

    std::vector<std::string> reads = {"Required good block area: Start block", "Required good block area: Number of blocks",
                                      "Spare area"};
    for (int n = 1; n <= 16; ++n)
        for (const char* f : {" Start", " End", " Length", " Attribute"}) reads.push_back("QMP Partition " + std::to_string(n) + f);
    EXPECT_EQ(parttest::SettingReads(job.host), reads);
    EXPECT_EQ(Kmrv(s).m_part_attr[15], 0x100u);
    EXPECT_EQ(s.HasSpecialBBmark(), 0);
    EXPECT_EQ(s.NumBlocksProgGet(), 2048u);
}

TEST(SkipMpfKmrv, NeedsAWorkSpaceOfEightPages) {
    struct Case {
        SchemeGeometry g;
        u32 bytes;
        bool fits;
    };
    SchemeGeometry small_spare;
    small_spare.spare_words = 64;
    const Case cases[] = {
        {SchemeGeometry(), 0x4700, true},  // 8 x (2048 + 224)
        {SchemeGeometry(), 0x46FF, false},
        {small_spare, 0x4200, true},
        {small_spare, 0x41FF, false},
    };
    for (const Case& c : cases) {
        SchemeJob job(c.g);
        SetTable(job.host);
        job.host.SetWorkSpace(c.bytes);
        if (c.fits) {
            job.Build(kKmrv);
            EXPECT_EQ(Kmrv(job.Scheme()).m_ws_size, c.bytes);
            continue;
        }
        const sim::HostError e = ExpectHostError([&] { job.Build(kKmrv); });
        EXPECT_EQ(e.code, 545u) << c.bytes;
        EXPECT_EQ(e.text, "Work Space not large enough, check Database !!!");
        EXPECT_EQ(e.file, kFile);
    }
}

TEST(SkipMpfKmrv, RefusesSettingsAndPagesItCannotUse) {
    struct Case {
        const char* drop;  // setting left out
        u32 main_words;
        u32 code;
        const char* text;
    };
    const Case cases[] = {
        {"QMP Partition 16 Attribute", 2048, 553, "Missing parameter: QMP Partition 16 Attribute"},
        {nullptr, 512, 553, "Page Size is not supported"},  // the status page needs 2048 main bytes
    };
    for (const Case& c : cases) {
        SchemeGeometry g;
        g.main_words = c.main_words;
        g.spare_words = c.main_words == 512 ? 16 : 224;
        SchemeJob job(g);
        SetTable(job.host);
        if (c.drop != nullptr) job.host.EraseValue(c.drop);
        const sim::HostError e = ExpectHostError([&] { job.Build(kKmrv); });
        EXPECT_EQ(e.code, c.code);
        EXPECT_EQ(e.text, c.text);
    }
}

TEST(SkipMpfKmrv, FailsASocketShortOfBlocksOnItsDutLine) {
    SchemeGeometry g;
    g.img_blocks = 4;
    SchemeJob job(g);
    SetTable(job.host, {{1, 5, 3}});
    job.Build(kKmrv);
    job.PowerUp(BadArray(2048, {{}, {2, 3, 4}}));
    EXPECT_EQ(parttest::SchemeLogLines(job.host), std::vector<std::string>{"Not enough blocks in partition 0 on DUT3 \n"});
    const auto fails = job.host.CallsOf("MisCompare");
    ASSERT_EQ(fails.size(), 1u);
    EXPECT_EQ(fails[0].b, 1u << 1);
    job.Destroy();
    EXPECT_NE(sim::DebugConsole::Get().Text().find("BBMgr_MPF_KMVR: dtor\nBBMgr_Qualcomm: dtor\n"), std::string::npos);
    EXPECT_EQ(job.host.LiveAllocations(), 0u);
}

}  // namespace
